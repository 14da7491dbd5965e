/*
 * Derives a hit's transform and rigidbody from its collider at each call.
 */
#include "engine/physics/RaycastHit.h"

#include "engine/physics/Collider.h"

namespace engine {

Transform* RaycastHit::transform() const {
    // The collider is a raw pointer, so it must still be alive here.
    return collider != nullptr ? collider->transform() : nullptr;
}

Rigidbody* RaycastHit::rigidbody() const {
    return collider != nullptr ? collider->attachedRigidbody() : nullptr;
}

}  // namespace engine
