#pragma once
// Rigidbody: makes the solid colliders on its object and below it one simulated body.
//
// Dynamic bodies are moved by the simulation and written back to the transform after each
// step; moving the transform by code teleports the body (velocity kept). Kinematic bodies are
// moved only by their transform or MovePosition/MoveRotation and push dynamic bodies. The
// fields may be written directly; the world applies changes at the next sync (next query or
// step), and velocity/angularVelocity are read back from the simulation after every step.
// The centre of mass is the transform's origin.

#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace engine {

class PhysicsWorld;

namespace detail {
struct BodyRecord;
}

enum class RigidbodyConstraints {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126
};

constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr bool HasConstraint(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<int>(set) & static_cast<int>(flag)) != 0;
}

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public Component {
  public:
    ~Rigidbody() override;

    float mass = 1.0f;  // values <= 0 count as a small positive mass
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    // Off: the body's colliders make no contacts and no reports (queries still see them).
    bool detectCollisions = true;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    Vector3 velocity;
    Vector3 angularVelocity;  // radians per second, world axes

    void SetMass(float value) { mass = value; }
    void SetUseGravity(bool value) { useGravity = value; }
    void SetKinematic(bool value) { isKinematic = value; }
    void SetDetectCollisions(bool value) { detectCollisions = value; }
    void SetConstraints(RigidbodyConstraints value) { constraints = value; }
    void SetVelocity(Vector3 value) { velocity = value; }
    void SetAngularVelocity(Vector3 value) { angularVelocity = value; }

    // The body's pose as the simulation has it.
    Vector3 position() const;
    Quaternion rotation() const;

    // Moves the body to the pose during the next step (a kinematic body sweeps there and
    // pushes what is in the way); the transform follows after the step.
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rotation);
    // Force and Acceleration act during the next step; Impulse and VelocityChange change the
    // velocity at once. Ignored by kinematic bodies.
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class PhysicsWorld;

    PhysicsWorld* world_ = nullptr;
    detail::BodyRecord* record_ = nullptr;
    std::optional<Vector3> pendingPosition_;
    std::optional<Quaternion> pendingRotation_;
    Vector3 pendingForce_;  // as an acceleration (force / mass), for the next step
};

}  // namespace engine
