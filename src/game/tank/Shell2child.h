#pragma once
// Shell2child: one pellet of the spread shell. It flies straight along its own forward at
// 10 units per second, sweeps like a straight shell and asks its parent Shell2 whether a tank
// it meets counts; its effects are made under the parent.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"

namespace engine {
class Collider;
class Collision;
class Transform;
}  // namespace engine

namespace zephurra {

class Shell2;

class Shell2child : public engine::Component {
  public:
    static constexpr float kSpeed = 10.0f;

    std::string hitEffect;
    std::string noHit;
    int layerMask = 0;
    engine::Quaternion rot = engine::Quaternion::identity;
    engine::Vector3 pos;
    engine::Vector3 position;

    Shell2* parent() const { return parent_.get(); }
    engine::Transform* trail() const { return trail_.get(); }
    bool finished() const { return finished_; }

    void Awake() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

  private:
    bool HitHandler(engine::Collider* collider);
    void Hit();
    void Miss();
    engine::Transform* parentTransform() const;

    engine::Ref<Shell2> parent_;
    engine::Ref<engine::Transform> trail_;
    bool finished_ = false;
};

}  // namespace zephurra
