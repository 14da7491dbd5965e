#pragma once
// Shell: what a tank fires. Every client creates the same shell when the "RPCfire" receiver
// runs, so every client shows the same flight and effects; only the client with hit authority
// (the shooter's, or the master's for a bot) reports damage. The base holds what all kinds
// share: the sweep hit handler, the collision report (breakables are destroyed by the master)
// and the disappearance with its hit or miss effect and detached trail.

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"
#include "game/tank/WeaponParam.h"

namespace engine {
class Collider;
class Collision;
class GameObject;
class Transform;
struct RaycastHit;
}  // namespace engine

namespace zephurra {

class Tank;
class TankEntity;

class Shell : public engine::Component {
  public:
    // Effects live this long; a detached trail a little less.
    static constexpr float kEffectSeconds = 1.0f;
    static constexpr float kTrailSeconds = 0.8f;
    // Hits are shown just short of the surface.
    static constexpr float kHitSetBack = 0.25f;

    // Set in the shell template: effect template names and the trail child's path.
    std::string hitEffect;
    std::string noHit;
    std::string trailPath;

    // Orientation of the hit effect; where the shell hit (zero: it has not hit yet).
    engine::Quaternion rot = engine::Quaternion::identity;
    engine::Vector3 pos;
    int teamID = 0;
    int layerMask = 0;
    WeaponParam wp;
    float speed = 0.0f;
    engine::Vector3 targetPos;

    // Called once, right after the shell is created at the barrel head. tank is null for the
    // home-screen tank.
    virtual void init(Tank* tank, int team_id, engine::Vector3 target, const WeaponParam& wp);

    Tank* tank() const { return _tank.get(); }
    // The actor number of the owner of the firing tank's network view; -1 without one.
    std::int64_t ownerID() const;
    // Whether this client reports the damage of this shell.
    bool hasAuthority() const;
    // Set once the shell has hit or run out; it does nothing more.
    bool finished() const { return finished_; }
    engine::Transform* trail() const { return trail_.get(); }

    void Awake() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    // The layers shells sweep against: ground, tank bodies (the local player's included) and
    // map pieces.
    static int ShellLayerMask();
    // Casts along one frame's step; false when it meets nothing.
    static bool Sweep(engine::Vector3 from, engine::Vector3 step, int layerMask,
                      engine::RaycastHit& hit);
    // On the master: destroys a breakable stage object through the room service, taking
    // ownership of it first when another client owns it. Elsewhere it does nothing; the
    // master's destruction arrives.
    static void DestroyBreakable(engine::GameObject& object);
    // Makes an effect from its template name, destroyed after kEffectSeconds.
    static engine::GameObject* SpawnEffect(const std::string& templateName, engine::Vector3 at,
                                           engine::Quaternion rotation, engine::Transform* parent);
    // Moves a trail out from under its shell so it survives it for kTrailSeconds.
    static void DetachTrail(engine::Transform* trail, engine::Transform* newParent);

  protected:
    // Weapon 0's shots also have authority in the offline tutorial.
    virtual bool authorityInTutorial() const { return false; }
    // Takes the collider a sweep met; true when the shell is used up (it has disappeared).
    bool HitHandler(engine::Collider* collider);
    // One frame's move of a flying shell: sweep the step, stop at an accepted hit, else turn
    // to face the new position and move there. True when the shell hit.
    bool FlyStep(engine::Vector3 step);
    void Disappear();
    // Switches the collider off and stops the rigid body.
    void StopBody();
    void StoreCommon(Tank* tank, int team_id, engine::Vector3 target, const WeaponParam& param);

    engine::Ref<Tank> _tank;
    engine::Ref<engine::Transform> trail_;
    engine::Vector3 position;
    bool finished_ = false;
};

}  // namespace zephurra
