/*
 * Steps a real engine frame by frame and checks the values, callback order and handle state that
 * tweens produce. A tween made between frames sits idle until the next Step, which starts it at
 * time zero; each later Step moves it on by that frame's delta. A tween of one second at 0.5 per
 * frame therefore needs three steps to finish, and the frame counts and expected values below rest
 * on that. The callbacks write into locals of the test body, which the checks then read. The final
 * test runs with no engine at all.
 */
#include "engine/tween/Tween.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenRunner.h"

using engine::Color;
using engine::Ease;
using engine::GameObject;
using engine::Object;
using engine::Quaternion;
using engine::Transform;
using engine::Tween;
using engine::Vector3;

namespace {

// Absorbs float rounding in interpolated values. Where a tween must land on its end without error,
// the tests use EXPECT_EQ instead.
constexpr float kNear = 1e-4f;

// Checks each component by itself, so a failure shows which axis is off and by how much.
void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, kNear);
    EXPECT_NEAR(actual.y, expected.y, kNear);
    EXPECT_NEAR(actual.z, expected.z, kNear);
}

// A tween made between frames takes its zero step in the next frame's tween phase, so its
// clock starts with that frame.
class TweenTest : public testing::Test {
  protected:
    // GoogleTest builds a new fixture for each test, so each starts with its own engine. It has to
    // exist before a tween is made: without one the factories return an inert handle, as the last
    // test shows.
    engine::Engine engine;
};

// A tween counts as active from its creation but as playing only once a frame has started it, so
// the two flags differ before the first Step.
TEST_F(TweenTest, ValueRunsOverItsDurationAndEndsExactly) {
    std::vector<float> values;
    Tween tween = Tween::Value(0.0f, 10.0f, 1.0f, [&](float v) { values.push_back(v); });
    EXPECT_TRUE(tween.IsActive());
    EXPECT_FALSE(tween.IsPlaying());
    EXPECT_TRUE(values.empty());  // nothing before the tween phase

    // Frame 1 is the zero step and frames 2 to 5 reach 0.25, 0.5, 0.75 and 1 s. The sixth frame
    // must add no value, because the tween has already finished, hence five values from six
    // frames.
    for (int frame = 0; frame < 6; ++frame)
        engine.Step(0.25f);
    ASSERT_EQ(values.size(), 5u);
    const float expected[] = {0.0f, 2.5f, 5.0f, 7.5f, 10.0f};
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR(values[i], expected[i], kNear) << "frame " << i + 1;
    // Exact on purpose: the last write is the end value itself, not an interpolation that comes
    // close to it.
    EXPECT_EQ(values.back(), 10.0f);
    EXPECT_TRUE(tween.IsComplete());
    EXPECT_FALSE(tween.IsActive());
    EXPECT_EQ(engine::TweenRunner::Current()->activeCount(), 0u);
}

TEST_F(TweenTest, EasedValuesOvershootThroughTheEngine) {
    std::vector<Vector3> back;
    std::vector<Color> colors;
    // The returned handles are dropped here and the tweens still run, so a handle does not keep
    // its tween alive.
    Tween::Value(Vector3::zero, {100, 0, 0}, 1.0f, [&](Vector3 v) {
        back.push_back(v);
    }).SetEase(Ease::OutBack);
    Tween::Value(Color::black, Color::white, 1.0f, [&](Color c) {
        colors.push_back(c);
    }).SetEase(Ease::InCubic);
    // The three frames evaluate the curves at 0, 0.5 and 1, which makes index 1 the half-way
    // sample.
    for (int frame = 0; frame < 3; ++frame)
        engine.Step(0.5f);
    ASSERT_EQ(back.size(), 3u);
    ASSERT_EQ(colors.size(), 3u);
    // OutBack at 0.5 is 1.0876975: the value passes its end and comes back.
    EXPECT_NEAR(back[1].x, 108.76975f, 1e-3);
    EXPECT_EQ(back[2].x, 100.0f);
    // InCubic at 0.5 is 0.125, on every channel but alpha (1 to 1).
    EXPECT_NEAR(colors[1].r, 0.125f, kNear);
    EXPECT_NEAR(colors[1].a, 1.0f, kNear);
}

// Start and value events share one list, so their order is checked along with their number. The
// delay holds back OnStart as well as the setter.
TEST_F(TweenTest, DelayHoldsStartAndValues) {
    std::vector<std::string> events;
    Tween::Value(0.0f, 10.0f, 1.0f, [&](float v) { events.push_back(std::to_string(v)); })
        .SetDelay(0.5f)
        .OnStart([&] { events.push_back("start"); });
    engine.Step(0.25f);  // zero step: waiting
    engine.Step(0.25f);  // 0.25 of 0.5 waited
    EXPECT_TRUE(events.empty());
    // The zero step adds no waiting time, so after this third step 0.25 + 0.25 = 0.5 s has passed.
    // That uses up the delay exactly and the first value is 0.
    engine.Step(0.25f);  // delay over: start at 0
    engine.Step(0.25f);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0], "start");
    EXPECT_EQ(events[1], std::to_string(0.0f));
    EXPECT_EQ(events[2], std::to_string(2.5f));
}

// Each frame calls the setter before OnUpdate, which is why the update strings already hold that
// frame's value. On the last frame OnUpdate still runs, and OnComplete follows it. The three
// frames after that must add nothing.
TEST_F(TweenTest, StartOnceUpdateEachFrameCompleteOnce) {
    std::vector<std::string> events;
    // Outside the tween's range of 0 to 10, so an OnUpdate that ran ahead of the first write would
    // show up as -1.
    float value = -1;
    Tween tween = Tween::Value(0.0f, 10.0f, 1.0f, [&](float v) { value = v; })
                      .OnStart([&] { events.push_back("start"); })
                      .OnUpdate([&] { events.push_back("update " + std::to_string(value)); })
                      .OnComplete([&] { events.push_back("complete"); });
    for (int frame = 0; frame < 6; ++frame)
        engine.Step(0.5f);
    const std::vector<std::string> expected = {"start", "update " + std::to_string(0.0f),
                                               "update " + std::to_string(5.0f),
                                               "update " + std::to_string(10.0f), "complete"};
    EXPECT_EQ(events, expected);
    EXPECT_TRUE(tween.IsComplete());
}

// Move and Scale are given only an end value. The start is read when the delay is over, so changes
// made to the transform while the tween waits are taken into account.
TEST_F(TweenTest, StartValueIsTakenWhenTheTweenStarts) {
    GameObject* object = GameObject::Create("box");
    Transform* transform = object->transform();
    Tween::Move(transform, {10, 0, 0}, 1.0f).SetDelay(0.5f);
    engine.Step(0.25f);
    transform->SetPosition({2, 0, 0});  // moved while the tween waits
    engine.Step(0.25f);
    engine.Step(0.25f);  // starts from (2, 0, 0)
    ExpectNear(transform->position(), {2, 0, 0});
    // Half of the one second has run: 2 + (10 - 2) * 0.5 = 6. A start taken at creation, from the
    // origin, would give 5.
    engine.Step(0.5f);
    ExpectNear(transform->position(), {6, 0, 0});

    // OnStart runs before the start value is read, so it can set the starting pose.
    GameObject* popped = GameObject::Create("pop");
    Tween::Scale(popped->transform(), Vector3::one, 1.0f).OnStart([popped] {
        popped->transform()->SetLocalScale({0.5f, 0.5f, 0.5f});
    });
    // The first step runs OnStart and takes 0.5 as the start; the second goes half-way to 1, which
    // gives 0.75.
    engine.Step(0.5f);
    engine.Step(0.5f);
    ExpectNear(popped->transform()->localScale(), {0.75f, 0.75f, 0.75f});
}

// Four tweens run at once, two of them on the child. Each must write only its own property, and
// the local ones must stay relative to a parent that is itself moving.
TEST_F(TweenTest, TransformHelpersWriteTheirOwnValue) {
    GameObject* parent = GameObject::Create("parent");
    parent->transform()->SetPosition({0, 0, 100});
    GameObject* child = GameObject::Create("child", parent->transform());
    GameObject* spinner = GameObject::Create("spinner");

    Tween::MoveLocal(child->transform(), {0, 10, 0}, 1.0f).SetEase(Ease::InOutCubic);
    Tween::Rotate(spinner->transform(), Quaternion::Euler(0, 90, 0), 1.0f);
    Tween::RotateLocal(child->transform(), Quaternion::Euler(90, 0, 0), 1.0f);
    Tween::Move(parent->transform(), {0, 0, 0}, 1.0f);
    engine.Step(0.5f);
    engine.Step(0.5f);
    // Half-way: InOutCubic gives 0.5 at the middle.
    ExpectNear(child->transform()->localPosition(), {0, 5, 0});
    ExpectNear(parent->transform()->position(), {0, 0, 50});
    // The parent's (0, 0, 50) plus the child's local (0, 5, 0); the parent has no rotation or
    // scale to change the sum.
    ExpectNear(child->transform()->position(), {0, 5, 50});
    // Half of a 90 degree turn about y is 45 degrees, so forward becomes (sin 45, 0, cos 45).
    ExpectNear(spinner->transform()->forward(), {0.70710678f, 0, 0.70710678f});
    // The 45 degree turn about x tips forward downwards, hence the negative y.
    ExpectNear(child->transform()->localRotation() * Vector3::forward,
               {0, -0.70710678f, 0.70710678f});
    engine.Step(0.5f);
    ExpectNear(spinner->transform()->rotation().eulerAngles(), {0, 90, 0});
    ExpectNear(parent->transform()->position(), Vector3::zero);
}

// The transform helpers use the transform as target, while the fade is given the game object, so
// killing by one leaves the other running. A killed tween stops where it is and does not run
// OnComplete.
TEST_F(TweenTest, KillByTargetAndByHandle) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    int aCompletes = 0;
    int bCompletes = 0;
    Tween::Move(a->transform(), {10, 0, 0}, 1.0f).OnComplete([&] { ++aCompletes; });
    Tween::Scale(a->transform(), {2, 2, 2}, 1.0f).OnComplete([&] { ++aCompletes; });
    float alpha = 1;
    Tween fade = Tween::Value(1.0f, 0.0f, 1.0f, [&](float v) { alpha = v; }).SetTarget(a);
    Tween::Move(b->transform(), {10, 0, 0}, 1.0f).OnComplete([&] { ++bCompletes; });
    engine.Step(0.5f);
    engine.Step(0.5f);

    EXPECT_TRUE(Tween::IsTweening(a->transform()));
    // Exactly the tweens whose target is the transform; the object's own tween is another.
    EXPECT_EQ(Tween::KillTarget(a->transform()), 2);
    EXPECT_FALSE(Tween::IsTweening(a->transform()));
    EXPECT_TRUE(Tween::IsTweening(a));
    fade.Kill();
    EXPECT_FALSE(fade.IsActive());
    EXPECT_FALSE(Tween::IsTweening(a));
    // A null target matches no tween, so nothing is killed.
    EXPECT_EQ(Tween::KillTarget(nullptr), 0);

    const Vector3 stoppedAt = a->transform()->position();
    // Enough frames for the killed tweens to have reached their ends if they were still running.
    // The tween on b finishes in this time, which shows the kill did not touch it.
    for (int frame = 0; frame < 3; ++frame)
        engine.Step(0.5f);
    ExpectNear(a->transform()->position(), stoppedAt);
    // The kill came after the zero step and one half-second step, so the move stays at 5 of 10 and
    // the fade at 0.5.
    ExpectNear(a->transform()->position(), {5, 0, 0});
    EXPECT_NEAR(alpha, 0.5f, kNear);
    EXPECT_EQ(aCompletes, 0);
    ExpectNear(b->transform()->position(), {10, 0, 0});
    EXPECT_EQ(bCompletes, 1);

    // An empty setter is accepted; the tween is there only to give KillAll something to remove.
    Tween::Value(0.0f, 1.0f, 1.0f, {});
    Tween::KillAll();
    EXPECT_EQ(engine::TweenRunner::Current()->activeCount(), 0u);
}

// A tween whose target is destroyed ends without completing. The move has its target from the
// helper, while the fade gets one only through SetTarget.
TEST_F(TweenTest, DestroyedTargetEndsWithoutBeingTouched) {
    GameObject* doomed = GameObject::Create("doomed");
    int writes = 0;
    int completes = 0;
    Tween move =
        Tween::Move(doomed->transform(), {10, 0, 0}, 1.0f).OnComplete([&] { ++completes; });
    // The setter would touch the object; the target keeps it from running once it is gone.
    Tween fade = Tween::Value(1.0f, 0.0f, 1.0f,
                              [&, doomed](float v) {
                                  ++writes;
                                  doomed->transform()->SetLocalScale({v, v, v});
                              })
                     .SetTarget(doomed)
                     .OnUpdate([&] { ++writes; })
                     .OnComplete([&] { ++completes; });
    engine.Step(0.25f);
    engine.Step(0.25f);
    const int writesBefore = writes;
    EXPECT_GT(writesBefore, 0);

    Object::Destroy(doomed);
    engine.Step(0.25f);  // still alive in this frame's tween phase; gone at its end
    // Counted after the frame that removes the object, since that frame may still write. From here
    // on the count must not change.
    const int writesAtDestroy = writes;
    // Half a second was left at most, so six more frames of 0.25 would have completed both tweens
    // had they still been running.
    for (int frame = 0; frame < 6; ++frame)
        engine.Step(0.25f);
    EXPECT_EQ(writes, writesAtDestroy);
    EXPECT_EQ(completes, 0);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(fade.IsActive());
    EXPECT_FALSE(move.IsComplete());
    EXPECT_EQ(engine::TweenRunner::Current()->activeCount(), 0u);
}

// The same tween runs on scaled and on real time. At scale 0 only the real one moves; at scale 2 a
// step of 0.25 adds 0.5 to the scaled one and 0.25 to the real one.
TEST_F(TweenTest, IgnoreTimeScaleRunsWhilePaused) {
    float scaled = 0;
    float real = 0;
    Tween::Value(0.0f, 1.0f, 1.0f, [&](float v) { scaled = v; });
    Tween::Value(0.0f, 1.0f, 1.0f, [&](float v) { real = v; }).SetIgnoreTimeScale();
    engine::Time::SetTimeScale(0.0f);
    engine.Step(0.5f);
    engine.Step(0.5f);
    EXPECT_EQ(scaled, 0.0f);
    EXPECT_NEAR(real, 0.5f, kNear);
    engine::Time::SetTimeScale(2.0f);
    engine.Step(0.25f);
    EXPECT_NEAR(scaled, 0.5f, kNear);
    EXPECT_NEAR(real, 0.75f, kNear);
}

TEST_F(TweenTest, ChainFromOnCompleteLosesNoFrame) {
    // Up over 1 s, then down over 1 s, like a twitch that restarts itself.
    std::vector<float> values;
    // OnComplete creates the next tween while the runner is still in its tween phase, so new
    // tweens must be accepted during the update.
    Tween::Value(0.0f, 20.0f, 1.0f, [&](float v) { values.push_back(v); }).OnComplete([&] {
        Tween::Value(20.0f, 0.0f, 1.0f, [&](float v) { values.push_back(v); });
    });
    for (int frame = 0; frame < 6; ++frame)
        engine.Step(0.5f);
    // The two 20s in a row are the end of the first tween and the zero step of the second. Both
    // runs fit into the six frames.
    const std::vector<float> expected = {0, 10, 20, 20, 10, 0};
    ASSERT_EQ(values.size(), expected.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR(values[i], expected[i], kNear) << i;
}

// The exception must not leave Step. It is logged, the tween that threw is ended, and the other
// one still gets its value in both frames.
TEST_F(TweenTest, FailingCallbackStopsOnlyItsTween) {
    engine::LogCapture log;
    int healthy = 0;
    Tween broken =
        Tween::Value(0.0f, 1.0f, 1.0f, {}).OnUpdate([] { throw std::runtime_error("boom"); });
    Tween::Value(0.0f, 1.0f, 1.0f, [&](float) { ++healthy; });
    engine.Step(0.5f);
    engine.Step(0.5f);
    EXPECT_FALSE(broken.IsActive());
    EXPECT_EQ(healthy, 2);
    EXPECT_TRUE(log.Contains("boom"));
}

// A plain TEST, because the fixture would create an engine. The setters can still be chained on
// the inert handle and Kill does nothing, so callers need no check of their own; the log tells
// them why nothing runs.
TEST(TweenWithoutEngine, GivesAnInertHandle) {
    engine::LogCapture log;
    int calls = 0;
    Tween tween = Tween::Value(0.0f, 1.0f, 1.0f, [&](float) { ++calls; })
                      .SetDelay(1.0f)
                      .SetEase(Ease::OutBack)
                      .OnComplete([&] { ++calls; });
    EXPECT_FALSE(tween.IsActive());
    EXPECT_FALSE(tween);
    tween.Kill();
    EXPECT_EQ(Tween::KillTarget(nullptr), 0);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(log.Contains("no engine"));
    EXPECT_EQ(engine::TweenRunner::Current(), nullptr);
}

}  // namespace
