#pragma once
// Tween: a handle to one running animation of a value, made by the factories below and ticked
// by the current engine's TweenRunner in the frame's tween phase. Settings chain:
//
//   Tween::Value(0.0f, 1.0f, 0.35f, [image](float a) { image->SetAlpha(a); })
//       .SetTarget(image).SetDelay(0.15f).SetEase(Ease::OutCubic).OnComplete([] { ... });
//   Tween::Scale(transform, Vector3::one, 0.3f).SetEase(Ease::OutBack);
//   Tween::KillTarget(transform);   // stop everything animating it
//
// Set everything in the frame the tween is made: nothing runs before that frame's tween phase.
// A tween waits `delay` seconds, then starts: OnStart runs, then its start value is taken (the
// getter of To and the transform helpers read it then, so OnStart may put the object in its
// starting pose). Each tick writes the eased value and runs OnUpdate; the tick that reaches
// the duration writes the exact end value, runs OnUpdate and then OnComplete once. Kill ends a
// tween where it is, without OnComplete.
//
// A tween with a target (SetTarget, or the transform of the helpers) ends without touching
// anything once that object is destroyed. Made with no engine, a factory logs a warning and
// gives an empty handle, on which every call does nothing.

#include <functional>
#include <memory>

#include "engine/core/Color.h"
#include "engine/core/Object.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/tween/Easing.h"
#include "engine/tween/TweenState.h"

namespace engine {

class Tween {
  public:
    // An empty handle.
    Tween() = default;

    // From a fixed start value to `to`; onValue receives every value written.
    static Tween Value(float from, float to, float duration, std::function<void(float)> onValue);
    static Tween Value(Vector2 from, Vector2 to, float duration,
                       std::function<void(Vector2)> onValue);
    static Tween Value(Vector3 from, Vector3 to, float duration,
                       std::function<void(Vector3)> onValue);
    static Tween Value(Color from, Color to, float duration, std::function<void(Color)> onValue);

    // From the getter's value when the tween starts to `to`, written through the setter.
    static Tween To(std::function<float()> getter, std::function<void(float)> setter, float to,
                    float duration);
    static Tween To(std::function<Vector2()> getter, std::function<void(Vector2)> setter,
                    Vector2 to, float duration);
    static Tween To(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                    Vector3 to, float duration);
    static Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color to,
                    float duration);

    // A transform's world position, local position, local scale, world or local rotation,
    // from its value at the start; the transform is the target. A null transform gives an
    // empty handle.
    static Tween Move(Transform* transform, Vector3 to, float duration);
    static Tween MoveLocal(Transform* transform, Vector3 to, float duration);
    static Tween Scale(Transform* transform, Vector3 to, float duration);
    static Tween Rotate(Transform* transform, Quaternion to, float duration);
    static Tween RotateLocal(Transform* transform, Quaternion to, float duration);

    // Stops every tween of `target` (see SetTarget) without completing them; returns how many.
    static int KillTarget(const Object* target);
    // Stops every tween of the current engine.
    static void KillAll();
    static bool IsTweening(const Object* target);

    // Negative values count as 0.
    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    // Runs on unscaled time (real time), so it keeps going while the game is paused.
    Tween& SetIgnoreTimeScale(bool ignore = true);
    // The object this tween animates: kill-by-target finds it, and destroying the object ends
    // the tween. nullptr clears it (the transform of a helper still guards its own writes).
    Tween& SetTarget(const Object* target);
    Tween& OnStart(std::function<void()> callback);
    Tween& OnUpdate(std::function<void()> callback);
    Tween& OnComplete(std::function<void()> callback);

    void Kill();
    // Made and not yet completed or killed (also while waiting out its delay).
    bool IsActive() const { return state_ != nullptr && !state_->finished; }
    // Started and not yet ended.
    bool IsPlaying() const { return IsActive() && state_->started; }
    bool IsComplete() const { return state_ != nullptr && state_->completed; }
    explicit operator bool() const { return IsActive(); }

    float duration() const { return state_ != nullptr ? state_->duration : 0.0f; }
    float delay() const { return state_ != nullptr ? state_->delay : 0.0f; }
    Ease ease() const { return state_ != nullptr ? state_->ease : Easing::Default; }

    friend bool operator==(const Tween& a, const Tween& b) { return a.state_ == b.state_; }

  private:
    explicit Tween(std::shared_ptr<detail::TweenState> state) : state_(std::move(state)) {}
    // Registers a tween with the current engine's runner; empty handle without an engine.
    static Tween Start(float duration, std::function<bool()> begin,
                       std::function<bool(float)> apply);
    template <typename T>
    static Tween MakeValue(T from, T to, float duration, std::function<void(T)> onValue);
    template <typename T>
    static Tween MakeTo(std::function<T()> getter, std::function<void(T)> setter, T to,
                        float duration);
    template <typename T, typename Get, typename Set>
    static Tween MakeTransform(Transform* transform, T to, float duration, Get get, Set set);

    std::shared_ptr<detail::TweenState> state_;
};

}  // namespace engine
