#pragma once
// The report OnCollisionEnter receives: the other collider, the contact points of the new
// contact and the velocity of the other body relative to this one, taken before the step.

#include <vector>

#include "engine/core/Vector3.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
    Vector3 point;
    // Points away from the other collider, toward the one receiving the report.
    Vector3 normal;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
    // Negative while the two overlap.
    float separation = 0.0f;
};

class Collision {
  public:
    // The OTHER collider.
    Collider* collider = nullptr;
    std::vector<ContactPoint> contacts;
    Vector3 relativeVelocity;

    GameObject* gameObject() const;
    Transform* transform() const;
    // The other collider's attached rigidbody, nullptr for a static collider.
    Rigidbody* rigidbody() const;
    int contactCount() const { return static_cast<int>(contacts.size()); }
    // A default point when i is out of range.
    ContactPoint GetContact(int i) const {
        return i >= 0 && i < contactCount() ? contacts[static_cast<std::size_t>(i)]
                                            : ContactPoint{};
    }
};

}  // namespace engine
