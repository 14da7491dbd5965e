/*
 * Plays the local player's tank through the inputs a finger would use: the stick's virtual axes to
 * move and a pointer press to fire. Once per frame Play lifts the previous press, finds the tank,
 * has Look describe the field, asks plan_ for a decision and carries it out. The press spans two
 * frames, so pressed_ and pressPoint_ carry it from one to the next, and OnDestroy ends one still
 * open.
 */
#include "game/tank/Autopilot.h"

#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/OnScreenStick.h"
#include "engine/input/VirtualInput.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "game/match/GameManager.h"
#include "game/tank/FireButton.h"
#include "game/tank/Tank.h"

namespace zephurra {
namespace {

using engine::Vector2;
using engine::Vector3;

// Keeps taps off the screen's very edge, where a finger would not land on a target.
constexpr float kScreenMargin = 8.0f;

bool Playing() {
    return GameManager::currenGameState() == GameState::PLAYING;
}

}  // namespace

AutopilotView Autopilot::Look(const Tank& self) {
    AutopilotView view;
    view.time = engine::Time::time();
    view.alive = !self.isDead;
    view.position = self.entityPosition();
    view.hpRate = self.getHPrate();
    // A load exactly equal to bulletUnit already counts as having ammunition.
    view.hasAmmo = self.bulletLoadValue >= self.bulletUnit;
    view.range = self.wp.range;
    // Indexes 0, 1 and 2 stand at x -0.8, 0 and 0.8; team 0 has z -11 and team 1 has z 11.
    view.home = {self.indexInTeam * 0.8f - 0.8f, 0, self.teamID * 22.0f - 11.0f};
    for (Tank* other : Tank::tankList) {
        // A hidden enemy is not on screen; a dead one is a wreck.
        if (other == &self || other->teamID == self.teamID || other->isDead || other->isHidden)
            continue;
        // The line matters only to a shot, so only within reach is it looked at.
        const Vector3 at = other->entityPosition();
        // A fifth beyond the weapon's range: range 5 gives 6, compared as 36 against the squared
        // distance, which saves a square root.
        const float reach = 1.2f * self.wp.range;
        const bool near = (at - view.position).sqrMagnitude() < reach * reach;
        // Enemies out of reach are still listed, with the line marked as not clear. The line is
        // clear only when the check returns this very enemy, not some other tank.
        view.enemies.push_back({other->ID, at, near && self.CheckLineOfFire(other) == other});
    }
    return view;
}

// Returns nullptr while the list holds no player tank; Play then lets the stick rest.
Tank* Autopilot::LocalPlayerTank() {
    for (Tank* tank : Tank::tankList) {
        if (tank->isPlayer)
            return tank;
    }
    return nullptr;
}

void Autopilot::Awake() {
    // Fingers act in the input phase, before any component of the frame runs.
    hook_ = engine::Engine::Current()->AddFrameHook(engine::FramePhase::Input, [this] {
        // The hook belongs to the engine and is not tied to the component's enabled state, so that
        // is tested here.
        if (isActiveAndEnabled())
            Play();
    });
}

void Autopilot::OnDestroy() {
    // The engine may already be gone at shutdown. The hook captures this, so it must be removed
    // while the engine still exists.
    if (engine::Engine* engine = engine::Engine::Current())
        engine->RemoveFrameHook(hook_);
    if (pressed_) {
        // The frame that would have lifted the finger will not come, so the press is ended here.
        if (engine::EventSystem* events = engine::EventSystem::current())
            events->PointerUp(pressPoint_, kPointerId);
        pressed_ = false;
    }
}

void Autopilot::Play() {
    engine::EventSystem* events = engine::EventSystem::current();
    // A tap lasts one frame: the finger lifts where it pressed.
    if (pressed_) {
        if (events != nullptr)
            events->PointerUp(pressPoint_, kPointerId);
        pressed_ = false;
    }

    // Writing to the axis names the stick itself uses sends the throw where its input is read; the
    // plain names serve when there is no stick.
    const engine::OnScreenStick* stick = engine::OnScreenStick::current();
    const std::string horizontal = stick != nullptr ? stick->horizontalAxis : "Horizontal";
    const std::string vertical = stick != nullptr ? stick->verticalAxis : "Vertical";

    Tank* self = LocalPlayerTank();
    if (self == nullptr || !Playing()) {
        // Clears the throw of an earlier frame so the tank does not drive on. The finger was
        // lifted above, before this return, so a match that ends in mid-tap leaves nothing
        // pressed.
        engine::VirtualInput::SetAxis(horizontal, 0);
        engine::VirtualInput::SetAxis(vertical, 0);
        return;
    }

    const AutopilotDecision decision = plan_.Decide(Look(*self));

    // Without a camera, world x and z serve directly as the stick's x and y; with one, the move is
    // expressed along the camera's right and forward.
    Vector2 throw_{decision.move.x, decision.move.z};
    if (const engine::Camera* camera = engine::Camera::main()) {
        const engine::Transform* view = camera->transform();
        throw_ = AutopilotPlan::StickFor(decision.move, view->right(), view->forward());
    }
    engine::VirtualInput::SetAxis(horizontal, throw_.x);
    engine::VirtualInput::SetAxis(vertical, throw_.y);

    // Movement is already set, so leaving here gives up only the shot.
    if (!decision.fireAt || events == nullptr)
        return;
    const Tank* target = Tank::FindById(decision.fireAt->id);
    if (target == nullptr)
        return;
    Vector2 point;
    // Tapping the target itself comes first and the attack zone is the fallback; taps_ and
    // autoAims_ count them apart. With neither, no press is made this frame.
    if (TapPointFor(target->entityPosition(), point)) {
        ++taps_;
    } else if (AttackZonePoint(point)) {
        ++autoAims_;
    } else {
        return;
    }
    events->PointerDown(point, kPointerId);
    pressed_ = true;
    // Remembered so the next frame's release lands where the press did, even if the target has
    // moved.
    pressPoint_ = point;
}

// Finds what a press at this point would really reach: the graphic hit, then the object that
// handles Down for it. Another control lying over the fire button makes this false.
bool Autopilot::FireButtonTakes(Vector2 point) {
    engine::Graphic* hit = engine::EventSystem::Raycast(point);
    if (hit == nullptr)
        return false;
    engine::GameObject* handler =
        engine::EventSystem::FindHandler(hit->gameObject(), engine::PointerEvent::Down);
    return handler != nullptr && handler->GetComponent<FireButton>() != nullptr;
}

bool Autopilot::TapPointFor(Vector3 world, Vector2& point) const {
    const engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr)
        return false;
    const Vector3 screen = camera->WorldToScreenPoint(world);
    // A point at or behind the near plane has no usable place on the screen.
    if (screen.z <= camera->nearClipPlane)
        return false;
    const float width = static_cast<float>(engine::Screen::width());
    const float height = static_cast<float>(engine::Screen::height());
    if (screen.x < kScreenMargin || screen.y < kScreenMargin || screen.x > width - kScreenMargin ||
        screen.y > height - kScreenMargin)
        return false;
    // Written before the button test, so point may have changed even when the answer is false; use
    // it only on true.
    point = {screen.x, screen.y};
    return FireButtonTakes(point);
}

bool Autopilot::AttackZonePoint(Vector2& point) const {
    const engine::OnScreenStick* stick = engine::OnScreenStick::current();
    if (stick == nullptr || !stick->attackMarkerShown)
        return false;
    // The marker may sit over another control: any point of the zone that the fire control
    // takes will do, since a tap ends where it began.
    const Vector2 centre = stick->attackMarkerPosition;
    // Keeps the samples inside the rim: radius 100 gives 80, so offset 0.5 lies 40 out and the 0.7
    // diagonals about 79.
    const float reach = stick->attackRadius * 0.8f;
    const Vector2 offsets[] = {
        {0, 0},  {0, 0.5f}, {0.5f, 0},    {-0.5f, 0},    {0, -0.5f},    {0, 1},        {1, 0},
        {-1, 0}, {0, -1},   {0.7f, 0.7f}, {-0.7f, 0.7f}, {0.7f, -0.7f}, {-0.7f, -0.7f}};
    // Tried in order, the centre first, then halfway out, then near the rim, so the accepted point
    // is the earliest that passes both tests.
    for (const Vector2 offset : offsets) {
        const Vector2 candidate{centre.x + offset.x * reach, centre.y + offset.y * reach};
        if (stick->IsOnAttackZone(candidate) && FireButtonTakes(candidate)) {
            point = candidate;
            return true;
        }
    }
    return false;
}

}  // namespace zephurra
