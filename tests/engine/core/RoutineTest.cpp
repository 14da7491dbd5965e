/*
 * Checks coroutines that components start and the engine resumes as it steps. The small routines
 * at the top write the frame number to a list at each stage, so a test can compare the exact
 * frames in which they ran. Others hold a local that counts its own destruction, which shows when
 * a routine's frame is freed. The fixture compares the number of live routine frames before and
 * after the engine's life, so each test that uses it also checks for leaks.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"

namespace enginetest {
namespace {

using namespace engine;
using Steps = std::vector<std::string>;

class Plain : public Component {};

// Counts destructions, to see a stopped routine's locals go.
struct Local {
    explicit Local(int* destroyed) : destroyed(destroyed) {}
    ~Local() { ++*destroyed; }
    int* destroyed;
};

Routine Frames(Steps* steps, int count) {
    for (int i = 0; i < count; ++i) {
        steps->push_back("frame " + std::to_string(Time::frameCount()));
        // Gives up control until the next step, so the loop makes one pass per engine frame.
        co_await NextFrame{};
    }
    steps->push_back("done " + std::to_string(Time::frameCount()));
}

Routine Seconds(Steps* steps, float seconds) {
    co_await WaitForSeconds{seconds};
    steps->push_back("after " + std::to_string(Time::frameCount()));
}

Routine RealSeconds(Steps* steps, float seconds) {
    co_await WaitForSecondsRealtime{seconds};
    steps->push_back("after " + std::to_string(Time::frameCount()));
}

Routine Until(Steps* steps, const bool* flag) {
    co_await WaitUntil{[flag] { return *flag; }};
    steps->push_back("until " + std::to_string(Time::frameCount()));
    co_await WaitWhile{[flag] { return *flag; }};
    steps->push_back("while " + std::to_string(Time::frameCount()));
}

Routine Outer(Steps* steps) {
    steps->push_back("outer start");
    // Starts the inner routine within the same frame and resumes here in the frame in which it
    // finishes, with no extra frame on either side.
    co_await Frames(steps, 2);
    steps->push_back("outer end " + std::to_string(Time::frameCount()));
}

Routine Forever(int* destroyed) {
    Local local(destroyed);
    // Never returns, so its local can only be destroyed by someone destroying the suspended frame.
    while (true)
        co_await NextFrame{};
}

Routine NestedForever(int* destroyed) {
    // This frame and the one it awaits each hold a local, so stopping the outer routine must raise
    // the counter by two.
    Local local(destroyed);
    co_await Forever(destroyed);
}

Routine Throws(Steps* steps) {
    steps->push_back("before");
    co_await NextFrame{};
    throw std::runtime_error("broken routine");
}

// Declared before the engine, so it checks once the engine and its routines are gone.
struct LeakCheck {
    LeakCheck() : liveAtStart(Routine::liveFrames()) {}
    ~LeakCheck() { EXPECT_EQ(Routine::liveFrames(), liveAtStart) << "routine frames leaked"; }
    const std::size_t liveAtStart;
};

class Routines : public ::testing::Test {
  protected:
    Routines() { owner = GameObject::Create("owner")->AddComponent<Plain>(); }
    void StepFrames(int count, float dt = 0.1f) {
        for (int i = 0; i < count; ++i)
            engine.Step(dt);
    }
    LeakCheck leakCheck;
    Engine engine;
    Plain* owner = nullptr;
    Steps steps;
};

TEST_F(Routines, RunsAtOnceToTheFirstWaitThenOnceAFrame) {
    engine.Step(0.1f);  // frame 1
    // The body runs up to its first wait inside this call, so it logs frame 1 before another step.
    // Frame 2 makes the second pass, and frame 3 finds the loop finished.
    const RoutineHandle handle = owner->StartCoroutine(Frames(&steps, 2));
    EXPECT_EQ(steps, (Steps{"frame 1"}));
    EXPECT_TRUE(handle.IsRunning());
    StepFrames(2);
    EXPECT_EQ(steps, (Steps{"frame 1", "frame 2", "done 3"}));
    EXPECT_FALSE(handle.IsRunning());
}

TEST_F(Routines, SecondsFollowScaledTimeAndRealtimeIgnoresIt) {
    struct Case {
        float timeScale;
        bool realtime;
        const char* expected;
    };
    // 1 s at 0.25 s a frame: frame 4 reaches it at full speed, frame 8 at half speed; real time
    // does not care about the scale.
    const Case cases[] = {{1.0f, false, "after 4"},
                          {0.5f, false, "after 8"},
                          {0.0f, true, "after 4"},
                          {0.5f, true, "after 4"}};
    for (const Case& c : cases) {
        // Frame numbers start again with each engine, so the expected frames do not depend on the
        // cases run before.
        Engine local;
        auto* component = GameObject::Create("c")->AddComponent<Plain>();
        Time::SetTimeScale(c.timeScale);
        Steps seen;
        component->StartCoroutine(c.realtime ? RealSeconds(&seen, 1.0f) : Seconds(&seen, 1.0f));
        // Twelve frames leave room for the slowest case, which needs eight.
        for (int i = 0; i < 12; ++i)
            local.Step(0.25f);
        EXPECT_EQ(seen, (Steps{c.expected})) << "scale " << c.timeScale << " real " << c.realtime;
    }
}

TEST_F(Routines, AZeroWaitStillWaitsForTheNextFrame) {
    owner->StartCoroutine(Seconds(&steps, 0.0f));
    EXPECT_TRUE(steps.empty());
    engine.Step(0.1f);
    EXPECT_EQ(steps, (Steps{"after 1"}));
}

TEST_F(Routines, WaitUntilAndWaitWhileCheckOncePerFrame) {
    bool flag = true;  // already true: still resumes only in the next frame
    owner->StartCoroutine(Until(&steps, &flag));
    EXPECT_TRUE(steps.empty());
    engine.Step(0.1f);
    EXPECT_EQ(steps, (Steps{"until 1"}));
    // Frames 2 and 3 pass with the flag still true, which holds WaitWhile back. Clearing it lets
    // frame 4 resume the routine.
    StepFrames(2);
    EXPECT_EQ(steps.size(), 1u);
    flag = false;
    engine.Step(0.1f);
    EXPECT_EQ(steps, (Steps{"until 1", "while 4"}));
}

TEST_F(Routines, AwaitingARoutineRunsItInPlace) {
    owner->StartCoroutine(Outer(&steps));
    // No step has been made yet, so the inner routine logs frame 0.
    EXPECT_EQ(steps, (Steps{"outer start", "frame 0"}));
    StepFrames(2);
    EXPECT_EQ(steps, (Steps{"outer start", "frame 0", "frame 1", "done 2", "outer end 2"}));
}

TEST_F(Routines, StoppingDestroysTheFrameAndItsLocals) {
    int destroyed = 0;
    const RoutineHandle one = owner->StartCoroutine(NestedForever(&destroyed));
    const RoutineHandle two = owner->StartCoroutine(Forever(&destroyed));
    StepFrames(2);
    owner->StopCoroutine(one);
    EXPECT_FALSE(one.IsRunning());
    EXPECT_TRUE(two.IsRunning());
    // The locals are gone as soon as StopCoroutine returns, without waiting for a step.
    EXPECT_EQ(destroyed, 2);  // the outer and the nested frame

    // Another component cannot stop it.
    auto* other = owner->gameObject()->AddComponent<Plain>();
    other->StopCoroutine(two);
    EXPECT_TRUE(two.IsRunning());
    owner->StopAllCoroutines();
    EXPECT_FALSE(two.IsRunning());
    EXPECT_EQ(destroyed, 3);
}

TEST_F(Routines, RoutinesEndWithTheirObjectButNotWithTheComponentsEnabledFlag) {
    int destroyed = 0;
    const RoutineHandle kept = owner->StartCoroutine(Forever(&destroyed));
    owner->SetEnabled(false);
    StepFrames(1);
    EXPECT_TRUE(kept.IsRunning());

    // Deactivating the object ends its routines at once, unlike the component's own flag, which
    // leaves them running.
    owner->gameObject()->SetActive(false);
    EXPECT_FALSE(kept.IsRunning());
    EXPECT_EQ(destroyed, 1);

    owner->gameObject()->SetActive(true);
    // Reactivation does not bring the old routine back, so a new one is needed for the destroy
    // case.
    const RoutineHandle doomed = owner->StartCoroutine(Forever(&destroyed));
    Object::Destroy(owner->gameObject());
    EXPECT_TRUE(doomed.IsRunning());  // until the frame ends
    engine.Step(0.1f);
    EXPECT_FALSE(doomed.IsRunning());
    EXPECT_EQ(destroyed, 2);
}

TEST_F(Routines, StartingOnAnInactiveObjectIsRefused) {
    int destroyed = 0;
    owner->gameObject()->SetActive(false);
    LogCapture capture;
    // Calling Forever creates a suspended frame before StartCoroutine can refuse it. The fixture's
    // leak check makes sure that this frame is freed as well.
    const RoutineHandle handle = owner->StartCoroutine(Forever(&destroyed));
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_TRUE(capture.Contains("Coroutine couldn't be started"));
    EXPECT_EQ(destroyed, 0);  // never ran, so its local was never made
}

// Stops its own routine from inside it: the routine carries on to its next wait, then ends.
class SelfStopper : public Component {
  public:
    Routine Body() {
        // This wait lets StartCoroutine return and the handle be stored before the next line uses
        // it.
        co_await NextFrame{};
        // The frame cannot be freed while it is executing, so the stop takes effect at the
        // following wait.
        StopCoroutine(handle);
        after = true;
        co_await NextFrame{};
        resumedAgain = true;
    }
    RoutineHandle handle;
    bool after = false;
    bool resumedAgain = false;
};

TEST_F(Routines, ARoutineCanStopItself) {
    auto* stopper = GameObject::Create("s")->AddComponent<SelfStopper>();
    stopper->handle = stopper->StartCoroutine(stopper->Body());
    StepFrames(3);
    EXPECT_TRUE(stopper->after);
    EXPECT_FALSE(stopper->resumedAgain);
    EXPECT_FALSE(stopper->handle.IsRunning());
}

TEST_F(Routines, AnExceptionEndsTheRoutineAndIsLogged) {
    LogCapture capture;
    const RoutineHandle handle = owner->StartCoroutine(Throws(&steps));
    // Resumes the routine into its throw. The exception must not leave Step; it ends the routine
    // and its text goes to the log.
    engine.Step(0.1f);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_TRUE(capture.Contains("broken routine"));
    // A further step shows that the engine still works after the failure.
    engine.Step(0.1f);
    EXPECT_TRUE(owner->IsAlive());
}

TEST(RoutinesEngine, DestroyingTheEngineEndsEveryRoutine) {
    const std::size_t before = Routine::liveFrames();
    int destroyed = 0;
    {
        Engine engine;
        auto* owner = GameObject::Create("owner")->AddComponent<Plain>();
        owner->StartCoroutine(NestedForever(&destroyed));
        engine.Step(0.1f);
        // Two more frames than at the start: the nested routine and the one it awaits.
        EXPECT_EQ(Routine::liveFrames(), before + 2);
        // Creates a frame whose body has not begun. It is destroyed without running, so its local
        // never exists and the final counter is 2, not 3.
        Routine neverStarted = Forever(&destroyed);
        EXPECT_EQ(Routine::liveFrames(), before + 3);
    }
    EXPECT_EQ(Routine::liveFrames(), before);
    EXPECT_EQ(destroyed, 2);
}

}  // namespace
}  // namespace enginetest
