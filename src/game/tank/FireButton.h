#pragma once
// FireButton: the fire control of the battle screen, a canvas element that takes the pointer.
// A press holds the virtual button "Fire"; the release lets it go and decides whether it was a
// shot request: a tap (short and still) on the battlefield aims where the ray from the main
// camera through the release point lands, a release on the stick's attack zone asks for
// auto-aim. The local player tank reads the result in the frame after the release through the
// class-wide state below.
//
// Its child "target" is the marker shown at the point shot at.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/ui/PointerHandler.h"

namespace engine {
class Image;
class OnScreenStick;
class Transform;
}  // namespace engine

namespace zephurra {

class FireButton : public engine::Component, public engine::PointerHandler {
  public:
    // The last release was a valid shot request.
    static inline bool isTapped = false;
    // World point to shoot at.
    static inline engine::Vector3 hitPoint;
    // World point the target marker is shown at.
    static inline engine::Vector3 targetPoint;
    // Tag of the object under the tap.
    static inline std::string hitTag;
    // The last release was on the attack zone.
    static inline bool isAutoAim = false;

    static constexpr float kTapRayLength = 100.0f;

    // Only auto-aim releases shoot (the tutorial's first lesson).
    void AutoAimOnly(bool b) { autoAimOnly = b; }
    bool autoAimOnly = false;

    // Shows the target marker at hitPoint.
    static void ShowTarget();
    // Whether the marker follows its world point (while it fades).
    static bool markerFollowing() { return following_; }
    static engine::Transform* marker() { return target_.get(); }
    static engine::Image* markerImage() { return targetImage_.get(); }

    unsigned HandledPointerEvents() const override;
    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

  private:
    void Release(const engine::PointerEventData* data);

    bool spaceHeld_ = false;
    engine::Vector2 m_DownPos;
    float m_DownTime = 0.0f;
    int layerMask = 0;
    engine::Ref<engine::OnScreenStick> stick_;

    static inline engine::Ref<engine::Transform> target_;
    static inline engine::Ref<engine::Image> targetImage_;
    static inline bool following_ = false;
};

}  // namespace zephurra
