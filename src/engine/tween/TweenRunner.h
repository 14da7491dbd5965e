#pragma once
// TweenRunner: the engine's list of running tweens, ticked once per frame in the tween phase
// (after LateUpdate). It lives as an engine extension, so every engine has its own and tweens
// end with their engine. Tweens are made through Tween (Tween.h), which adds them here.
//
// Per tick, for each tween: a tween whose target is destroyed is dropped without touching it
// or calling anything; otherwise its time advances (scaled, or unscaled when it ignores time
// scale); once past its delay it starts (OnStart, then its start value is read), writes its
// eased value, calls OnUpdate, and on reaching its duration calls OnComplete and ends.
// A tween made during a frame takes a zero step in that frame's tween phase; tweens made by a
// tween's callbacks are ticked in the same phase.

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/tween/TweenState.h"

namespace engine {

class TweenRunner {
  public:
    explicit TweenRunner(Engine& engine);
    TweenRunner(const TweenRunner&) = delete;
    TweenRunner& operator=(const TweenRunner&) = delete;

    // The runner of Engine::Current(), made on first use; nullptr when no engine exists.
    static TweenRunner* Current();

    void Add(std::shared_ptr<detail::TweenState> tween);

    // One tick; the engine's hook calls it with Time::deltaTime() and unscaledDeltaTime().
    void Update(float deltaTime, float unscaledDeltaTime);

    // Stops every tween whose target is `target` without completing them; returns how many.
    int Kill(const Object* target);
    void KillAll();
    bool IsTweening(const Object* target) const;
    // Tweens that have not finished, waiting ones included.
    std::size_t activeCount() const;

  private:
    void Tick(detail::TweenState& tween, float deltaTime, float unscaledDeltaTime);

    std::vector<std::shared_ptr<detail::TweenState>> tweens_;
    bool updating_ = false;
    // The frame hook holds this weakly, so a runner gone before its engine is never called.
    std::shared_ptr<TweenRunner*> self_;
};

}  // namespace engine
