/*
 * Turns presses and releases into the virtual button and a class-wide shot request. OnPointerDown
 * records where and when the press began, Release judges the release against that and fills in the
 * request, and ShowTarget copies hitPoint to targetPoint for the marker. Request and marker are
 * static, so instances share them. LateUpdate adds the keyboard's release and keeps the marker on
 * its world point.
 */
#include "game/tank/FireButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/input/OnScreenStick.h"
#include "engine/input/VirtualInput.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiTween.h"
#include "game/tank/Tank.h"
#include "game/tank/TankEntity.h"

namespace zephurra {
namespace {

constexpr const char* kFireButton = "Fire";
const engine::Vector3 kMarkerStartScale{1.25f, 1.25f, 1.0f};

engine::OnScreenStick* FindStick() {
    if (engine::OnScreenStick* stick = engine::OnScreenStick::current())
        return stick;
    return engine::Object::FindObjectOfType<engine::OnScreenStick>();
}

// Under a root canvas world positions are screen pixels.
void PlaceMarker() {
    engine::Transform* marker = FireButton::marker();
    const engine::Camera* camera = engine::Camera::main();
    if (marker == nullptr || camera == nullptr)
        return;
    const engine::Vector3 screen = camera->WorldToScreenPoint(FireButton::targetPoint);
    marker->SetPosition({screen.x, screen.y, 0.0f});
}

}  // namespace

unsigned FireButton::HandledPointerEvents() const {
    return engine::PointerEvent::Down | engine::PointerEvent::Up;
}

void FireButton::Start() {
    stick_ = FindStick();
    layerMask = engine::LayerMask::GetMask("Default", "TankEntity");
}

void FireButton::OnEnable() {
    engine::Transform* target = transform()->Find("target");
    target_ = target;
    targetImage_ = target != nullptr ? target->GetComponent<engine::Image>() : nullptr;
}

void FireButton::OnDisable() {
    isTapped = false;
    // Without data the tap judgement is skipped and only the button is let go, so disabling the
    // control during a press does not leave "Fire" held.
    Release(nullptr);
}

void FireButton::OnPointerDown(engine::PointerEventData& data) {
    m_DownPos = data.position;
    // Real time, so the measured length of a press does not depend on the game's time scale.
    m_DownTime = engine::Time::realtimeSinceStartup();
    engine::VirtualInput::SetButtonDown(kFireButton);
}

void FireButton::OnPointerUp(engine::PointerEventData& data) {
    Release(&data);
}

void FireButton::Release(const engine::PointerEventData* data) {
    if (data != nullptr) {
        // A press that came before Start still finds its stick and mask.
        if (stick_ == nullptr)
            stick_ = FindStick();
        if (layerMask == 0)
            layerMask = engine::LayerMask::GetMask("Default", "TankEntity");

        const engine::Vector2 point = data->position;
        isTapped = engine::OnScreenStick::IsTap(m_DownPos, point,
                                                engine::Time::realtimeSinceStartup() - m_DownTime);
        const engine::OnScreenStick* stick = stick_.get();
        isAutoAim = stick != nullptr && stick->IsOnAttackZone(point);
        if (autoAimOnly && !isAutoAim)
            isTapped = false;

        // Skipped for a release that is no tap: hitTag and hitPoint then keep the values of an
        // earlier shot, so they count only while isTapped is set.
        if (isTapped) {
            const engine::Camera* camera = engine::Camera::main();
            engine::RaycastHit hit;
            if (camera != nullptr &&
                engine::Physics::Raycast(camera->ScreenPointToRay({point.x, point.y, 0.0f}), hit,
                                         kTapRayLength, layerMask)) {
                engine::Transform* under = hit.transform();
                hitTag = under != nullptr ? under->gameObject()->tag : std::string();
                const TankEntity* body =
                    under != nullptr ? under->GetComponentInParent<TankEntity>(true) : nullptr;
                // Aims at the tank's own position at barrel height, not at the spot touched, so a
                // tap on its edge does not pull the shot aside.
                if (under != nullptr && hitTag == "TankEntity") {
                    // Lead the target by ten frames of its movement.
                    hitPoint =
                        under->position() + engine::Vector3{0.0f, Tank::BARREL_Y, 0.0f} +
                        (body != nullptr ? body->estimatedMovement() : engine::Vector3::zero);
                } else {
                    hitPoint = hit.point;
                }
            } else {
                // No camera, or nothing within 100 units under the finger: there is no point to
                // aim at, so the request is withdrawn.
                isTapped = false;
            }
        }
    }
    engine::VirtualInput::SetButtonUp(kFireButton);
}

void FireButton::ShowTarget() {
    // A copy, so a later tap that changes hitPoint does not drag along a marker that is still
    // fading.
    targetPoint = hitPoint;
    engine::Transform* marker = target_.get();
    engine::Image* image = targetImage_.get();
    if (marker == nullptr || image == nullptr)
        return;
    // Ends the tweens of an earlier shot first; an old fade would go on dimming the marker, and
    // its completion would clear following_ too early.
    engine::Tween::KillTarget(image);
    engine::Tween::KillTarget(marker);
    image->color = engine::Color::white;
    following_ = true;
    // The marker follows its point for 0.15 + 0.35 = 0.5 seconds in all.
    engine::UiTween::Fade(image, 0.0f, 0.35f)
        .SetDelay(0.15f)
        .SetEase(engine::Ease::Linear)
        .OnComplete([] { following_ = false; });
    marker->SetLocalScale(kMarkerStartScale);
    engine::Tween::Scale(marker, engine::Vector3::one, 0.3f).SetEase(engine::Ease::OutCubic);
    PlaceMarker();
}

void FireButton::LateUpdate() {
    // A desktop player's Space (which presses and releases "Fire") is a release on the attack
    // zone: the shot goes to the nearest enemy in the open, or straight ahead.
    const bool spaceHeld = engine::Input::GetKey(engine::KeyCode::Space);
    // Holds only in the frame where Space goes from held to not held, so one key press makes one
    // request.
    if (spaceHeld_ && !spaceHeld) {
        isTapped = true;
        isAutoAim = true;
        hitTag.clear();
    }
    spaceHeld_ = spaceHeld;
    // Projected again each frame, since the camera may move while targetPoint stays put in the
    // world.
    if (following_)
        PlaceMarker();
}

}  // namespace zephurra
