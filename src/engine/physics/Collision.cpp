/*
 * Forwards the report's lookups to the other collider, and gives nullptr when the report, such as
 * a default-constructed one, has no collider set.
 */
#include "engine/physics/Collision.h"

#include "engine/physics/Collider.h"

namespace engine {

GameObject* Collision::gameObject() const {
    return collider != nullptr ? collider->gameObject() : nullptr;
}

Transform* Collision::transform() const {
    return collider != nullptr ? collider->transform() : nullptr;
}

Rigidbody* Collision::rigidbody() const {
    return collider != nullptr ? collider->attachedRigidbody() : nullptr;
}

}  // namespace engine
