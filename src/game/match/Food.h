#pragma once
// Food: a can of cat food lying on the stage or carried by a tank. The master alone hands cans
// out: when a tank body drives into a lying can, the master reports the pick-up to the match
// (which publishes it); every client mirrors the can from the room's food keys.

#include "engine/core/Component.h"

namespace engine {
class Collider;
class Transform;
}  // namespace engine

namespace zephurra {

class Food : public engine::Component {
  public:
    // The slot number; the object is named "Food" + slot.
    int ID() const { return id_; }
    // The carrying tank, 0 while the can lies on the ground (only then is it shown).
    int ownerID() const { return ownerID_; }

    void Init(int id);
    void UpdateOwner(int ownerid);

    // The bobbing part and its state.
    engine::Transform* can = nullptr;
    float py = 0.0f;
    float f = 0.0f;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override;

  private:
    int id_ = 0;
    int ownerID_ = 0;
};

}  // namespace zephurra
