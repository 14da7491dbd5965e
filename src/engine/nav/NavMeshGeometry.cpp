/*
 * Turns boxes, meshes and scene colliders into world-space triangles tagged with a kind. FromScene
 * filters the colliders and passes each supported shape to AddBox or AddMesh, which both end in
 * AddTriangle. AddBox also records a solid volume through Outline. Winding matters throughout,
 * since it decides which side of a triangle is the front, so both paths correct it for transforms
 * that mirror.
 */
#include "engine/nav/NavMeshGeometry.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshBuildSettings.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"

namespace engine {
namespace {

Vector3 ToWorld(const Transform* transform, Vector3 point) {
    return transform != nullptr ? transform->TransformPoint(point) : point;
}

// The local box a sphere or capsule fits in.
Vector3 CapsuleSize(const CapsuleCollider& capsule) {
    const float diameter = 2 * capsule.radius;
    Vector3 size{diameter, diameter, diameter};
    // A height below the diameter counts as the diameter. Radius 0.5, height 2 and direction 1
    // give (1, 2, 1); height 0.5 would give (1, 1, 1).
    const float length = std::max(capsule.height, diameter);
    if (capsule.direction == 0)
        size.x = length;
    else if (capsule.direction == 2)
        size.z = length;
    else
        size.y = length;
    return size;
}

// The box's outline seen from above: the convex hull of its corners in x and z.
NavMeshGeometry::Volume Outline(const std::array<Vector3, 8>& corners, NavMeshGeometry::Kind kind) {
    std::array<Vector3, 8> points = corners;
    // The hull scan below needs the points ordered by x, with ties broken by z.
    std::sort(points.begin(), points.end(), [](const Vector3& a, const Vector3& b) {
        return a.x < b.x || (a.x == b.x && a.z < b.z);
    });
    // Positive when o, a, b turn from the x axis toward the z axis, zero when they are in line or
    // two of them coincide.
    const auto turn = [](Vector3 o, Vector3 a, Vector3 b) {
        return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x);
    };
    NavMeshGeometry::Volume volume;
    volume.kind = kind;
    std::vector<Vector3>& hull = volume.outline;
    // Builds the hull as two chains, one over the sorted points and one back over them. Popping on
    // a turn of zero also removes duplicates, so an upright box, whose top and bottom corners
    // coincide from above, goes from eight points to four. The base offset keeps the second pass
    // from popping points of the first.
    for (int pass = 0; pass < 2; ++pass) {
        const std::size_t base = hull.size();
        for (std::size_t k = 0; k < points.size(); ++k) {
            const Vector3 p = pass == 0 ? points[k] : points[points.size() - 1 - k];
            while (hull.size() >= base + 2 && turn(hull[hull.size() - 2], hull.back(), p) <= 0)
                hull.pop_back();
            hull.push_back(p);
        }
        // The last point of each chain is the first of the other, so it is dropped here.
        hull.pop_back();
    }
    // Takes the height range over all corners, since a rotated box can have its lowest and highest
    // points at any of them. A tilted box thus gets an upright prism that encloses it.
    volume.minY = corners[0].y;
    volume.maxY = corners[0].y;
    for (const Vector3& c : corners) {
        volume.minY = std::min(volume.minY, c.y);
        volume.maxY = std::max(volume.maxY, c.y);
    }
    return volume;
}

}  // namespace

// Appends nine floats and one kind, which keeps the arrays in step: triangle k has its floats from
// index 9 * k and its kind at k.
void NavMeshGeometry::AddTriangle(Vector3 a, Vector3 b, Vector3 c, Kind kind) {
    for (const Vector3& v : {a, b, c}) {
        vertices_.push_back(v.x);
        vertices_.push_back(v.y);
        vertices_.push_back(v.z);
    }
    kinds_.push_back(kind);
}

void NavMeshGeometry::AddBox(Vector3 center, Vector3 size, Kind kind, const Transform* transform) {
    const Vector3 half = size * 0.5f;
    std::array<Vector3, 8> corners;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        // Bits 0, 1 and 2 of the index choose the positive side in x, y and z: corner 5 is +x, -y,
        // +z.
        const Vector3 offset{(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                             (i & 4) ? half.z : -half.z};
        corners[i] = ToWorld(transform, center + offset);
    }
    const Vector3 middle = ToWorld(transform, center);
    // Two triangles per face, corners indexed by their (x, y, z) bits; each turned so that its
    // front faces away from the middle, whatever the transform did to the box.
    static constexpr std::size_t faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                                {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (const auto& face : faces) {
        const Vector3 a = corners[face[0]], b = corners[face[1]], c = corners[face[2]],
                      d = corners[face[3]];
        const Vector3 front = Vector3::Cross(b - a, c - a);
        // a and c are opposite corners, so their average is the face's centre. For a cube of size
        // 2 at the origin, the first face has front (0, 0, 4) and its centre at (0, 0, -1); the
        // dot product is -4, so its triangles are reversed.
        if (Vector3::Dot(front, (a + c) * 0.5f - middle) >= 0) {
            AddTriangle(a, b, c, kind);
            AddTriangle(a, c, d, kind);
        } else {
            AddTriangle(a, c, b, kind);
            AddTriangle(a, d, c, kind);
        }
    }
    volumes_.push_back(Outline(corners, kind));
}

// Adds surface triangles only; unlike a box, a mesh records no volume.
void NavMeshGeometry::AddMesh(const std::vector<Vector3>& vertices,
                              const std::vector<int>& triangles, Kind kind,
                              const Transform* transform) {
    const Vector3 scale = transform != nullptr ? transform->lossyScale() : Vector3::one;
    // An odd number of negative axes mirrors the mesh: (-1, 1, 1) reverses the winding, (-1, -1,
    // 1) does not.
    const bool mirrored = scale.x * scale.y * scale.z < 0;
    const auto count = static_cast<int>(vertices.size());
    // Leftover indices that don't fill a triangle are ignored: seven indices make two triangles.
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        if (std::min({a, b, c}) < 0 || std::max({a, b, c}) >= count)
            continue;
        const auto at = [&](int index) {
            return ToWorld(transform, vertices[static_cast<std::size_t>(index)]);
        };
        if (mirrored)
            AddTriangle(at(a), at(c), at(b), kind);
        else
            AddTriangle(at(a), at(b), at(c), kind);
    }
}

NavMeshGeometry NavMeshGeometry::FromScene(const Scene& scene,
                                           const NavMeshBuildSettings& settings) {
    NavMeshGeometry geometry;
    for (GameObject* root : scene.GetRootGameObjects()) {
        for (Collider* collider : root->GetComponentsInChildren<Collider>()) {
            const int layerBit = 1 << collider->gameObject()->layer();
            // A layer in both masks counts as ground, because the obstacle mask is consulted only
            // when the walkable one doesn't match.
            Kind kind = Kind::Ground;
            if ((settings.walkableLayers & layerBit) == 0) {
                if ((settings.obstacleLayers & layerBit) == 0)
                    continue;
                kind = Kind::Obstacle;
            }
            // A collider attached to a rigidbody moves with it, so it can't be baked into a fixed
            // mesh.
            if (!collider->enabled() || collider->isTrigger ||
                collider->attachedRigidbody() != nullptr)
                continue;
            const Transform* transform = collider->transform();
            if (const auto* box = dynamic_cast<const BoxCollider*>(collider)) {
                geometry.AddBox(box->center, box->size, kind, transform);
            } else if (const auto* mesh = dynamic_cast<const MeshCollider*>(collider)) {
                geometry.AddMesh(mesh->vertices(), mesh->triangles(), kind, transform);
            } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(collider)) {
                // A sphere scales by the largest axis, so its box is cubic in world space.
                const Vector3 scale = transform->lossyScale();
                const float largest =
                    std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
                // Radius 0.5 under scale (1, 3, -2) gives a side of 3. The centre is already in
                // world space, so AddBox gets no transform, which would apply the scale twice.
                const float side = 2 * sphere->radius * largest;
                geometry.AddBox(transform->TransformPoint(sphere->center), {side, side, side},
                                kind);
            } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(collider)) {
                geometry.AddBox(capsule->center, CapsuleSize(*capsule), kind, transform);
            }
        }
    }
    return geometry;
}

}  // namespace engine
