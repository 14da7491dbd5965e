/*
 * Checks the state that the line and particle components keep, without drawing anything. Particle
 * time advances through engine.Step, so each test chooses the exact moments at which it looks at
 * playback and particle counts.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"

namespace engine {
namespace {

TEST(LineRenderer, KeepsItsPoints) {
    Engine engine;
    auto* line = GameObject::Create("aim")->AddComponent<LineRenderer>();
    line->SetPositions({{0, 0, 0}, {1, 2, 3}});
    EXPECT_EQ(line->positionCount(), 2);
    // Growing keeps the existing points and fills the new ones with zero.
    line->SetPositionCount(3);
    EXPECT_EQ(line->GetPosition(1), (Vector3{1, 2, 3}));
    EXPECT_EQ(line->GetPosition(2), Vector3::zero);
    EXPECT_TRUE(line->SetPosition(2, {4, 4, 4}));
    // Writing past the end is refused and does not grow the line; the last point stays as it was.
    EXPECT_FALSE(line->SetPosition(3, {9, 9, 9}));
    EXPECT_FALSE(line->SetPosition(-1, {9, 9, 9}));
    EXPECT_EQ(line->positions().back(), (Vector3{4, 4, 4}));
    // A negative count is treated as zero.
    line->SetPositionCount(-2);
    EXPECT_EQ(line->positionCount(), 0);
}

TEST(ParticleSystem, ABurstPlaysUntilItsDurationAndParticlesAreOver) {
    Engine engine;
    auto* burst = GameObject::Create("flash")->AddComponent<ParticleSystem>();
    // Playback has already begun by now, yet the values set here still decide the particle count
    // and the end time.
    burst->duration = 0.5f;
    burst->startLifetime = 0.3f;
    burst->burstCount = 12;
    // Played on enabling (at AddComponent).
    EXPECT_TRUE(burst->isPlaying());
    EXPECT_EQ(burst->particleCount(), 12);

    struct Frame {
        float dt;
        bool playing;
        int particles;
    };
    // The clock reads 0.2, 0.3, 0.4 and 0.5 after these steps. The particles are gone at 0.3,
    // their lifetime, while the system plays on until its duration at 0.5.
    const Frame frames[] = {{0.2f, true, 12}, {0.1f, true, 0}, {0.1f, true, 0}, {0.1f, false, 0}};
    for (const Frame& f : frames) {
        engine.Step(f.dt);
        EXPECT_EQ(burst->isPlaying(), f.playing) << "at " << burst->time();
        EXPECT_EQ(burst->particleCount(), f.particles) << "at " << burst->time();
    }
    burst->Play();
    EXPECT_TRUE(burst->isPlaying());
    EXPECT_FLOAT_EQ(burst->time(), 0);
}

TEST(ParticleSystem, ALoopBurstsEveryDurationUntilStopped) {
    Engine engine;
    auto* smoke = GameObject::Create("smoke")->AddComponent<ParticleSystem>();
    smoke->loop = true;
    smoke->duration = 0.2f;
    smoke->startLifetime = 0.5f;
    smoke->burstCount = 4;
    // Bursts at 0, 0.2, 0.4, ... each alive 0.5 s.
    const int expected[] = {4, 8, 12, 12, 12};
    // Each count is read before the step, at 0, 0.2, 0.4 and so on. At 0.6 the first burst has
    // expired and a fourth has joined, so the total stays at 3 * 4 = 12.
    for (int count : expected) {
        EXPECT_EQ(smoke->particleCount(), count) << "at " << smoke->time();
        engine.Step(0.2f);
    }
    EXPECT_TRUE(smoke->isPlaying());
    smoke->Stop();
    EXPECT_FALSE(smoke->isPlaying());
    // Stopping removes the living particles at once.
    EXPECT_EQ(smoke->particleCount(), 0);
}

TEST(ParticleSystem, PlaysOnEnablingOnlyWhenAskedAndStopsWhenDisabled) {
    Engine engine;
    GameObject* object = GameObject::Create("hit");
    // Deactivated before the component is added, so that playOnAwake can be cleared before the
    // first enabling.
    object->SetActive(false);
    auto* effect = object->AddComponent<ParticleSystem>();
    effect->playOnAwake = false;
    effect->Play();  // inactive: nothing to play
    EXPECT_FALSE(effect->isPlaying());
    object->SetActive(true);
    // The earlier Play on the inactive object is not remembered.
    EXPECT_FALSE(effect->isPlaying());

    // The flag is read at each enabling and not just the first, so switching the component off and
    // on starts it.
    effect->playOnAwake = true;
    effect->SetEnabled(false);
    effect->SetEnabled(true);
    EXPECT_TRUE(effect->isPlaying());
    object->SetActive(false);
    EXPECT_FALSE(effect->isPlaying());
}

}  // namespace
}  // namespace engine
