#pragma once
// Collider: a shape on an object's transform, scaled by the transform's world scale. It joins
// the physics world while enabled on an active object and leaves it, without exit reports,
// when disabled, deactivated or destroyed.
//
// A solid collider on a Rigidbody's object or below it moves with that body (the body's
// compound shape); every other collider is static and follows its transform when code moves
// it. A trigger generates no contacts; it reports OnTriggerEnter/OnTriggerExit instead.
// Field changes (isTrigger, sizes) take effect at the next sync: the next query or step.

#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Vector3.h"

class btCollisionShape;

namespace engine {

class PhysicsWorld;
class Rigidbody;

namespace detail {
struct ColliderRecord;

// The settings a shape is built from; the world rebuilds the shape when they change.
struct ShapeParams {
    Vector3 center;
    Vector3 size;
    float radius = 0.0f;
    float height = 0.0f;
    int direction = 0;
    std::uint64_t revision = 0;
    bool operator==(const ShapeParams&) const = default;
};
}  // namespace detail

class Collider : public Component {
  public:
    ~Collider() override;

    bool isTrigger = false;
    void SetTrigger(bool value) { isTrigger = value; }

    // The enabled Rigidbody on this object or the nearest parent that has one; nullptr for a
    // static collider.
    Rigidbody* attachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  protected:
    Collider() = default;

    virtual detail::ShapeParams shapeParams() const = 0;
    // A shape centred at the origin of the collider's centre, for the given world scale.
    virtual std::unique_ptr<btCollisionShape> CreateShape(Vector3 worldScale) const = 0;

  private:
    friend class PhysicsWorld;

    PhysicsWorld* world_ = nullptr;
    detail::ColliderRecord* record_ = nullptr;
};

}  // namespace engine
