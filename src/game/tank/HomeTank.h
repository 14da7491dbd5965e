#pragma once
// HomeTank: the decorative tank of the home, customise and shop screens. It idles (engine
// shake, turret sway, a nod, the cat's ear twitch), wears the player's cat and decoration and
// swaps them with a small pop, and test-fires any weapon kind with the battle's shells (no
// owning tank, team 0). Not networked.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"
#include "engine/tween/Tween.h"

namespace engine {
class Material;
class SkinnedMeshRenderer;
class Transform;
}  // namespace engine

namespace zephurra {

class TurretRotation;

class HomeTank : public engine::Component {
  public:
    // Set in the template: one shell template per weapon kind, and the muzzle flash.
    std::vector<std::string> shellTemplates;
    std::string muzzleTemplate = "MuzzleFlash";

    float f = 0.0f;
    // Nod state.
    float speed = 0.0f;
    float speed_s = 0.0f;
    float damper = 1.0f;
    bool stopFlag = false;
    int weaponID = 0;
    int earCount = 0;
    int catId = 0;
    std::string decoId;

    // catID is the catalog item ID ("cat3").
    void setCatTexture(const std::string& catID, bool anim);
    // Id is the decoration item ID ("deco2"), or empty for none.
    void SetDeco(const std::string& Id, bool anim);
    // Weapon kind 0..5; anything else does nothing.
    void fire(int weaponID);
    // For the template's animation: restart the nod, and the cat's peek.
    void OnStop();
    void showCat();
    void showCat2();
    void hideCat();

    float earWeight() const;
    bool earTwitching() const { return tween_.IsActive(); }
    engine::Transform* cat() const;
    const std::shared_ptr<engine::Material>& catMaterial() const { return catmat_; }

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void SetEarWeight(float weight);
    void EarTween(float to, float duration, float delay, std::function<void()> then);
    void StartEarTwitch();
    void StopEarTwitch();
    void ApplyCat();
    void ApplyDeco();
    // Shrinks the cat, runs change, grows it back.
    void Pop(std::function<void()> change);
    void FireOne();

    engine::Ref<engine::Transform> b_;
    engine::Ref<engine::Transform> t_;
    engine::Ref<engine::Transform> cat_;
    engine::Ref<engine::Transform> barrel_;
    engine::Ref<engine::SkinnedMeshRenderer> smr_;
    engine::Ref<TurretRotation> tur_;
    std::shared_ptr<engine::Material> catmat_;
    std::shared_ptr<engine::Material> mat_;
    engine::Tween tween_;
};

}  // namespace zephurra
