/*
 * Carries a shell from launch to its end. A flying kind calls FlyStep for each move, which sweeps
 * ahead and passes what it meets to HitHandler; physics contacts arrive through OnCollisionEnter
 * instead. Both routes end in Disappear, which picks the effect by whether pos was set, releases
 * the trail and destroys the object. The finished_ flag keeps a shell from ending twice. Damage is
 * reported only where hasAuthority holds, while the effects do not depend on it.
 */
#include "game/tank/Shell.h"

#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "game/network/NetworkObjects.h"
#include "game/network/NetworkView.h"
#include "game/tank/Tank.h"
#include "game/tank/TankEntity.h"
#include "game/ui/VIEW.h"
#include "game/ui/ViewManager.h"

namespace zephurra {

using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

int Shell::ShellLayerMask() {
    // The local player's body sits on a layer of its own; enemy shells must still hit it on
    // this client, or the master's own tank could never be hit by the bots it reports for.
    return engine::LayerMask::GetMask("Default", "TankEntity", "MapObj", "PlayerTankEntity");
}

void Shell::Awake() {
    if (!trailPath.empty())
        trail_ = transform()->Find(trailPath);
}

void Shell::StoreCommon(Tank* tank, int team_id, Vector3 target, const WeaponParam& param) {
    _tank = tank;
    teamID = team_id;
    wp = param;
    layerMask = ShellLayerMask();
    targetPos = target;
}

void Shell::init(Tank* tank, int team_id, Vector3 target, const WeaponParam& param) {
    StoreCommon(tank, team_id, target, param);
}

std::int64_t Shell::ownerID() const {
    const Tank* tank = _tank.get();
    const NetworkView* view = tank != nullptr ? tank->networkView() : nullptr;
    return view != nullptr ? view->ownerActorNr() : -1;
}

// Decides which client reports damage, so that one hit is not counted once per client. A shell
// without a tank has authority only through the tutorial case.
bool Shell::hasAuthority() const {
    if (authorityInTutorial() && ViewManager::currentView == VIEW::TutorialView)
        return true;
    const Tank* tank = _tank.get();
    // A shooter that is no room object (yet) has no client that speaks for it.
    const NetworkView* view = tank != nullptr ? tank->networkView() : nullptr;
    if (view == nullptr || !view->bound())
        return false;
    // Bots are driven by the master, so the master reports their hits.
    if (tank->isAI)
        return NetworkObjects::IsMasterClient();
    return view->ownerActorNr() == NetworkObjects::LocalActor();
}

bool Shell::Sweep(Vector3 from, Vector3 step, int layerMask, engine::RaycastHit& hit) {
    const float length = step.magnitude();
    // A zero step has no direction, and dividing by its length would give an invalid ray.
    if (length <= 0.0f)
        return false;
    return engine::Physics::Raycast(from, step / length, hit, length, layerMask);
}

// The sweep starts at the transform but the move starts at position, so the two must agree before
// the first call.
bool Shell::FlyStep(Vector3 step) {
    const Vector3 newPosition = position + step;
    engine::RaycastHit hit;
    // Breakables do not stop the sweep: the collision report deals with them.
    if (Sweep(transform()->position(), step, layerMask, hit) && hit.collider != nullptr &&
        !hit.collider->CompareTag("Breakable") && HitHandler(hit.collider)) {
        transform()->SetPosition(hit.point);
        return true;
    }
    // Turn before moving: once the shell stands at newPosition, there is no direction left to look
    // in.
    transform()->LookAt(newPosition);
    transform()->SetPosition(newPosition);
    position = newPosition;
    return false;
}

bool Shell::HitHandler(engine::Collider* collider) {
    if (collider->CompareTag("TankEntity")) {
        if (TankEntity* victim = collider->gameObject()->GetComponentInParent<TankEntity>()) {
            // Shells pass through friendly tanks.
            if (victim->teamID() == teamID)
                return false;
            // The collider goes off before the damage is reported, so the spent shell does not go
            // on colliding.
            StopBody();
            if (hasAuthority()) {
                const Tank* tank = _tank.get();
                victim->beBombed(tank != nullptr ? tank->ID : 0, wp.power);
            }
            // Points the effect's up axis along the flight; other sweep hits leave rot as it was.
            rot = Quaternion::FromToRotation(Vector3::up, transform()->forward());
        }
    }
    pos = transform()->position() - transform()->forward() * kHitSetBack;
    Disappear();
    return true;
}

// Collider and rigid body are each optional, so kinds without physics can call this too.
void Shell::StopBody() {
    if (auto* collider = GetComponent<engine::Collider>())
        collider->SetEnabled(false);
    if (auto* body = GetComponent<engine::Rigidbody>()) {
        body->SetVelocity(Vector3::zero);
        body->Sleep();
    }
}

void Shell::OnCollisionEnter(const engine::Collision& collision) {
    // A sweep may already have ended this shell.
    if (finished_)
        return;
    StopBody();
    if (GameObject* other = collision.gameObject();
        other != nullptr && other->CompareTag("Breakable"))
        DestroyBreakable(*other);
    // The effect stands on the surface at the first contact. Without contacts it appears at the
    // shell's own position and rot stays as it was.
    if (collision.contactCount() > 0) {
        const auto contact = collision.GetContact(0);
        rot = Quaternion::FromToRotation(Vector3::up, contact.normal);
        pos = contact.point;
    } else {
        pos = transform()->position();
    }
    Disappear();
}

void Shell::Disappear() {
    if (finished_)
        return;
    finished_ = true;
    // Drops calls still waiting on this shell.
    CancelInvoke();
    Transform* trans = transform();
    // A zero pos means that nothing was hit, so the miss effect plays where the shell stands.
    if (pos == Vector3::zero)
        SpawnEffect(noHit, trans->position(), trans->rotation(), nullptr);
    else
        SpawnEffect(hitEffect, pos, rot, nullptr);
    // The trail must leave before the shell is destroyed, or it would go with it.
    DetachTrail(trail_.get(), trans->parent());
    Destroy(gameObject());
}

void Shell::DestroyBreakable(GameObject& object) {
    if (!NetworkObjects::IsMasterClient())
        return;
    NetworkView* view = object.GetComponentInParent<NetworkView>(true);
    if (view == nullptr) {
        engine::Log::Warningf("Breakable {} has no network view", object.name);
        return;
    }
    // Ownership is requested before the destruction, since the object may belong to another
    // client.
    if (!view->isMine())
        view->TransferOwnership(NetworkObjects::LocalActor());
    NetworkObjects::Destroy(view);
}

GameObject* Shell::SpawnEffect(const std::string& templateName, Vector3 at, Quaternion rotation,
                               Transform* parent) {
    // An empty name means that no effect is wanted and passes silently, while a name that does not
    // load is logged.
    if (templateName.empty())
        return nullptr;
    auto effect = engine::Resources::Load<engine::Template>(templateName);
    if (effect == nullptr) {
        engine::Log::Warningf("Effect {} not found", templateName);
        return nullptr;
    }
    GameObject* made = Instantiate(effect, at, rotation, parent);
    if (made != nullptr)
        Destroy(made, kEffectSeconds);
    return made;
}

// Shells without a trail pass null here. The trail gets the shell's former parent and its own
// delayed destruction, so it does not linger.
void Shell::DetachTrail(Transform* trail, Transform* newParent) {
    if (trail == nullptr)
        return;
    trail->SetParent(newParent, true);
    Destroy(trail->gameObject(), kTrailSeconds);
}

}  // namespace zephurra
