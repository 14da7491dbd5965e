/*
 * Drives the frame loop over an EngineState that holds the clock, objects, hooks and extensions.
 * Step, RunFrame and Run differ only in how they obtain the time and pace themselves; all of them
 * end in Frame, which runs the phases in a fixed order. Constructing an engine makes it current,
 * and destroying it restores the one that was current before.
 */
#include "engine/core/Engine.h"

#include <chrono>

#include "engine/core/Component.h"
#include "engine/core/EngineState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadDispatcher.h"

namespace engine {
namespace {
Engine* currentEngine = nullptr;
}  // namespace

Engine::Engine(std::unique_ptr<Clock> clock)
    : state_(std::make_unique<EngineState>(std::move(clock))), previous_(currentEngine) {
    currentEngine = this;
}

Engine::~Engine() {
    // Objects go first, while this engine is still current and its extensions exist, so their
    // OnDisable and OnDestroy can still reach both.
    state_->DestroyEverything();
    // Extensions may refer to one another; the later ones were built on the earlier ones.
    while (!state_->extensions.empty())
        state_->extensions.pop_back();
    currentEngine = previous_;
}

Engine* Engine::Current() {
    return currentEngine;
}

Clock& Engine::clock() {
    return *state_->clock;
}

ManualClock* Engine::manualClock() {
    return state_->manual;
}

bool Engine::Step(float dt) {
    if (state_->manual == nullptr) {
        Log::Error("Engine::Step needs a ManualClock; use RunFrame with a real clock");
        return false;
    }
    // Written as a negation so that NaN is refused too. A dt of 0 is allowed and runs a frame in
    // which no time passes.
    if (!(dt >= 0.0f)) {
        Log::Errorf("Engine::Step refused a negative or invalid dt ({})", dt);
        return false;
    }
    state_->manual->AdvanceSeconds(dt);
    Frame(state_->manual->Now());
    return true;
}

void Engine::RunFrame() {
    Frame(state_->clock->Now());
}

void Engine::Run(const std::function<bool()>& shouldStop) {
    // A Quit() made before Run is forgotten here; only one made while Run is looping ends it.
    quitRequested_ = false;
    while (!(shouldStop && shouldStop())) {
        const Clock::Duration frameStart = state_->clock->Now();
        Frame(frameStart);
        // Tested after the frame, so the frame that called Quit() completes all its phases. Ending
        // through shouldStop sends no quit message.
        if (quitRequested_) {
            SendApplicationQuit();
            break;
        }
        if (targetFrameRate_ > 0) {
            // The deadline counts from the start of the frame, so the work done is part of the
            // period: at 50 frames per second it is 20 ms, and a frame that took 5 ms leaves 15 to
            // wait.
            const auto period = std::chrono::duration_cast<Clock::Duration>(
                std::chrono::duration<double>(1.0 / targetFrameRate_));
            state_->clock->SleepUntil(frameStart + period);
        }
    }
}

void Engine::Frame(Clock::Duration now) {
    // Guards against a hook or component running a frame from within one, which would re-enter
    // phases still in progress.
    if (inFrame_) {
        Log::Error("a frame cannot start inside another frame; ignored");
        return;
    }
    inFrame_ = true;
    EngineState& s = *state_;
    s.BeginFrame(now.count());
    s.RunHooks(FramePhase::Input);
    s.dispatcher->RunPending();
    s.RunInvokes();
    s.RunStarts();
    s.RunUpdates();
    s.RunRoutines();
    s.RunFixedSteps();
    s.RunLateUpdates();
    s.RunHooks(FramePhase::Tweens);
    // Destroys come before the scene load and the Draw hooks, so drawing sees the objects that
    // remain after both.
    s.ProcessDestroys();
    s.ProcessSceneLoad();
    s.RunHooks(FramePhase::Draw);
    inFrame_ = false;
}

FrameHookId Engine::AddFrameHook(FramePhase phase, std::function<void()> hook) {
    const FrameHookId id = state_->nextHookId++;
    // Hooks are held by shared pointer, so an entry can outlive its removal from the list while
    // someone still holds it.
    state_->hooks.push_back(
        std::make_shared<EngineState::Hook>(EngineState::Hook{id, phase, std::move(hook), true}));
    return id;
}

bool Engine::RemoveFrameHook(FrameHookId id) {
    auto& hooks = state_->hooks;
    for (auto it = hooks.begin(); it != hooks.end(); ++it) {
        if ((*it)->id == id) {
            (*it)->alive = false;
            // Erasing invalidates the iterator, so the function must return right after it. Ids
            // are handed out once each, so there is no second match to look for.
            hooks.erase(it);
            return true;
        }
    }
    return false;
}

std::shared_ptr<MainThreadDispatcher> Engine::dispatcher() const {
    return state_->dispatcher;
}

void Engine::SendApplicationPause(bool paused) {
    auto& components = state_->components;
    // The count is taken up front, so components added by a handler do not get this message.
    // Indexing stays valid if the list grows meanwhile, and empty slots are skipped.
    const std::size_t count = components.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components[i];
        if (c != nullptr && c->awoken_ && c->gameObject()->activeInHierarchy())
            EngineState::Guarded(c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
    }
}

void Engine::SendApplicationQuit() {
    auto& components = state_->components;
    const std::size_t count = components.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components[i];
        if (c != nullptr && c->awoken_ && c->gameObject()->activeInHierarchy())
            EngineState::Guarded(c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); });
    }
}

std::size_t Engine::objectCount() const {
    std::size_t count = 0;
    for (const auto& object : state_->objects) {
        // The list can hold empty slots, so its size would overstate the number of live objects.
        if (object != nullptr)
            ++count;
    }
    return count;
}

// The pointer comes back untyped; the template in the header may cast it because entries are
// stored under the typeid of the type they were made as.
void* Engine::FindExtension(std::type_index type) {
    for (auto& [key, extension] : state_->extensions) {
        if (key == type)
            return extension.get();
    }
    return nullptr;
}

void Engine::AddExtension(std::type_index type, std::shared_ptr<void> extension) {
    // Appending keeps creation order, which the destructor relies on to tear extensions down from
    // the newest. The shared pointer to void still destroys the object as its real type.
    state_->extensions.emplace_back(type, std::move(extension));
}

}  // namespace engine
