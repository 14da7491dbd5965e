/*
 * Drives timed calls on a component by stepping an engine by hand, with the length of a frame
 * passed in. The fixture holds the engine and one component to queue calls on. Callbacks either
 * store the game time they ran at or bump a counter, and the tests compare that with the delays
 * they asked for.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace enginetest {
namespace {

using namespace engine;

class Plain : public Component {};

class Invokes : public ::testing::Test {
  protected:
    // The body runs after the engine member is built. Create depends on that, since it returns
    // null when there is no engine.
    Invokes() { owner = GameObject::Create("owner")->AddComponent<Plain>(); }
    // Steps dt until the total reaches seconds; returns the frames it took.
    void Run(float seconds, float dt = 0.1f) {
        // Adding 0.5 rounds to the nearest frame count. In float, 1.9 / 0.1 could land just under
        // 19, and plain truncation would then drop a frame.
        const int frames = static_cast<int>(seconds / dt + 0.5f);
        for (int i = 0; i < frames; ++i)
            engine.Step(dt);
    }
    Engine engine;
    Plain* owner = nullptr;
    std::vector<float> calls;
    void Record() { calls.push_back(Time::time()); }
};

TEST_F(Invokes, ACallRunsInTheFirstFrameAtOrPastItsTime) {
    owner->Invoke("ShowResult", 2.0f, [this] { Record(); });
    EXPECT_TRUE(owner->IsInvoking("ShowResult"));
    EXPECT_FALSE(owner->IsInvoking("Other"));
    Run(1.9f);
    EXPECT_TRUE(calls.empty());
    engine.Step(0.1f);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NEAR(calls[0], 2.0f, 1e-5f);
    EXPECT_FALSE(owner->IsInvoking("ShowResult"));
    EXPECT_FALSE(owner->IsInvoking());
}

TEST_F(Invokes, CancelByNameOrAll) {
    int a = 0;
    int b = 0;
    owner->Invoke("a", 0.5f, [&] { ++a; });
    owner->Invoke("a", 0.6f, [&] { ++a; });
    owner->Invoke("b", 0.5f, [&] { ++b; });
    owner->CancelInvoke("a");
    EXPECT_FALSE(owner->IsInvoking("a"));
    EXPECT_TRUE(owner->IsInvoking("b"));
    Run(1.0f);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);

    owner->Invoke("a", 0.5f, [&] { ++a; });
    owner->InvokeRepeating("b", 0.1f, 0.1f, [&] { ++b; });
    owner->CancelInvoke();
    EXPECT_FALSE(owner->IsInvoking());
    Run(1.0f);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
}

TEST_F(Invokes, RepeatingCallsKeepTheirScheduleAndCanCancelThemselves) {
    owner->InvokeRepeating("tick", 0.5f, 1.0f, [this] {
        Record();
        // Cancelling from inside the third call, at 2.5, keeps the calls due at 3.5 and 4.5 from
        // running.
        if (calls.size() == 3)
            owner->CancelInvoke("tick");
    });
    Run(5.0f);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_NEAR(calls[0], 0.5f, 1e-5f);
    EXPECT_NEAR(calls[1], 1.5f, 1e-5f);
    EXPECT_NEAR(calls[2], 2.5f, 1e-5f);

    // A long frame runs a late repeat once, and the next one stays on the old schedule.
    calls.clear();
    owner->InvokeRepeating("slow", 0.0f, 0.25f, [this] { Record(); });
    engine.Step(0.6f);  // due at 5.0, 5.25, 5.5: runs once
    EXPECT_EQ(calls.size(), 1u);
    engine.Step(0.01f);  // 5.25 is still due
    EXPECT_EQ(calls.size(), 2u);

    LogCapture capture;
    EXPECT_FALSE(owner->InvokeRepeating("bad", 0.0f, 0.0f, [] {}));
    EXPECT_TRUE(capture.Contains("rate must be above 0"));
}

TEST_F(Invokes, CallsFollowScaledTime) {
    // At half scale, 1 s of game time takes 2 s of steps: 19 frames of 0.1 reach only 0.95, and
    // the twentieth reaches 1.0.
    Time::SetTimeScale(0.5f);
    owner->Invoke("a", 1.0f, [this] { Record(); });
    Run(1.9f);
    EXPECT_TRUE(calls.empty());
    engine.Step(0.1f);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(Invokes, CallsEndWithTheirComponentButNotWithDeactivation) {
    // This counter hides the fixture's vector of the same name.
    int calls = 0;
    owner->Invoke("a", 0.5f, [&] { ++calls; });
    owner->SetEnabled(false);
    owner->gameObject()->SetActive(false);
    Run(1.0f);
    EXPECT_EQ(calls, 1);

    owner->Invoke("a", 0.5f, [&] { ++calls; });
    // The component goes at the end of the first frame, at 0.1 s, so the call due at 0.5 s has
    // lost its owner.
    Object::Destroy(owner);
    Run(1.0f);
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace enginetest
