#pragma once
// Mesh: triangles for the renderer. Positions, normals and texture coordinates run in
// parallel; triangles index them three at a time, clockwise seen from the front (left-handed).
//
// Primitive(name) builds the unit shapes, centred on the origin unless said otherwise:
//   "box"      1 x 1 x 1 cube, 24 vertices (flat faces)
//   "sphere"   diameter 1 (radius 0.5)
//   "cylinder" diameter 1, height 2 along Y, with caps
//   "capsule"  diameter 1, height 2 along Y (a cylinder of height 1 and two half spheres)
//   "plane"    10 x 10 in XZ facing up (+Y), 10 x 10 quads
//   "quad"     1 x 1 in XY facing back (-Z), towards a camera that looks along +Z
//   "cone"     base diameter 1 at y = 0, tip at y = 1, with a base cap
// An unknown name gives nullptr. Each call builds a new mesh the caller may change.
//
// Blend shapes: blendShapeCount shapes are declared; the first blendShapes.size() of them carry
// offsets (one per vertex) that Blend adds in proportion to their weights, so a mesh may name
// a shape whose data it does not have, and that shape moves nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {

struct BlendShape {
    std::string name;
    std::vector<Vector3> deltaVertices;
    // Empty when the shape leaves the normals as they are.
    std::vector<Vector3> deltaNormals;
};

class Mesh {
  public:
    // The primitive it was built as, or "" for any other mesh.
    std::string primitive;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector2> uv;
    std::vector<int> triangles;
    int blendShapeCount = 0;
    std::vector<BlendShape> blendShapes;
    // Bumped by whoever changes the data of a mesh in place, so its GPU copy is made again.
    std::uint64_t revision = 0;

    static std::shared_ptr<Mesh> Primitive(std::string name);

    int vertexCount() const { return static_cast<int>(vertices.size()); }
    // Smallest and largest corner of the vertices (both zero for an empty mesh).
    Vector3 boundsMin() const;
    Vector3 boundsMax() const;

    // `out` becomes this mesh, without shapes, with every shape's offsets added at its weight
    // (0..100, 100 the whole offset; a shape without a weight weighs 0) and the normals
    // renormalised; out's revision is bumped. Offsets whose count is not the vertex count are
    // left out.
    void Blend(const std::vector<float>& weights, Mesh& out) const;
};

}  // namespace engine
