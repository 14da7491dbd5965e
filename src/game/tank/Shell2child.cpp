/*
 * Moves a pellet by sweeping ahead of it each frame and ends it exactly once, as a hit or as a
 * miss. Awake finds the parent shell and starts the timer for Miss. Update sends what the sweep
 * meets to HitHandler, while breakable objects are left to OnCollisionEnter. Both paths fill pos
 * and rot before Hit makes the effect, and finished_ closes all of them.
 */
#include "game/tank/Shell2child.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "game/tank/Shell.h"
#include "game/tank/Shell2.h"
#include "game/tank/TankEntity.h"

namespace zephurra {

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

void Shell2child::Awake() {
    Transform* above = transform()->parent();
    parent_ = above != nullptr ? above->gameObject()->GetComponentInParent<Shell2>(true) : nullptr;
    trail_ = transform()->Find("Trail");
    layerMask = Shell::ShellLayerMask();
    if (auto* body = GetComponent<engine::Rigidbody>())
        body->SetUseGravity(false);
    position = transform()->position();
    // The parent's lifetime as the template gives it: its init comes later.
    const Shell2* shell = parent_.get();
    Invoke("disappear", shell != nullptr ? shell->sec : 2.0f, [this] { Miss(); });
}

void Shell2child::Update() {
    if (finished_)
        return;
    const Vector3 step = transform()->forward() * (engine::Time::deltaTime() * kSpeed);
    engine::RaycastHit hit;
    // A false answer from HitHandler means the collider does not count, as with a friendly tank,
    // and the pellet takes its full step through it.
    if (Shell::Sweep(transform()->position(), step, layerMask, hit) && hit.collider != nullptr &&
        !hit.collider->CompareTag("Breakable") && HitHandler(hit.collider)) {
        transform()->SetPosition(hit.point);
        return;
    }
    position += step;
    transform()->SetPosition(position);
}

// Returns true when the pellet has ended. For a tank, the parent shell decides through checkHit; a
// pellet whose parent is gone flies on through tanks but still stops at other colliders.
bool Shell2child::HitHandler(engine::Collider* collider) {
    if (collider->CompareTag("TankEntity")) {
        if (TankEntity* victim = collider->gameObject()->GetComponentInParent<TankEntity>()) {
            Shell2* shell = parent_.get();
            if (shell == nullptr || !shell->checkHit(victim))
                return false;
            // Turned off so that the physics engine reports no further contact for a pellet that
            // has already scored.
            if (auto* own = GetComponent<engine::Collider>())
                own->SetEnabled(false);
            rot = Quaternion::FromToRotation(Vector3::up, transform()->forward());
        }
    }
    // position is still the point before this frame's step, so the effect appears a little behind
    // it, on the side the pellet came from.
    pos = position - transform()->forward() * Shell::kHitSetBack;
    Hit();
    return true;
}

void Shell2child::OnCollisionEnter(const engine::Collision& collision) {
    if (finished_)
        return;
    // A pellet keeps its rigid body going; only its collider goes off.
    if (auto* own = GetComponent<engine::Collider>())
        own->SetEnabled(false);
    if (engine::GameObject* other = collision.gameObject();
        other != nullptr && other->CompareTag("Breakable"))
        Shell::DestroyBreakable(*other);
    if (collision.contactCount() > 0) {
        const auto contact = collision.GetContact(0);
        rot = Quaternion::FromToRotation(Vector3::up, contact.normal);
        pos = contact.point;
    } else {
        pos = transform()->position();
    }
    Hit();
}

// Falls back to the pellet's own parent in the scene when the shell no longer exists, so effects
// still get a place in the hierarchy.
Transform* Shell2child::parentTransform() const {
    const Shell2* shell = parent_.get();
    return shell != nullptr ? shell->transform() : transform()->parent();
}

void Shell2child::Hit() {
    if (finished_)
        return;
    finished_ = true;
    // Drops the pending Miss timer that Awake started.
    CancelInvoke();
    Shell::SpawnEffect(hitEffect, pos, rot, parentTransform());
    Destroy(gameObject());
}

void Shell2child::Miss() {
    if (finished_)
        return;
    finished_ = true;
    Shell::SpawnEffect(noHit, transform()->position(), transform()->rotation(), parentTransform());
    Shell::DetachTrail(trail_.get(), parentTransform());
    Destroy(gameObject());
}

}  // namespace zephurra
