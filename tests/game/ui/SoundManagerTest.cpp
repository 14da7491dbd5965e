// The sound service's players (shared and exclusive), the settings it obeys, and the pulses.
#include <gtest/gtest.h>

#include "HudFixture.h"

namespace zephurra::test {
namespace {

// Shares the HUD fixture for its managers and clock; the tests read the recorded players and plays
// back from SoundManager.
class SoundManagerTest : public HudFixture {};

TEST_F(SoundManagerTest, SharedAndExclusivePlayersAreApartAndStopReachesOnlyTheExclusive) {
    SoundManager::Play(SoundType::click);
    // The second argument asks for an exclusive player, which gets a key of its own with the
    // suffix "exclusive". isPlaying and Stop deal with that one, so the one-shot on the shared
    // player is still counted after Stop.
    SoundManager::Play(SoundType::click, true, 0.5f, true);
    const auto& sources = SoundManager::sources();
    ASSERT_EQ(sources.count("seclick"), 1u);
    ASSERT_EQ(sources.count("seclickexclusive"), 1u);
    EXPECT_EQ(sources.at("seclickexclusive").name, "AudioSource_seclickexclusive");
    EXPECT_TRUE(SoundManager::isPlaying(SoundType::click));

    SoundManager::Stop(SoundType::click);
    EXPECT_FALSE(SoundManager::isPlaying(SoundType::click));
    EXPECT_EQ(sources.at("seclick").oneShots, 1);
}

TEST_F(SoundManagerTest, ARunningExclusiveSoundKeepsPlayingButTakesTheNewVolume) {
    SoundManager::Play(SoundType::catapiller, true, 0.3f, true, 0.0f);
    // Differs from the first call in volume, loop and start time. As the sound is already running,
    // only the 0.8 is taken over; loop stays true and the time stays 0.
    SoundManager::Play(SoundType::catapiller, true, 0.8f, false, 2.0f);
    const SoundManager::AudioSource* source = SoundManager::FindAudioSource(SoundType::catapiller);
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->isPlaying);
    EXPECT_TRUE(source->loop);  // not restarted
    EXPECT_FLOAT_EQ(source->time, 0.0f);
    EXPECT_FLOAT_EQ(source->volume, 0.8f);
}

TEST_F(SoundManagerTest, ByNameCaseInsensitivelyAndUnknownOrNullNamesPlayNothing) {
    SoundManager::Play("Shot3", false, 0.5f, false);
    ASSERT_EQ(SoundManager::played().size(), 1u);
    EXPECT_EQ(SoundManager::played()[0].type, SoundType::shot3);
    // These names must give a length of 0 and create no player, so the single play and single
    // source of Shot3 remain the totals.
    for (const char* name : {"NULL", "null", "shot9", ""}) {
        EXPECT_FLOAT_EQ(SoundManager::Play(name, true, 1.0f, false), 0.0f) << name;
        SoundManager::Stop(name);
    }
    EXPECT_EQ(SoundManager::played().size(), 1u);
    EXPECT_EQ(SoundManager::sources().size(), 1u);
}

TEST_F(SoundManagerTest, EffectsOffMutesEffectsButNotMusic) {
    LocalDataManager::se(false);
    SoundManager::Play(SoundType::click);
    SoundManager::startBGM();
    EXPECT_EQ(SoundManager::PlayCount(SoundType::click), 0);
    EXPECT_TRUE(SoundManager::isPlaying(SoundType::BGM1));
}

TEST_F(SoundManagerTest, HomeMusicFadesInOnceAndReturningKeepsItPlaying) {
    SoundManager::startBGM();
    SoundManager::startHomeBGM();
    EXPECT_FALSE(SoundManager::isPlaying(SoundType::BGM1));
    const SoundManager::AudioSource* home = SoundManager::FindAudioSource(SoundType::BGM2);
    ASSERT_NE(home, nullptr);
    EXPECT_FLOAT_EQ(home->volume, 0.0f);
    // Half a second falls inside the fade, so the volume lies strictly between 0 and its target of
    // 0.15.
    Run(0.5f);
    EXPECT_GT(home->volume, 0.0f);
    EXPECT_LT(home->volume, 0.15f);

    // Back on the home view while it plays: full volume at once, the fade cancelled.
    SoundManager::startHomeBGM();
    EXPECT_FLOAT_EQ(home->volume, 0.15f);
    // Runs on to show that the cancelled fade no longer writes to the volume.
    Run(1.0f);
    EXPECT_FLOAT_EQ(home->volume, 0.15f);
    EXPECT_TRUE(home->loop);

    SoundManager::FadeOutHomeBGM();
    Run(1.3f);
    EXPECT_FALSE(SoundManager::isPlaying(SoundType::BGM2));
}

TEST_F(SoundManagerTest, PulsesFollowTheVibrationSetting) {
    Vibration::VibrateShort();
    Vibration::Vibrate();
    EXPECT_EQ(Vibration::pulses(), (std::vector<int>{50, 100}));
    // With vibration off nothing is recorded, so the list keeps its two entries, 50 for the short
    // pulse and 100 for the normal one.
    LocalDataManager::vibe(false);
    Vibration::Vibrate();
    EXPECT_EQ(Vibration::pulses().size(), 2u);
}

}  // namespace
}  // namespace zephurra::test
