/*
 * Implements the coroutine side of routines. A wait records its condition in the RoutineState
 * shared by a chain of nested routines and then suspends, leaving the engine to resume the
 * innermost frame. Awaiting another routine gives it the parent's state and a continuation and
 * switches straight into it; when it ends, its final awaiter switches back to the parent. The
 * outermost routine has no continuation, so its normal end marks the shared state finished.
 */
#include "engine/core/Routine.h"

#include <cmath>
#include <exception>

#include "engine/core/EngineState.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
// Counted in the promise's constructor and destructor, so it follows the lifetime of coroutine
// frames, not of Routine objects.
std::size_t liveFrameCount = 0;

// Rounds to whole nanoseconds: 0.5 gives 500000000. Zero, negative and NaN inputs give 0, so such
// a wait's deadline is the moment it began.
std::int64_t ToNs(float seconds) {
    return seconds > 0.0f ? static_cast<std::int64_t>(std::llround(seconds * 1e9)) : 0;
}

// Records what the innermost frame waits for; the engine resumes it when that is over.
void Suspend(RoutinePromise self, detail::RoutineWait wait, std::int64_t deadlineNs,
             std::function<bool()> predicate) {
    detail::RoutineState* state = self.promise().state;
    const EngineState* engine = EngineState::Current();
    if (state == nullptr)
        return;
    // Only the innermost frame is recorded; the routines awaiting it go on through their
    // continuations once it ends.
    state->leaf = self;
    state->wait = wait;
    // Kept because a wait must last until the next frame even when its deadline has already
    // passed.
    state->suspendFrame = engine != nullptr ? engine->frameCount : 0;
    state->deadlineNs = deadlineNs;
    state->predicate = std::move(predicate);
}

std::int64_t ScaledNow() {
    const EngineState* engine = EngineState::Current();
    return engine != nullptr ? engine->scaledTimeNs : 0;
}

std::int64_t RealNow() {
    const EngineState* engine = EngineState::Current();
    return engine != nullptr ? engine->RealtimeNs() : 0;
}
}  // namespace

Routine::promise_type::promise_type() {
    ++liveFrameCount;
}

Routine::promise_type::~promise_type() {
    --liveFrameCount;
}

Routine Routine::promise_type::get_return_object() noexcept {
    return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
}

Routine::FinalAwaiter Routine::promise_type::final_suspend() noexcept {
    return {};
}

// Rethrows the active exception to learn its type. Setting stopRequested makes the final awaiter,
// which runs next, leave the awaiting routine suspended.
void Routine::promise_type::unhandled_exception() noexcept {
    try {
        throw;
    } catch (const std::exception& error) {
        Log::Errorf("exception in a routine: {}", error.what());
    } catch (...) {
        Log::Error("exception in a routine: unknown exception");
    }
    if (state != nullptr)
        state->stopRequested = true;
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> self) noexcept {
    promise_type& promise = self.promise();
    detail::RoutineState* state = promise.state;
    // If A awaits B and B returns, A is resumed here. If B throws, stopRequested is set, so A is
    // not resumed and control returns to whoever resumed the chain; finished stays false, yet
    // IsRunning() is false because it tests both flags.
    if (promise.continuation && !(state != nullptr && state->stopRequested))
        return promise.continuation;
    if (state != nullptr && !promise.continuation)
        state->finished = true;
    return std::noop_coroutine();
}

Routine::Routine(Routine&& other) noexcept : handle_(other.handle_) {
    other.handle_ = nullptr;
}

Routine& Routine::operator=(Routine&& other) noexcept {
    // Without this test, self-assignment would destroy the very frame it is meant to keep.
    if (this != &other) {
        if (handle_)
            handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (handle_)
        handle_.destroy();
}

std::size_t Routine::liveFrames() {
    return liveFrameCount;
}

std::coroutine_handle<> Routine::await_suspend(
    std::coroutine_handle<promise_type> parent) noexcept {
    // The state must be passed on before the child runs, since the child's own waits record
    // themselves there.
    handle_.promise().state = parent.promise().state;
    handle_.promise().continuation = parent;
    // Returning the handle resumes the child directly, without nesting a resume() call on the
    // stack.
    return handle_;
}

// The caller takes over the duty to destroy the frame; the destructor here then does nothing.
std::coroutine_handle<Routine::promise_type> Routine::Release() noexcept {
    const auto handle = handle_;
    handle_ = nullptr;
    return handle;
}

// An expired weak pointer also reads as not running, so a handle may outlive its routine.
bool RoutineHandle::IsRunning() const {
    const auto state = state_.lock();
    return state != nullptr && !state->finished && !state->stopRequested;
}

void NextFrame::await_suspend(RoutinePromise self) const noexcept {
    Suspend(self, detail::RoutineWait::NextFrame, 0, {});
}

void WaitForSeconds::await_suspend(RoutinePromise self) const noexcept {
    // The deadline is absolute and fixed at suspension: a 0.5 s wait begun at scaled time 2 s ends
    // at 2500000000 ns.
    Suspend(self, detail::RoutineWait::ScaledTime, ScaledNow() + ToNs(seconds), {});
}

void WaitForSecondsRealtime::await_suspend(RoutinePromise self) const noexcept {
    Suspend(self, detail::RoutineWait::RealTime, RealNow() + ToNs(seconds), {});
}

void WaitUntil::await_suspend(RoutinePromise self) noexcept {
    Suspend(self, detail::RoutineWait::Until, 0, std::move(predicate));
}

void WaitWhile::await_suspend(RoutinePromise self) noexcept {
    Suspend(self, detail::RoutineWait::While, 0, std::move(predicate));
}

}  // namespace engine
