/*
 * Advances the tweens of one engine from a frame hook. Update walks the list in passes and Tick
 * carries a single tween through delay, start, write and completion. A tween ends by having its
 * finished flag set, whether by Tick, a kill or its handle. Finished entries are erased only when
 * no update is walking the list, because callbacks may add or kill tweens in the middle of it.
 */
#include "engine/tween/TweenRunner.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"

namespace engine {

namespace {

// Like the engine's due times, a step that lands within a microsecond of a mark reaches it,
// so Step(0.1f) ten times ends a one-second tween.
constexpr float kTimeSlack = 1e-6f;

// Passes over tweens made by callbacks within one tick; a chain that keeps making finished
// tweens (zero duration, no delay) carries on in the next frame instead of looping here.
constexpr int kMaxPasses = 16;

}  // namespace

// The runner alone owns the cell holding its address, so the weak pointer expires with it. The
// address stays right because the runner can be neither copied nor moved.
TweenRunner::TweenRunner(Engine& engine) : self_(std::make_shared<TweenRunner*>(this)) {
    engine.AddFrameHook(FramePhase::Tweens, [weak = std::weak_ptr<TweenRunner*>(self_)] {
        if (auto self = weak.lock())
            (*self)->Update(Time::deltaTime(), Time::unscaledDeltaTime());
    });
}

TweenRunner* TweenRunner::Current() {
    Engine* engine = Engine::Current();
    return engine != nullptr ? &engine->Extension<TweenRunner>() : nullptr;
}

void TweenRunner::Add(std::shared_ptr<detail::TweenState> tween) {
    if (tween != nullptr)
        tweens_.push_back(std::move(tween));
}

void TweenRunner::Update(float deltaTime, float unscaledDeltaTime) {
    // A callback that calls Update would otherwise step tweens twice and erase entries under the
    // outer loop.
    if (updating_)
        return;
    updating_ = true;
    std::size_t begin = 0;
    // Each pass covers the entries added during the one before. With three tweens of which one
    // adds another, pass 0 ticks indexes 0 to 2 and pass 1 ticks index 3. Entries left after the
    // last pass are still fresh and take their zero step next frame.
    for (int pass = 0; pass < kMaxPasses && begin < tweens_.size(); ++pass) {
        const std::size_t end = tweens_.size();
        for (std::size_t i = begin; i < end; ++i) {
            // A copy: callbacks may add tweens and so move the list.
            const std::shared_ptr<detail::TweenState> tween = tweens_[i];
            Tick(*tween, deltaTime, unscaledDeltaTime);
        }
        begin = end;
    }
    std::erase_if(tweens_, [](const auto& tween) { return tween->finished; });
    updating_ = false;
}

void TweenRunner::Tick(detail::TweenState& tween, float deltaTime, float unscaledDeltaTime) {
    if (tween.finished)
        return;
    if (tween.TargetGone()) {
        tween.finished = true;
        return;
    }
    const float step = tween.fresh ? 0.0f : (tween.ignoreTimeScale ? unscaledDeltaTime : deltaTime);
    tween.fresh = false;
    tween.elapsed += step;
    if (tween.elapsed + kTimeSlack < tween.delay)
        return;
    try {
        if (!tween.started) {
            tween.started = true;
            if (tween.onStart)
                tween.onStart();
            // OnStart may have killed the tween; then no start value is read and nothing is
            // written.
            if (tween.finished)
                return;
            if (tween.begin && !tween.begin()) {
                tween.finished = true;
                return;
            }
        }
        // With delay 0.5, duration 1 and elapsed 0.75, the active time is 0.25 and so is the
        // progress. The slack can let a tween start with a slightly negative active time, which
        // the clamp turns into 0.
        const float active = tween.elapsed - tween.delay;
        const bool done = active + kTimeSlack >= tween.duration;
        const float progress = done ? 1.0f : Mathf::Clamp01(active / tween.duration);
        if (tween.apply && !tween.apply(Easing::Evaluate(tween.ease, progress))) {
            tween.finished = true;
            return;
        }
        if (tween.onUpdate)
            tween.onUpdate();
        // A kill from OnUpdate on the last tick still prevents completion.
        if (tween.finished || !done)
            return;
        // Both flags are set before the callback, so OnComplete sees the tween as complete, and a
        // KillTarget made there does not count it.
        tween.finished = true;
        tween.completed = true;
        if (tween.onComplete)
            tween.onComplete();
    } catch (const std::exception& error) {
        // The exception ends this tween alone; the rest of the list is still ticked.
        tween.finished = true;
        Log::Errorf("Tween stopped: a callback failed: {}", error.what());
    } catch (...) {
        tween.finished = true;
        Log::Error("Tween stopped: a callback failed");
    }
}

int TweenRunner::Kill(const Object* target) {
    if (target == nullptr)
        return 0;
    int killed = 0;
    for (const auto& tween : tweens_) {
        // The life check keeps a new object at a reused address from matching tweens of the old
        // one.
        if (!tween->finished && tween->target == target && !tween->TargetGone()) {
            tween->finished = true;
            ++killed;
        }
    }
    // During an update, erasing would shift entries under the index loop, so Update does it
    // afterwards.
    if (!updating_)
        std::erase_if(tweens_, [](const auto& tween) { return tween->finished; });
    return killed;
}

void TweenRunner::KillAll() {
    for (const auto& tween : tweens_)
        tween->finished = true;
    if (!updating_)
        tweens_.clear();
}

bool TweenRunner::IsTweening(const Object* target) const {
    if (target == nullptr)
        return false;
    return std::any_of(tweens_.begin(), tweens_.end(), [target](const auto& tween) {
        return !tween->finished && tween->target == target && !tween->TargetGone();
    });
}

// Finished tweens can linger in the list until the next erase, so its size would count too many.
std::size_t TweenRunner::activeCount() const {
    return static_cast<std::size_t>(std::count_if(
        tweens_.begin(), tweens_.end(), [](const auto& tween) { return !tween->finished; }));
}

}  // namespace engine
