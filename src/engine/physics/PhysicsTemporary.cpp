// Temporary definitions so dependants link while the world is built; replaced by the real
// physics world in the next commit.
#include <BulletCollision/CollisionShapes/btCollisionShape.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

// A hit without a collider, as in a default one, gives nullptr instead of a dereference.
Transform* RaycastHit::transform() const {
    return collider ? collider->transform() : nullptr;
}
Rigidbody* RaycastHit::rigidbody() const {
    return collider ? collider->attachedRigidbody() : nullptr;
}
GameObject* Collision::gameObject() const {
    return collider ? collider->gameObject() : nullptr;
}
Transform* Collision::transform() const {
    return collider ? collider->transform() : nullptr;
}
Rigidbody* Collision::rigidbody() const {
    return collider ? collider->attachedRigidbody() : nullptr;
}

Collider::~Collider() = default;
// Searches through the component hierarchy on each call and caches nothing, so a reparented
// collider gets a current answer.
Rigidbody* Collider::attachedRigidbody() const {
    return GetComponentInParent<Rigidbody>();
}
void Collider::OnEnable() {}
void Collider::OnDisable() {}
void Collider::OnDestroy() {}

// Filled by position: the centre, then the size. The fields after them keep their defaults.
detail::ShapeParams BoxCollider::shapeParams() const {
    return {center, size};
}
// A null shape tells PhysicsWorld::Place to stop after recording the collider's state, so nothing
// enters Bullet.
std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(Vector3) const {
    return nullptr;
}
// The empty braces skip the size slot, so the radius lands in the third field.
detail::ShapeParams SphereCollider::shapeParams() const {
    return {center, {}, radius};
}
std::unique_ptr<btCollisionShape> SphereCollider::CreateShape(Vector3) const {
    return nullptr;
}
// Same layout as the sphere, followed by height and direction.
detail::ShapeParams CapsuleCollider::shapeParams() const {
    return {center, {}, radius, height, direction};
}
std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape(Vector3) const {
    return nullptr;
}
MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;
bool MeshCollider::SetMesh(std::vector<Vector3> v, std::vector<int> t) {
    vertices_ = std::move(v);
    triangles_ = std::move(t);
    ++revision_;
    return true;
}
// Only the revision is filled in; comparing it is enough to notice a replaced mesh without
// comparing vertices.
detail::ShapeParams MeshCollider::shapeParams() const {
    detail::ShapeParams p;
    p.revision = revision_;
    return p;
}
std::unique_ptr<btCollisionShape> MeshCollider::CreateShape(Vector3) const {
    return nullptr;
}

Rigidbody::~Rigidbody() = default;
// Gives the origin whatever the transform holds.
Vector3 Rigidbody::position() const {
    return Vector3{};
}
Quaternion Rigidbody::rotation() const {
    return Quaternion::identity;
}
// Stores the target without moving anything. A later call overwrites an earlier one, and the
// rotation is kept apart so that either can be pending alone.
void Rigidbody::MovePosition(Vector3 p) {
    pendingPosition_ = p;
}
void Rigidbody::MoveRotation(Quaternion r) {
    pendingRotation_ = r;
}
// Requests add up and the mode is ignored: (1, 0, 0) followed by (0, 2, 0) leaves (1, 2, 0)
// pending.
void Rigidbody::AddForce(Vector3 f, ForceMode) {
    pendingForce_ += f;
}
void Rigidbody::Sleep() {}
void Rigidbody::WakeUp() {}
bool Rigidbody::IsSleeping() const {
    return false;
}
void Rigidbody::OnEnable() {}
void Rigidbody::OnDisable() {}
void Rigidbody::OnDestroy() {}

bool Physics::queriesHitTriggers = true;
// Reports no hit and leaves the RaycastHit argument as the caller passed it.
bool Physics::Raycast(Vector3, Vector3, RaycastHit&, float, int) {
    return false;
}
bool Physics::Raycast(const Ray&, RaycastHit&, float, int) {
    return false;
}
bool Physics::Raycast(Vector3, Vector3, float, int) {
    return false;
}
bool Physics::Raycast(const Ray&, float, int) {
    return false;
}
std::vector<RaycastHit> Physics::RaycastAll(Vector3, Vector3, float, int) {
    return {};
}
std::vector<RaycastHit> Physics::RaycastAll(const Ray&, float, int) {
    return {};
}
bool Physics::SphereCast(Vector3, float, Vector3, RaycastHit&, float, int) {
    return false;
}
bool Physics::SphereCast(const Ray&, float, RaycastHit&, float, int) {
    return false;
}
// The empty list reads the same as a sphere that touches nothing.
std::vector<Collider*> Physics::OverlapSphere(Vector3, float, int) {
    return {};
}
void Physics::IgnoreLayerCollision(int, int, bool) {}
// False means that the pair is not ignored, whatever the two indices are.
bool Physics::GetIgnoreLayerCollision(int, int) {
    return false;
}
void Physics::ResetLayerCollisionMatrix() {}
// The same value that PhysicsSettings starts with.
Vector3 Physics::gravity() {
    return {0, -9.81f, 0};
}
void Physics::SetGravity(Vector3) {}
void Physics::SyncTransforms() {}

}  // namespace engine
