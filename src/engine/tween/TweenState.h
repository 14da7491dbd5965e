#pragma once
// The shared state behind a Tween handle and the runner's list; not for use outside the tween
// library.

#include <functional>
#include <memory>

#include "engine/core/Object.h"
#include "engine/tween/Easing.h"

namespace engine::detail {

struct TweenState {
    float duration = 0.0f;
    float delay = 0.0f;
    Ease ease = Easing::Default;
    bool ignoreTimeScale = false;

    // Time since the tween's first tick, delay included.
    float elapsed = 0.0f;
    // Not ticked yet: the first tick is a zero step, so the tween's time starts at the frame
    // it was made in rather than one frame early.
    bool fresh = true;
    bool started = false;
    bool finished = false;  // completed or killed
    bool completed = false;

    // Only compared, never dereferenced: the identity that kill-by-target matches.
    const Object* target = nullptr;
    std::shared_ptr<const ObjectLife> targetLife;

    // Reads the start value; false when the object it reads is gone.
    std::function<bool()> begin;
    // Writes the value for an eased progress; false when the object it writes is gone.
    std::function<bool(float)> apply;
    std::function<void()> onStart;
    std::function<void()> onUpdate;
    std::function<void()> onComplete;

    bool TargetGone() const { return targetLife != nullptr && !targetLife->alive; }
};

}  // namespace engine::detail
