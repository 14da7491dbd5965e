#pragma once
// Routines: C++20 coroutines driven by the frame loop, so timed steps read as straight code.
//
//   Routine Blink(Light* light) {
//       for (int i = 0; i < 3; ++i) {
//           light->Toggle();
//           co_await WaitForSeconds{0.5f};
//       }
//   }
//   RoutineHandle blinking = StartCoroutine(Blink(light));   // inside a component
//
// A routine does nothing until Component::StartCoroutine, which runs it at once up to its first
// wait. Every wait lasts at least until the routine phase of the next frame (after Update);
// from then on
//   NextFrame{}                        resumes at once,
//   WaitForSeconds{s}                  once scaled time is s past the wait's start,
//   WaitForSecondsRealtime{s}          once the clock is s past it (timeScale does not apply),
//   WaitUntil{pred} / WaitWhile{pred}  on the first frame pred() is true / false.
// `co_await Other(...)` runs another routine in place (at once, up to its first wait) and goes
// on when that one has returned.
//
// A routine ends, destroying its frame and every local in it, when it returns, when it is
// stopped, when its component is destroyed or when its object is deactivated (disabling only
// the component does not stop it). An exception escaping a routine is logged and ends it.
// Pointers a routine holds across a wait follow the Ref<T> rules (see Ref.h).

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

class Component;

namespace detail {
enum class RoutineWait { None, NextFrame, ScaledTime, RealTime, Until, While };

// One started routine, shared by every nested routine it awaits.
struct RoutineState {
    Component* owner = nullptr;
    std::coroutine_handle<> root;  // owned: destroying it destroys the nested frames too
    std::coroutine_handle<> leaf;  // the innermost suspended frame, resumed next
    RoutineWait wait = RoutineWait::None;
    std::int64_t suspendFrame = 0;
    std::int64_t deadlineNs = 0;
    std::function<bool()> predicate;
    bool running = false;
    bool finished = false;
    bool stopRequested = false;
};
}  // namespace detail

class Routine {
  public:
    struct FinalAwaiter;
    struct promise_type {
        detail::RoutineState* state = nullptr;
        std::coroutine_handle<> continuation;

        promise_type();
        ~promise_type();
        promise_type(const promise_type&) = delete;
        promise_type& operator=(const promise_type&) = delete;

        Routine get_return_object() noexcept;
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept;
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
    };
    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> self) noexcept;
        void await_resume() const noexcept {}
    };

    Routine() = default;
    Routine(Routine&& other) noexcept;
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // False for a moved-from routine or one already handed to StartCoroutine.
    bool valid() const { return static_cast<bool>(handle_); }

    // Coroutine frames alive in the process (for leak checks in tests).
    static std::size_t liveFrames();

    // Awaiting a routine runs it inside the awaiting one.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent) noexcept;
    void await_resume() const noexcept {}

    // Gives up the frame; used by StartCoroutine.
    std::coroutine_handle<promise_type> Release() noexcept;

  private:
    explicit Routine(std::coroutine_handle<promise_type> handle) : handle_(handle) {}

    std::coroutine_handle<promise_type> handle_;
};

// What StartCoroutine returns: names a started routine for StopCoroutine, and reads not
// running once it has ended for any reason.
class RoutineHandle {
  public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<detail::RoutineState> state) : state_(std::move(state)) {}

    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }
    const std::weak_ptr<detail::RoutineState>& state() const { return state_; }

  private:
    std::weak_ptr<detail::RoutineState> state_;
};

using RoutinePromise = std::coroutine_handle<Routine::promise_type>;

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(RoutinePromise self) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitForSeconds {
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(RoutinePromise self) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(RoutinePromise self) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(RoutinePromise self) noexcept;
    void await_resume() const noexcept {}
};

struct WaitWhile {
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(RoutinePromise self) noexcept;
    void await_resume() const noexcept {}
};

}  // namespace engine
