/*
 * Builds tweens by wrapping type-specific code in two closures: begin, which reads the start
 * value, and apply, which writes the value for an eased progress. The factories feed one of three
 * templates, and these hand the closures to Start, which puts them in a TweenState and adds it to
 * the current engine's runner. The handle and the runner's list share that state, so the chained
 * setters and Kill just write fields that the runner reads on its next tick. Closures that need a
 * guard against a destroyed object return false, which ends the tween.
 */
#include "engine/tween/Tween.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Ref.h"
#include "engine/tween/TweenRunner.h"

namespace engine {

namespace {

// Unclamped, because OutBack and OutElastic pass beyond the end value.
float Blend(float a, float b, float t) {
    return Mathf::LerpUnclamped(a, b, t);
}
Vector2 Blend(Vector2 a, Vector2 b, float t) {
    return Vector2::LerpUnclamped(a, b, t);
}
Vector3 Blend(Vector3 a, Vector3 b, float t) {
    return Vector3::LerpUnclamped(a, b, t);
}
Color Blend(Color a, Color b, float t) {
    return Color::LerpUnclamped(a, b, t);
}
// Rotations turn along the arc between the two quaternions; the other overloads blend in a
// straight line. Overloading lets the templates below call Blend for whichever T they hold.
Quaternion Blend(Quaternion a, Quaternion b, float t) {
    return Quaternion::SlerpUnclamped(a, b, t);
}

}  // namespace

// Neither closure is called here: the runner calls begin once when the delay is over, then apply
// on that tick and the following ones. An empty begin is allowed and skipped.
Tween Tween::Start(float duration, std::function<bool()> begin, std::function<bool(float)> apply) {
    TweenRunner* runner = TweenRunner::Current();
    if (runner == nullptr) {
        Log::Warning("Tween made with no engine: it will not run");
        return {};
    }
    auto state = std::make_shared<detail::TweenState>();
    // A negative duration becomes 0. With no delay such a tween finishes on its first tick, with
    // progress 1.
    state->duration = Mathf::Max(0.0f, duration);
    state->begin = std::move(begin);
    state->apply = std::move(apply);
    // The runner gets its own shared_ptr before the handle takes this one, so a tween keeps
    // running when the caller drops the handle.
    runner->Add(state);
    return Tween(std::move(state));
}

template <typename T>
Tween Tween::MakeValue(T from, T to, float duration, std::function<void(T)> onValue) {
    // No begin is needed, because the start value is already known and captured here.
    return Start(duration, {}, [from, to, onValue = std::move(onValue)](float t) {
        if (onValue)
            onValue(Blend(from, to, t));
        // There is no object to check, so this tween ends by its duration, a kill, a failing
        // callback or the loss of a target set with SetTarget.
        return true;
    });
}

template <typename T>
Tween Tween::MakeTo(std::function<T()> getter, std::function<void(T)> setter, T to,
                    float duration) {
    // The start value sits in a shared cell because begin and apply are separate closures: one
    // fills it, the other reads it on later ticks. It begins as `to`, so with an empty getter the
    // tween holds the end value from its first write.
    auto from = std::make_shared<T>(to);
    return Start(
        duration,
        [from, getter = std::move(getter)] {
            if (getter)
                *from = getter();
            return true;
        },
        [from, to, setter = std::move(setter)](float t) {
            if (setter)
                setter(Blend(*from, to, t));
            return true;
        });
}

// Works like MakeTo, but both closures look the transform up again on each call and return false
// once it is gone.
template <typename T, typename Get, typename Set>
Tween Tween::MakeTransform(Transform* transform, T to, float duration, Get get, Set set) {
    if (transform == nullptr) {
        Log::Warning("Tween of a null transform ignored");
        return {};
    }
    // This reference guards the reads and writes on its own, so they stay guarded after a caller
    // changes or clears the target with SetTarget.
    const Ref<Transform> ref(transform);
    auto from = std::make_shared<T>(to);
    Tween tween = Start(
        duration,
        [ref, from, get] {
            Transform* t = ref.get();
            if (t == nullptr)
                return false;
            *from = get(*t);
            return true;
        },
        [ref, from, to, set](float progress) {
            Transform* t = ref.get();
            if (t == nullptr)
                return false;
            set(*t, Blend(*from, to, progress));
            return true;
        });
    // SetTarget returns a reference to the local handle, so the return copies it; the copy shares
    // the same state.
    return tween.SetTarget(transform);
}

Tween Tween::Value(float from, float to, float duration, std::function<void(float)> onValue) {
    return MakeValue(from, to, duration, std::move(onValue));
}
Tween Tween::Value(Vector2 from, Vector2 to, float duration, std::function<void(Vector2)> onValue) {
    return MakeValue(from, to, duration, std::move(onValue));
}
Tween Tween::Value(Vector3 from, Vector3 to, float duration, std::function<void(Vector3)> onValue) {
    return MakeValue(from, to, duration, std::move(onValue));
}
Tween Tween::Value(Color from, Color to, float duration, std::function<void(Color)> onValue) {
    return MakeValue(from, to, duration, std::move(onValue));
}

Tween Tween::To(std::function<float()> getter, std::function<void(float)> setter, float to,
                float duration) {
    return MakeTo(std::move(getter), std::move(setter), to, duration);
}
Tween Tween::To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 to,
                float duration) {
    return MakeTo(std::move(getter), std::move(setter), to, duration);
}
Tween Tween::To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 to,
                float duration) {
    return MakeTo(std::move(getter), std::move(setter), to, duration);
}
Tween Tween::To(std::function<Color()> getter, std::function<void(Color)> setter, Color to,
                float duration) {
    return MakeTo(std::move(getter), std::move(setter), to, duration);
}

// Getter and setter must use the same space, here and in the helpers below. A world value read at
// the start but written as local would make the object jump under a moved parent.
Tween Tween::Move(Transform* transform, Vector3 to, float duration) {
    return MakeTransform(
        transform, to, duration, [](const Transform& t) { return t.position(); },
        [](Transform& t, Vector3 v) { t.SetPosition(v); });
}
Tween Tween::MoveLocal(Transform* transform, Vector3 to, float duration) {
    return MakeTransform(
        transform, to, duration, [](const Transform& t) { return t.localPosition(); },
        [](Transform& t, Vector3 v) { t.SetLocalPosition(v); });
}
Tween Tween::Scale(Transform* transform, Vector3 to, float duration) {
    return MakeTransform(
        transform, to, duration, [](const Transform& t) { return t.localScale(); },
        [](Transform& t, Vector3 v) { t.SetLocalScale(v); });
}
Tween Tween::Rotate(Transform* transform, Quaternion to, float duration) {
    return MakeTransform(
        transform, to, duration, [](const Transform& t) { return t.rotation(); },
        [](Transform& t, Quaternion q) { t.SetRotation(q); });
}
Tween Tween::RotateLocal(Transform* transform, Quaternion to, float duration) {
    return MakeTransform(
        transform, to, duration, [](const Transform& t) { return t.localRotation(); },
        [](Transform& t, Quaternion q) { t.SetLocalRotation(q); });
}

// The runner matches the target by address and returns 0 for nullptr, so this does not reach
// tweens without a target.
int Tween::KillTarget(const Object* target) {
    TweenRunner* runner = TweenRunner::Current();
    return runner != nullptr ? runner->Kill(target) : 0;
}

void Tween::KillAll() {
    if (TweenRunner* runner = TweenRunner::Current())
        runner->KillAll();
}

bool Tween::IsTweening(const Object* target) {
    TweenRunner* runner = TweenRunner::Current();
    return runner != nullptr && runner->IsTweening(target);
}

// The ease is read on every tick, so changing it in mid-run jumps to the new curve at the current
// progress.
Tween& Tween::SetEase(Ease ease) {
    if (state_ != nullptr)
        state_->ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (state_ != nullptr)
        state_->delay = Mathf::Max(0.0f, seconds);
    return *this;
}

Tween& Tween::SetIgnoreTimeScale(bool ignore) {
    if (state_ != nullptr)
        state_->ignoreTimeScale = ignore;
    return *this;
}

Tween& Tween::SetTarget(const Object* target) {
    if (state_ != nullptr) {
        // The pointer and the life token must change together. The pointer is the identity that
        // kills compare; the token tells whether that object still lives, as a new object may get
        // the same address.
        state_->target = target;
        state_->targetLife = target != nullptr ? target->LifeToken() : nullptr;
    }
    return *this;
}

// There is one slot per callback, so a second call replaces the first. Setting this after the
// tween has started has no effect.
Tween& Tween::OnStart(std::function<void()> callback) {
    if (state_ != nullptr)
        state_->onStart = std::move(callback);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
    if (state_ != nullptr)
        state_->onUpdate = std::move(callback);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (state_ != nullptr)
        state_->onComplete = std::move(callback);
    return *this;
}

// Only marks the state; the runner drops it from the list at the end of an update. This makes it
// usable from the tween's own callbacks, since Tick checks the flag after OnStart and OnUpdate. A
// completed tween stays completed.
void Tween::Kill() {
    if (state_ != nullptr)
        state_->finished = true;
}

}  // namespace engine
