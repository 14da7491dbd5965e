/*
 * Builds the primitive shapes, measures a mesh's bounds and applies blend shapes. Primitive picks
 * a build function by name, which sends vertices and triangles through a Builder into a new mesh.
 * Round shapes come from a profile, made by AddArc or listed by hand, that Builder::Lathe turns
 * about the Y axis, while Cap closes flat ends. Vertices are shared within a smooth surface but
 * repeated where normals or texture coordinates break, as at a box edge. Blend works apart from
 * this: it copies one mesh into another and adds the weighted offsets there.
 */
#include "engine/render/Mesh.h"

#include <cmath>
#include <cstddef>
#include <utility>

#include "engine/core/Mathf.h"

namespace engine {

namespace {

constexpr int kSegments = 24;  // around the Y axis
constexpr int kSphereRings = 16;
constexpr int kCapRings = 8;  // per half sphere of a capsule
constexpr int kPlaneCells = 10;

// A point of a profile turned about the Y axis: its radius and height, and its normal's
// outward and upward parts.
struct ProfilePoint {
    float radius;
    float y;
    // These two parts need not have unit length, since Lathe normalises them; the cone passes (1,
    // 0.5).
    float normalOut;
    float normalUp;
};

// Appends to a mesh it holds by reference, so the mesh must outlive it. Face, Lathe and Cap use
// the indices of the vertices they add, so they can follow one another in one mesh.
class Builder {
  public:
    explicit Builder(Mesh& mesh) : mesh_(mesh) {}

    // Pushes to the three arrays together, which keeps them parallel, and returns the new vertex's
    // index for use in Triangle.
    int Vertex(Vector3 position, Vector3 normal, Vector2 uv) {
        mesh_.vertices.push_back(position);
        mesh_.normals.push_back(normal);
        mesh_.uv.push_back(uv);
        return static_cast<int>(mesh_.vertices.size()) - 1;
    }

    // Front faces wind clockwise seen from the front.
    void Triangle(int a, int b, int c) { mesh_.triangles.insert(mesh_.triangles.end(), {a, b, c}); }

    // A flat square of side `size` centred on `center`, facing `normal`, with `up` along it.
    void Face(Vector3 center, Vector3 normal, Vector3 up, float size) {
        // Seen from the front, side points right: for normal (0, 0, -1) and up (0, 1, 0) the cross
        // product is (1, 0, 0). The corners a, b, c, d then run clockwise from the lower left.
        // Normal and up must be perpendicular unit vectors for the square to keep its size.
        const Vector3 side = Vector3::Cross(normal, up) * (size * 0.5f);
        const Vector3 rise = up * (size * 0.5f);
        const int a = Vertex(center - side - rise, normal, {0, 0});
        const int b = Vertex(center - side + rise, normal, {0, 1});
        const int c = Vertex(center + side + rise, normal, {1, 1});
        const int d = Vertex(center + side - rise, normal, {1, 0});
        Triangle(a, b, c);
        Triangle(a, c, d);
    }

    // The surface of a profile (listed from the top down) turned a full circle about Y.
    void Lathe(const std::vector<ProfilePoint>& profile) {
        // A profile needs at least two points, because v is divided by rings - 1.
        const int rings = static_cast<int>(profile.size());
        const int first = static_cast<int>(mesh_.vertices.size());
        for (int i = 0; i < rings; ++i) {
            const ProfilePoint& p = profile[static_cast<std::size_t>(i)];
            // The last column repeats the first one's position with u = 1 instead of 0. Without it
            // the last cell would run the texture backwards across its whole width.
            for (int j = 0; j <= kSegments; ++j) {
                const float angle = 2.0f * Mathf::PI * static_cast<float>(j) / kSegments;
                const float s = std::sin(angle);
                const float c = std::cos(angle);
                Vertex({p.radius * s, p.y, p.radius * c},
                       Vector3{p.normalOut * s, p.normalUp, p.normalOut * c}.normalized(),
                       {static_cast<float>(j) / kSegments,
                        1.0f - static_cast<float>(i) / static_cast<float>(rings - 1)});
            }
        }
        // Vertices lie ring by ring, 25 to a ring, so adding stride to an index moves one ring
        // down and adding 1 moves one segment round.
        const int stride = kSegments + 1;
        for (int i = 0; i + 1 < rings; ++i) {
            // At a point ring the two corners of a cell coincide, so one of its triangles would
            // have no area. The sphere's 16 bands of 24 cells thus give 768 - 48 = 720 triangles.
            const bool pointAbove = profile[static_cast<std::size_t>(i)].radius <= 0.0f;
            const bool pointBelow = profile[static_cast<std::size_t>(i) + 1].radius <= 0.0f;
            for (int j = 0; j < kSegments; ++j) {
                const int a = first + i * stride + j;
                const int b = a + stride;
                const int c = b + 1;
                const int d = a + 1;
                // A ring that is a single point (a pole, a tip) needs one triangle per cell.
                if (!pointBelow)
                    Triangle(a, b, c);
                if (!pointAbove)
                    Triangle(a, c, d);
            }
        }
    }

    // A flat disc of radius 0.5 at height y facing up (or down).
    void Cap(float y, bool facesUp) {
        const Vector3 normal = facesUp ? Vector3::up : Vector3::down;
        // The disc has its own vertices even where its rim meets a side, because the flat normal
        // differs from the side's.
        const int center = Vertex({0, y, 0}, normal, {0.5f, 0.5f});
        const int first = static_cast<int>(mesh_.vertices.size());
        for (int j = 0; j <= kSegments; ++j) {
            const float angle = 2.0f * Mathf::PI * static_cast<float>(j) / kSegments;
            const float s = std::sin(angle);
            const float c = std::cos(angle);
            Vertex({0.5f * s, y, 0.5f * c}, normal, {0.5f + 0.5f * s, 0.5f + 0.5f * c});
        }
        for (int j = 0; j < kSegments; ++j) {
            // The angle grows from +Z towards +X, which is clockwise seen from above. A disc
            // facing down swaps the last two corners to be clockwise from below.
            if (facesUp)
                Triangle(center, first + j, first + j + 1);
            else
                Triangle(center, first + j + 1, first + j);
        }
    }

  private:
    Mesh& mesh_;
};

// A half circle of radius 0.5 about height centerY, from polar angle `from` to `to` (0 is up).
void AddArc(std::vector<ProfilePoint>& profile, float centerY, float from, float to, int steps) {
    for (int i = 0; i <= steps; ++i) {
        // Both ends are included, so steps = 16 adds 17 points; steps must be above 0.
        const float theta = from + (to - from) * static_cast<float>(i) / static_cast<float>(steps);
        const float out = std::sin(theta);
        const float up = std::cos(theta);
        // The poles sit exactly on the axis.
        profile.push_back(
            {i == 0 && from == 0.0f ? 0.0f : 0.5f * out, centerY + 0.5f * up, out, up});
    }
    // The sine of a rounded PI is not exactly 0, so the radius is set outright and Lathe finds a
    // point ring here.
    if (to == Mathf::PI)
        profile.back().radius = 0.0f;
}

void BuildBox(Builder& b) {
    b.Face({0, 0, -0.5f}, Vector3::back, Vector3::up, 1);
    b.Face({0, 0, 0.5f}, Vector3::forward, Vector3::up, 1);
    b.Face({-0.5f, 0, 0}, Vector3::left, Vector3::up, 1);
    b.Face({0.5f, 0, 0}, Vector3::right, Vector3::up, 1);
    // The top and bottom faces need another up vector: Vector3::up is parallel to their normals
    // and the cross product in Face would be zero.
    b.Face({0, 0.5f, 0}, Vector3::up, Vector3::forward, 1);
    b.Face({0, -0.5f, 0}, Vector3::down, Vector3::back, 1);
}

void BuildSphere(Builder& b) {
    std::vector<ProfilePoint> profile;
    AddArc(profile, 0.0f, 0.0f, Mathf::PI, kSphereRings);
    b.Lathe(profile);
}

void BuildCylinder(Builder& b) {
    // Both points have a purely outward normal, so the side is shaded round but straight from top
    // to bottom.
    b.Lathe({{0.5f, 1.0f, 1.0f, 0.0f}, {0.5f, -1.0f, 1.0f, 0.0f}});
    b.Cap(1.0f, true);
    b.Cap(-1.0f, false);
}

void BuildCapsule(Builder& b) {
    std::vector<ProfilePoint> profile;
    AddArc(profile, 0.5f, 0.0f, Mathf::PI * 0.5f, kCapRings);
    // The first arc ends at y = 0.5 and this one starts at y = -0.5, both with radius 0.5. Lathe
    // joins these two rings, and that band is the capsule's straight middle.
    AddArc(profile, -0.5f, Mathf::PI * 0.5f, Mathf::PI, kCapRings);
    b.Lathe(profile);
}

void BuildCone(Builder& b) {
    // The side rises 1 over 0.5 outwards, so its normal leans out 1 for every 0.5 up.
    b.Lathe({{0.0f, 1.0f, 1.0f, 0.5f}, {0.5f, 0.0f, 1.0f, 0.5f}});
    b.Cap(0.0f, false);
}

void BuildPlane(Builder& b) {
    constexpr float kSize = 10.0f;
    constexpr float kStep = kSize / kPlaneCells;
    for (int i = 0; i <= kPlaneCells; ++i) {
        for (int j = 0; j <= kPlaneCells; ++j) {
            b.Vertex({-kSize * 0.5f + kStep * static_cast<float>(j), 0,
                      -kSize * 0.5f + kStep * static_cast<float>(i)},
                     Vector3::up,
                     {static_cast<float>(j) / kPlaneCells, static_cast<float>(i) / kPlaneCells});
        }
    }
    // These indices count from 0, not from the mesh's current size, so the plane must be the first
    // thing built into its mesh. It has 11 x 11 = 121 vertices and 200 triangles.
    constexpr int kStride = kPlaneCells + 1;
    for (int i = 0; i < kPlaneCells; ++i) {
        for (int j = 0; j < kPlaneCells; ++j) {
            const int a = i * kStride + j;  // (x, z)
            const int n = a + kStride;      // (x, z + step)
            b.Triangle(a, n, n + 1);
            b.Triangle(a, n + 1, a + 1);
        }
    }
}

}  // namespace

std::shared_ptr<Mesh> Mesh::Primitive(std::string name) {
    auto mesh = std::make_shared<Mesh>();
    Builder builder(*mesh);
    if (name == "box")
        BuildBox(builder);
    else if (name == "sphere")
        BuildSphere(builder);
    else if (name == "cylinder")
        BuildCylinder(builder);
    else if (name == "capsule")
        BuildCapsule(builder);
    else if (name == "plane")
        BuildPlane(builder);
    else if (name == "quad")
        builder.Face(Vector3::zero, Vector3::back, Vector3::up, 1);
    else if (name == "cone")
        BuildCone(builder);
    else
        return nullptr;
    // The name is moved only here, after the comparisons above have read it.
    mesh->primitive = std::move(name);
    return mesh;
}

Vector3 Mesh::boundsMin() const {
    if (vertices.empty())
        return Vector3::zero;
    // Starting from a real vertex rather than zero keeps the origin out of the bounds of a mesh
    // that lies away from it.
    Vector3 low = vertices.front();
    for (const Vector3& v : vertices)
        low = Vector3::Min(low, v);
    return low;
}

Vector3 Mesh::boundsMax() const {
    if (vertices.empty())
        return Vector3::zero;
    Vector3 high = vertices.front();
    for (const Vector3& v : vertices)
        high = Vector3::Max(high, v);
    return high;
}

}  // namespace engine

namespace engine {

void Mesh::Blend(const std::vector<float>& weights, Mesh& out) const {
    // The result carries no shapes of its own: it is what is drawn, not blended again.
    out.primitive = primitive;
    // out must be a different mesh from this one, because its shapes are cleared before the loop
    // below reads this mesh's.
    out.vertices = vertices;
    out.normals = normals;
    out.uv = uv;
    out.triangles = triangles;
    out.blendShapeCount = 0;
    out.blendShapes.clear();
    ++out.revision;
    const std::size_t n = vertices.size();
    bool normalsMoved = false;
    for (std::size_t s = 0; s < blendShapes.size() && s < weights.size(); ++s) {
        // A weight of 50 gives 0.5, so an offset of 0.2 moves a vertex by 0.1. Weights are not
        // clamped: 150 goes half as far again as the full offset.
        const float w = weights[s] / 100.0f;
        const BlendShape& shape = blendShapes[s];
        if (w == 0.0f)
            continue;
        if (shape.deltaVertices.size() == n) {
            for (std::size_t i = 0; i < n; ++i)
                out.vertices[i] += shape.deltaVertices[i] * w;
        }
        if (shape.deltaNormals.size() == n && out.normals.size() == n) {
            for (std::size_t i = 0; i < n; ++i)
                out.normals[i] += shape.deltaNormals[i] * w;
            normalsMoved = true;
        }
    }
    if (normalsMoved) {
        for (Vector3& normal : out.normals)
            normal = normal.normalized();
    }
}

}  // namespace engine
