#pragma once
// Engine: owns the clock, the objects, the scenes and the frame loop. One engine is current at a
// time (the most recently made one that still exists); Time, Screen, SceneManager, Resources
// and the object statics all act on Engine::Current(). Destroying the engine destroys every
// object (OnDisable, OnDestroy), every routine and every extension.
//
// One frame, in this order:
//   1. time: the clock is read, Time is set, frameCount goes up by one
//   2. Input hooks
//   3. functions posted to the main-thread dispatcher (from any thread)
//   4. delayed calls that are due (Invoke, InvokeRepeating), in the order they are due
//   5. Start, for every enabled component on an active object that has not started yet
//      (also those made by another Start in this phase)
//   6. Update
//   7. routines whose waits are over, in the order they were started
//   8. fixed steps: scaled dt is added to an accumulator, and for each whole fixedDeltaTime
//      in it: the Physics hooks (which report triggers and collisions), then FixedUpdate.
//      The remainder carries to the next frame.
//   9. LateUpdate
//  10. Tweens hooks
//  11. deferred destroys: objects and components marked by Destroy, and delayed destroys that
//      are due (OnDisable, OnDestroy, children before parents), then they are freed
//  12. scene load, if one was asked for (the loaded scene is replaced; see SceneManager)
//  13. Draw hooks
// A component gets no Update, FixedUpdate or LateUpdate before its Start: one made after phase 5
// (in Update, say) starts in the next frame, one made before it (by a posted function or a
// delayed call) in the same frame. Every comparison of a due time allows 1 microsecond, so
// float steps such as Step(0.1f) reach the times they add up to.

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>

#include "engine/core/Clock.h"
#include "engine/core/ManualClock.h"

namespace engine {

class MainThreadDispatcher;
struct EngineState;

enum class FramePhase { Input, Physics, Tweens, Draw };
using FrameHookId = std::uint64_t;

class Engine {
  public:
    // With no clock given, a ManualClock: frames run only through Step.
    explicit Engine(std::unique_ptr<Clock> clock = std::make_unique<ManualClock>());
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // nullptr when no engine exists.
    static Engine* Current();

    Clock& clock();
    // nullptr when the clock is not a ManualClock.
    ManualClock* manualClock();

    // Advances the manual clock by dt seconds and runs exactly one frame. Refused (logged,
    // false) with a clock that is not manual or a negative dt.
    bool Step(float dt);
    // Runs one frame at the clock's current time.
    void RunFrame();
    // Runs frames until shouldStop() answers true (checked before each frame) or Quit() was
    // called, pacing them to targetFrameRate (-1: as fast as they come). Sends
    // OnApplicationQuit when it ends through Quit().
    void Run(const std::function<bool()>& shouldStop = {});
    // Makes Run return after the current frame.
    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Frames per second Run aims for; -1 (the default) runs unpaced.
    int targetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int framesPerSecond) { targetFrameRate_ = framesPerSecond; }
    // Display refreshes per frame the renderer waits for; 0 (the default) waits for none.
    int vSyncCount() const { return vSyncCount_; }
    void SetVSyncCount(int count) { vSyncCount_ = count < 0 ? 0 : count; }

    // Plugs a subsystem into the frame (see the order above); hooks of one phase run in the
    // order they were added. Removing a hook while hooks run takes effect at once.
    FrameHookId AddFrameHook(FramePhase phase, std::function<void()> hook);
    bool RemoveFrameHook(FrameHookId id);

    // Thread-safe queue run in phase 3. Service clients keep this pointer (taken on the main
    // thread) and post their answers through it from their own threads; posts made after the
    // engine is gone are dropped.
    std::shared_ptr<MainThreadDispatcher> dispatcher() const;

    // OnApplicationPause / OnApplicationQuit to every awake component on an active object.
    void SendApplicationPause(bool paused);
    void SendApplicationQuit();

    // Engine-scoped state of a subsystem that sits above core (tweens, physics, ...): made on
    // first use (from Engine& when T can be made from it, else by default), destroyed with the
    // engine after every object, in reverse order of creation.
    template <typename T>
    T& Extension() {
        if (T* existing = FindExtension<T>())
            return *existing;
        std::shared_ptr<T> made;
        if constexpr (std::is_constructible_v<T, Engine&>) {
            made = std::make_shared<T>(*this);
        } else {
            made = std::make_shared<T>();
        }
        T& ref = *made;
        AddExtension(typeid(T), std::move(made));
        return ref;
    }
    template <typename T>
    T* FindExtension() {
        return static_cast<T*>(FindExtension(typeid(T)));
    }

    // Live objects (for diagnostics and tests).
    std::size_t objectCount() const;

    // The core's own files reach the engine's internals through this.
    EngineState& state() { return *state_; }

  private:
    void* FindExtension(std::type_index type);
    void AddExtension(std::type_index type, std::shared_ptr<void> extension);
    void Frame(Clock::Duration now);

    std::unique_ptr<EngineState> state_;
    Engine* previous_ = nullptr;
    int targetFrameRate_ = -1;
    int vSyncCount_ = 0;
    bool quitRequested_ = false;
    bool inFrame_ = false;
};

}  // namespace engine
