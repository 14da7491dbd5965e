#pragma once
// FilteringDispatcher: Bullet's dispatcher with the world's pair rules (layer matrix,
// rigidbody required, detectCollisions, parts of one body) applied before the narrow phase.
// The rules are checked on every step, so matrix and layer changes take effect at once.
// Children of compounds are filtered one by one through Bullet's child-pair callbacks.

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>

namespace engine::detail {

class FilteringDispatcher : public btCollisionDispatcher {
  public:
    explicit FilteringDispatcher(btCollisionConfiguration* configuration);

    bool needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) override;
};

}  // namespace engine::detail
