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

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {

class Mesh {
  public:
    // The primitive it was built as, or "" for any other mesh.
    std::string primitive;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector2> uv;
    std::vector<int> triangles;
    int blendShapeCount = 0;

    static std::shared_ptr<Mesh> Primitive(std::string name);

    int vertexCount() const { return static_cast<int>(vertices.size()); }
    // Smallest and largest corner of the vertices (both zero for an empty mesh).
    Vector3 boundsMin() const;
    Vector3 boundsMax() const;
};

}  // namespace engine
