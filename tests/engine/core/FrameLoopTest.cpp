/*
 * Drives the engine frame by frame and checks what runs when: callbacks, coroutines, hooks, posted
 * functions, fixed steps and scene loads. Most tests make an Engine with its default manual clock,
 * add small components and advance time with Step, so results are exact and do not depend on the
 * machine. Components write their callbacks to a shared Log or count them, and the test compares
 * that with the expected order. A Log is declared before its Engine because destroying the engine
 * still calls back into components that hold a pointer to it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "Recorder.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/RealClock.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

namespace enginetest {
namespace {

using namespace engine;

// The part before co_await runs inside StartCoroutine; the rest runs in the next frame, after
// Update. The pointer is used again at that point, so the log has to live on until then.
Routine LogAcrossFrame(Log* log) {
    log->push_back("routine.start");
    co_await NextFrame{};
    log->push_back("routine.resume");
}

TEST(FrameLoop, OneFrameRunsEveryPhaseInOrder) {
    Log log;  // outlives the engine, whose teardown still logs
    Engine engine;
    GameObject* keeper = GameObject::Create("keeper");
    // The scene load below removes the old scene's objects; without this the keeper's own teardown
    // would show up in the log.
    Object::DontDestroyOnLoad(keeper);
    auto* recorder = keeper->AddComponent<Recorder>(&log, "r");
    GameObject::Create("victim")->AddComponent<DestroyProbe>(&log, "v");

    // The hooks are added in a different order from the frame's, so only their phase can account
    // for the order in the log.
    engine.AddFrameHook(FramePhase::Draw, [&] { log.push_back("draw"); });
    engine.AddFrameHook(FramePhase::Tweens, [&] { log.push_back("tweens"); });
    engine.AddFrameHook(FramePhase::Physics, [&] { log.push_back("physics"); });
    engine.AddFrameHook(FramePhase::Input, [&] { log.push_back("input"); });
    engine.dispatcher()->Post([&] { log.push_back("posted"); });
    recorder->Invoke("call", 0.0f, [&] { log.push_back("invoke"); });
    recorder->StartCoroutine(LogAcrossFrame(&log));
    // Destroy only marks the object: its OnDisable and OnDestroy come late in the next frame,
    // after the tweens.
    Object::Destroy(GameObject::Find("victim"));
    SceneManager::RegisterScene("next", [&] { log.push_back("scene.build"); });
    SceneManager::sceneLoaded().Add([&](Scene) { log.push_back("sceneLoaded"); });
    // Queued as well, and carried out after pending objects are destroyed but before drawing, so
    // the new scene is already drawn in that frame.
    SceneManager::LoadScene("next");

    // Awake, OnEnable and the coroutine's first part happen at once; everything else requested
    // above waits for a frame.
    EXPECT_EQ(log, (Log{"r.Awake", "r.OnEnable", "routine.start"}));
    log.clear();
    // 0.02 is the length of one fixed step, so FixedUpdate appears exactly once.
    ASSERT_TRUE(engine.Step(0.02f));
    EXPECT_EQ(log, (Log{"input", "posted", "invoke", "r.Start", "r.Update", "routine.resume",
                        "physics", "r.FixedUpdate", "r.LateUpdate", "tweens", "v.OnDisable",
                        "v.OnDestroy", "scene.build", "sceneLoaded", "draw"}));
}

TEST(FrameLoop, StartRunsOnceBeforeTheFirstUpdateAndWaitsForEnabling) {
    Log log;  // outlives the engine, whose teardown still logs
    Engine engine;
    GameObject* object = GameObject::Create("a");
    auto* disabled = object->AddComponent<Recorder>(&log, "d");
    // It is disabled before any frame has run, so it has had Awake but not Start.
    disabled->SetEnabled(false);
    object->AddComponent<Recorder>(&log, "e");
    log.clear();

    engine.Step(0.01f);
    engine.Step(0.01f);
    EXPECT_EQ(Count(log, "e.Start"), 1);
    EXPECT_EQ(Count(log, "e.Update"), 2);
    EXPECT_EQ(Count(log, "d.Start"), 0);
    EXPECT_EQ(Count(log, "d.Update"), 0);

    // Switching on, off and on again between two frames must still lead to a single Start.
    disabled->SetEnabled(true);
    disabled->SetEnabled(false);
    disabled->SetEnabled(true);
    log.clear();
    engine.Step(0.01f);
    // Both components run in the order they were added, one callback at a time: each Update comes
    // before the first LateUpdate. "e" has started before and does not start again.
    EXPECT_EQ(log, (Log{"d.Start", "d.Update", "e.Update", "d.LateUpdate", "e.LateUpdate"}));
}

// Adds a component to its own object from Update; the new one must not update this frame.
class Spawner : public Component {
  public:
    explicit Spawner(Log* log) : log_(log) {}
    void Update() override {
        // Without the flag each frame would add another Recorder.
        if (!spawned_) {
            spawned_ = true;
            gameObject()->AddComponent<Recorder>(log_, "late");
        }
    }

  private:
    Log* log_;
    bool spawned_ = false;
};

TEST(FrameLoop, ComponentsMadeDuringAFrameStartInTheNextOne) {
    Log log;  // outlives the engine, whose teardown still logs
    Engine engine;
    GameObject::Create("a")->AddComponent<Spawner>(&log);
    engine.Step(0.02f);
    // The new component wakes at once, but its Start, FixedUpdate and LateUpdate all wait for the
    // next frame, even though those phases of this frame were still to come.
    EXPECT_EQ(log, (Log{"late.Awake", "late.OnEnable"}));
    log.clear();
    engine.Step(0.02f);
    EXPECT_EQ(log, (Log{"late.Start", "late.Update", "late.FixedUpdate", "late.LateUpdate"}));
}

class FixedCounter : public Component {
  public:
    void FixedUpdate() override {
        ++steps;
        // Sampled inside the step, because Time gives other answers there than in the rest of the
        // frame.
        deltaInStep = Time::deltaTime();
        inStep = Time::inFixedTimeStep();
    }
    int steps = 0;
    float deltaInStep = 0.0f;
    bool inStep = false;
};

TEST(FrameLoop, FixedStepsAccumulateAndCarryTheRemainder) {
    Engine engine;
    auto* counter = GameObject::Create("a")->AddComponent<FixedCounter>();
    // A frame of zero length gets Start out of the way without adding anything to the fixed-step
    // remainder.
    engine.Step(0.0f);  // Start

    struct Case {
        float dt;
        int expectedTotal;
    };
    // 0.05 holds two steps and leaves 0.01, which the next 0.05 completes into three.
    const Case cases[] = {{0.05f, 2}, {0.05f, 5}, {0.01f, 5}, {0.01f, 6}, {0.019f, 6}};
    // After five steps nothing is left over: the first 0.01 is too short for a step, the second
    // completes 0.02 for the sixth, and 0.019 falls just short of a seventh.
    for (const Case& c : cases) {
        engine.Step(c.dt);
        EXPECT_EQ(counter->steps, c.expectedTotal) << "after a step of " << c.dt;
    }
    // Inside a step deltaTime is the fixed 0.02, whatever the length of the frame.
    EXPECT_FLOAT_EQ(counter->deltaInStep, 0.02f);
    EXPECT_TRUE(counter->inStep);
    EXPECT_FALSE(Time::inFixedTimeStep());
    // Fixed time counts whole steps only; the 0.019 still waiting is not in it.
    EXPECT_FLOAT_EQ(Time::fixedTime(), 6 * 0.02f);
}

TEST(FrameLoop, TimeFollowsTheManualClockAndTheTimeScale) {
    Engine engine;
    EXPECT_EQ(Time::frameCount(), 0);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
    for (int i = 0; i < 3; ++i)
        engine.Step(0.1f);
    EXPECT_EQ(Time::frameCount(), 3);
    EXPECT_NEAR(Time::time(), 0.3f, 1e-6f);
    EXPECT_NEAR(Time::deltaTime(), 0.1f, 1e-6f);

    Time::SetTimeScale(0.5f);
    // At half scale the 0.1 counts as 0.05, so time goes from 0.3 to 0.35 while the unscaled clock
    // reaches 0.4.
    engine.Step(0.1f);
    EXPECT_NEAR(Time::deltaTime(), 0.05f, 1e-6f);
    EXPECT_NEAR(Time::time(), 0.35f, 1e-6f);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 0.1f, 1e-6f);
    EXPECT_NEAR(Time::unscaledTime(), 0.4f, 1e-6f);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 0.4f, 1e-6f);

    LogCapture capture;
    // A negative scale and a zero fixed step are each refused with a log line, and the earlier
    // values stay.
    Time::SetTimeScale(-1.0f);
    Time::SetFixedDeltaTime(0.0f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
    EXPECT_EQ(capture.Lines().size(), 2u);

    Time::SetTimeScale(1.0f);
    Time::SetMaximumDeltaTime(0.25f);
    // The cap limits the scaled delta to 0.25; the unscaled one still shows the full second.
    engine.Step(1.0f);
    EXPECT_NEAR(Time::deltaTime(), 0.25f, 1e-6f);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 1.0f, 1e-6f);
}

TEST(FrameLoop, StepIsRefusedWithoutAManualClockOrWithANegativeDt) {
    LogCapture capture;
    {
        // The inner scope destroys this engine before the next is made, whose frame count then
        // starts from zero.
        Engine engine;
        EXPECT_FALSE(engine.Step(-0.1f));
        EXPECT_EQ(Time::frameCount(), 0);
    }
    Engine real(std::make_unique<RealClock>());
    EXPECT_EQ(real.manualClock(), nullptr);
    // Step needs a clock it can move by hand, which a RealClock is not. RunFrame works with
    // either, and the count of 1 after it shows that the refused Step was not a frame.
    EXPECT_FALSE(real.Step(0.1f));
    real.RunFrame();
    EXPECT_EQ(Time::frameCount(), 1);
    EXPECT_EQ(capture.Lines().size(), 2u);
}

class Quitter : public Component {
  public:
    void Update() override {
        // Tests for exactly frame 10, so the second Run, which starts after it, is not stopped
        // here.
        if (Time::frameCount() == 10)
            Engine::Current()->Quit();
    }
    void OnApplicationQuit() override { ++quits; }
    int quits = 0;
};

TEST(FrameLoop, RunPacesFramesToTheTargetRateAndStopsOnQuit) {
    Engine engine;
    engine.SetTargetFrameRate(30);
    auto* quitter = GameObject::Create("a")->AddComponent<Quitter>();
    engine.Run();
    EXPECT_EQ(Time::frameCount(), 10);
    EXPECT_EQ(quitter->quits, 1);
    // Frame 1 ran at 0, each later one a thirtieth of a second after the previous.
    EXPECT_NEAR(Time::unscaledTime(), 9.0f / 30.0f, 1e-6f);

    int frames = 0;
    engine.SetTargetFrameRate(-1);
    // The condition is asked before each frame: it sees 0, 1 and 2, then stops at 3, so three
    // frames take the count from 10 to 13. Ending this way sends no OnApplicationQuit.
    engine.Run([&] { return frames++ == 3; });
    EXPECT_EQ(Time::frameCount(), 13);
    EXPECT_EQ(quitter->quits, 1);
}

TEST(FrameLoop, FunctionsPostedFromOtherThreadsRunOnTheNextFrameInOrder) {
    // Held outside the engine's scope so that posting can be tried after the engine is gone.
    std::shared_ptr<MainThreadDispatcher> dispatcher;
    std::vector<int> seen;
    {
        Engine engine;
        dispatcher = engine.dispatcher();
        std::thread poster([&] {
            for (int i = 0; i < 100; ++i)
                dispatcher->Post([&seen, i] { seen.push_back(i); });
        });
        // Joining before Step means that all hundred functions are queued by then. They run on
        // this thread, so seen needs no lock.
        poster.join();
        EXPECT_TRUE(seen.empty());
        engine.Step(0.01f);
        ASSERT_EQ(seen.size(), 100u);
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ(seen[static_cast<std::size_t>(i)], i);

        // A function posted while the queue runs waits for the next frame.
        dispatcher->Post([&] { dispatcher->Post([&] { seen.push_back(-1); }); });
        engine.Step(0.01f);
        EXPECT_EQ(seen.size(), 100u);
        engine.Step(0.01f);
        EXPECT_EQ(seen.back(), -1);
    }
    // With the engine gone nothing would ever run the function, and Post says so by returning
    // false.
    EXPECT_FALSE(dispatcher->Post([] {}));
}

class Thrower : public Component {
  public:
    void Update() override { throw std::runtime_error("boom"); }
};

TEST(FrameLoop, AnExceptionInAHookIsLoggedAndStopsNothingElse) {
    Log log;  // outlives the engine, whose teardown still logs
    Engine engine;
    GameObject::Create("a")->AddComponent<Thrower>();
    GameObject::Create("b")->AddComponent<Recorder>(&log, "b");
    engine.AddFrameHook(FramePhase::Tweens, [] { throw std::logic_error("hook"); });
    LogCapture capture;
    engine.Step(0.01f);
    engine.Step(0.01f);
    // Two frames give two messages: a component or hook that throws is logged and called again in
    // the next frame, not removed.
    EXPECT_EQ(capture.Count("exception in Thrower.Update: boom"), 2u);
    EXPECT_EQ(capture.Count("exception in frame hook: hook"), 2u);
    EXPECT_EQ(Count(log, "b.Update"), 2);
}

TEST(FrameLoop, FrameHooksCanBeRemovedEvenFromInsideAHook) {
    Engine engine;
    int first = 0;
    int second = 0;
    // Declared before the first hook, which captures it by reference; the real id is filled in
    // once the second hook exists.
    FrameHookId secondId = 0;
    engine.AddFrameHook(FramePhase::Draw, [&] {
        ++first;
        // Runs before the second hook's turn in the same phase, so that hook is skipped even in
        // the first frame. In the second frame the id is already gone and the call does nothing.
        engine.RemoveFrameHook(secondId);
    });
    secondId = engine.AddFrameHook(FramePhase::Draw, [&] { ++second; });
    engine.Step(0.01f);
    engine.Step(0.01f);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 0);
    EXPECT_FALSE(engine.RemoveFrameHook(secondId));
}

struct Registry {
    // The engine passes itself when it creates an extension, so the type needs a constructor that
    // takes an Engine.
    explicit Registry(Engine& owner) : engine(&owner) {}
    // Writes through the pointer without a check, so the test has to set destroyed before the
    // engine goes away.
    ~Registry() { *destroyed = true; }
    Engine* engine;
    int uses = 0;
    bool* destroyed = nullptr;
};

// Reaches the extension while the engine is being torn down.
class ExtensionUser : public Component {
  public:
    explicit ExtensionUser(bool* sawIt) : sawIt_(sawIt) {}
    // Uses FindExtension, which does not create anything, so a non-null result proves that the
    // extension was still alive.
    void OnDestroy() override { *sawIt_ = Engine::Current()->FindExtension<Registry>() != nullptr; }

  private:
    bool* sawIt_;
};

TEST(FrameLoop, ExtensionsAreMadeOnceAndOutliveEveryObject) {
    bool destroyed = false;
    bool sawExtension = false;
    {
        Engine engine;
        EXPECT_EQ(engine.FindExtension<Registry>(), nullptr);
        // The first request creates the extension, where FindExtension just returned null; later
        // requests give the same object.
        Registry& registry = engine.Extension<Registry>();
        registry.destroyed = &destroyed;
        EXPECT_EQ(registry.engine, &engine);
        EXPECT_EQ(&engine.Extension<Registry>(), &registry);
        GameObject::Create("a")->AddComponent<ExtensionUser>(&sawExtension);
    }
    // Teardown destroys the objects first and the extensions after them, so OnDestroy can still
    // use an extension.
    EXPECT_TRUE(sawExtension);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(Engine::Current(), nullptr);
}

}  // namespace
}  // namespace enginetest
