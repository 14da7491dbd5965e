/*
 * Holds a checked triangle mesh and builds Bullet's static mesh shape from it on request. SetMesh
 * validates the input, stores it in fresh immutable vectors and raises the revision. The revision
 * travels through shapeParams, so the world's next sync sees a difference and calls CreateShape
 * again. The shape reads the vectors in place and shares their ownership.
 */
#include "engine/physics/MeshCollider.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include "engine/core/Log.h"
#include "engine/physics/BulletMath.h"

namespace engine {

namespace {

// The index arrays must exist before the Bullet shape that is built from them.
struct MeshArrays {
    // Bullet keeps the raw data pointers and strides set here and copies no vertices. The
    // shared_ptr members therefore have to live as long as the arrays. Twelve indices give four
    // triangles.
    MeshArrays(std::shared_ptr<const std::vector<Vector3>> vertices,
               std::shared_ptr<const std::vector<int>> triangles, Vector3 scale)
        : vertices(std::move(vertices)), triangles(std::move(triangles)) {
        btIndexedMesh mesh;
        mesh.m_numTriangles = static_cast<int>(this->triangles->size() / 3);
        mesh.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(this->triangles->data());
        mesh.m_triangleIndexStride = 3 * sizeof(int);
        mesh.m_numVertices = static_cast<int>(this->vertices->size());
        mesh.m_vertexBase = reinterpret_cast<const unsigned char*>(this->vertices->data());
        mesh.m_vertexStride = sizeof(Vector3);
        mesh.m_indexType = PHY_INTEGER;
        mesh.m_vertexType = PHY_FLOAT;
        arrays.addIndexedMesh(mesh, PHY_INTEGER);
        arrays.setScaling(detail::ToBt(scale));
    }

    std::shared_ptr<const std::vector<Vector3>> vertices;
    std::shared_ptr<const std::vector<int>> triangles;
    btTriangleIndexVertexArray arrays;
};

// MeshArrays comes first in the base list, so it is constructed before the Bullet shape reads the
// arrays and destroyed after it.
class MeshShape : private MeshArrays, public btBvhTriangleMeshShape {
  public:
    MeshShape(std::shared_ptr<const std::vector<Vector3>> vertices,
              std::shared_ptr<const std::vector<int>> triangles, Vector3 scale)
        : MeshArrays(std::move(vertices), std::move(triangles), scale),
          btBvhTriangleMeshShape(&arrays, true) {}
};

}  // namespace

static_assert(sizeof(Vector3) == 3 * sizeof(float), "vertices are handed to Bullet as floats");

MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;

const std::vector<Vector3>& MeshCollider::vertices() const {
    // A static empty vector lets the returned reference stay valid when no mesh was set.
    static const std::vector<Vector3> none;
    return vertices_ != nullptr ? *vertices_ : none;
}

const std::vector<int>& MeshCollider::triangles() const {
    static const std::vector<int> none;
    return triangles_ != nullptr ? *triangles_ : none;
}

bool MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles) {
    if (triangles.size() % 3 != 0) {
        Log::Errorf("MeshCollider: {} indices are not whole triangles", triangles.size());
        return false;
    }
    // All indices are checked before a member changes, so a refused mesh leaves no partial state.
    // With 4 vertices the valid indices are 0 to 3.
    for (int index : triangles) {
        if (index < 0 || static_cast<std::size_t>(index) >= vertices.size()) {
            Log::Errorf("MeshCollider: index {} outside {} vertices", index, vertices.size());
            return false;
        }
    }
    // New vectors are made instead of changing the old ones, because a live shape may still point
    // into those.
    vertices_ = std::make_shared<const std::vector<Vector3>>(std::move(vertices));
    triangles_ = std::make_shared<const std::vector<int>>(std::move(triangles));
    ++revision_;
    return true;
}

detail::ShapeParams MeshCollider::shapeParams() const {
    detail::ShapeParams params;
    params.revision = revision_;
    return params;
}

std::unique_ptr<btCollisionShape> MeshCollider::CreateShape(Vector3 worldScale) const {
    // With nullptr the world keeps the collider registered but puts nothing into Bullet.
    if (triangles_ == nullptr || triangles_->empty())
        return nullptr;
    return std::make_unique<MeshShape>(vertices_, triangles_, worldScale);
}

}  // namespace engine
