// The sound service on real players: shared and exclusive players, the settings it obeys, the
// home and battle music (fades, the battle loop window) and the pulses. Headless: no device,
// the same state. Clips are written into a temporary folder so lengths are real.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClipLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "game/common/SoundManager.h"
#include "game/common/Vibration.h"
#include "game/storage/LocalDataManager.h"
#include "platform/MemorySaveStore.h"

namespace zephurra::test {
namespace {

// A silent 16-bit mono WAV of `seconds` at 1 kHz (small files, real lengths).
void WriteWav(const std::filesystem::path& file, float seconds) {
    // One frame is one millisecond, so 0.05 s gives 50 frames.
    const auto frames = static_cast<std::uint32_t>(seconds * 1000.0f);
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size counts what follows this field: 36 bytes of headers and 2 bytes per frame, so
    // 136 for 50 frames.
    u32(36 + frames * 2);
    out.write("WAVEfmt ", 8);
    // The format chunk: 16 bytes long, PCM, one channel, 1000 frames and 2000 bytes a second, 2
    // bytes per frame, 16 bits per sample.
    u32(16);
    u16(1);
    u16(1);
    u32(1000);
    u32(2000);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(frames * 2);
    const std::vector<char> silence(frames * 2, 0);
    out.write(silence.data(), static_cast<std::streamsize>(silence.size()));
}

class SoundManagerTest : public ::testing::Test {
  protected:
    SoundManagerTest() {
        // The settings, the sound service and the pulses are static state shared by the tests, so
        // each test starts by replacing or resetting them.
        LocalDataManager::AttachStore(std::make_shared<platform::MemorySaveStore>());
        SoundManager::ResetForTests();
        Vibration::ResetForTests();
        std::filesystem::create_directories(folder_ / "sounds");
        // The lengths matter to the tests: BGM1 must run past the loop end at 95.9 s, BGM2 must be
        // short enough to wrap within a 5 s run, and click must end within 0.1 s. There is
        // deliberately no shot3 file.
        WriteWav(folder_ / "sounds" / "click.wav", 0.05f);
        WriteWav(folder_ / "sounds" / "catapiller.wav", 1.0f);
        WriteWav(folder_ / "sounds" / "BGM1.wav", 97.0f);
        WriteWav(folder_ / "sounds" / "BGM2.wav", 4.0f);
        engine::AudioClipLoader::AddFolder(folder_);
    }
    ~SoundManagerTest() override { std::filesystem::remove_all(folder_); }

    // Steps whole frames at 30 a second, rounded to the nearest: 0.2 s is 6 frames and 1.3 s is
    // 39.
    void Run(float seconds) {
        for (int frames = static_cast<int>(seconds * 30.0f + 0.5f); frames > 0; --frames)
            engine_.Step(1.0f / 30.0f);
    }

    // Named after the running test, so tests run in parallel don't write or delete each other's
    // clips.
    const std::filesystem::path folder_ =
        std::filesystem::temp_directory_path() /
        (std::string("zephurra-sound-") +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Declared before the engine, so it is built earlier and destroyed later, and also captures
    // what the engine logs while starting and shutting down.
    engine::LogCapture capture_;
    engine::Engine engine_;
};

TEST_F(SoundManagerTest, SharedAndExclusivePlayersAreApartAndStopReachesOnlyTheExclusive) {
    // A shared play returns 0; an exclusive one that starts returns the clip's length. Each kind
    // gets its own player, told apart by the "exclusive" at the end of its key.
    EXPECT_FLOAT_EQ(SoundManager::Play(SoundType::click), 0.0f);
    EXPECT_NEAR(SoundManager::Play(SoundType::click, true, 0.5f, true), 0.05f, 1e-4f);
    const auto sources = SoundManager::sources();
    ASSERT_EQ(sources.count("seclick"), 1u);
    ASSERT_EQ(sources.count("seclickexclusive"), 1u);
    EXPECT_EQ(sources.at("seclickexclusive")->gameObject()->name, "AudioSource_seclickexclusive");
    EXPECT_TRUE(SoundManager::isPlaying(SoundType::click));

    SoundManager::Stop(SoundType::click);
    EXPECT_FALSE(SoundManager::isPlaying(SoundType::click));
    // Stop has silenced the exclusive player, but the one-shot on the shared player is still
    // counted.
    EXPECT_EQ(sources.at("seclick")->oneShotCount(), 1);
    Run(0.1f);  // the one-shot plays out on its own
    EXPECT_EQ(sources.at("seclick")->oneShotCount(), 0);
}

TEST_F(SoundManagerTest, ARunningExclusiveSoundKeepsPlayingButTakesTheNewVolume) {
    SoundManager::Play(SoundType::catapiller, true, 0.3f, true, 0.0f);
    Run(0.2f);
    // The exclusive sound is already running, so this call returns 0 and changes only the volume.
    // Its loop argument, false, is ignored: the source keeps looping from where it was, about 0.2
    // s in.
    EXPECT_FLOAT_EQ(SoundManager::Play(SoundType::catapiller, true, 0.8f, false, 0.5f), 0.0f);
    const SoundManager::AudioSource* source = SoundManager::FindAudioSource(SoundType::catapiller);
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(source->loop);  // not restarted
    EXPECT_NEAR(source->time(), 0.2f, 0.02f);
    EXPECT_FLOAT_EQ(source->volume, 0.8f);
    Run(2.0f);  // looped: still playing past its 1 s length
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(SoundManagerTest, ByNameCaseInsensitivelyAndUnknownOrNullNamesPlayNothing) {
    SoundManager::Play("Shot3", false, 0.5f, false);
    ASSERT_EQ(SoundManager::played().size(), 1u);
    // "Shot3" has found shot3 in spite of the capital, and the play is recorded although the clip
    // has no file.
    EXPECT_EQ(SoundManager::played()[0].type, SoundType::shot3);
    for (const char* name : {"NULL", "null", "shot9", ""}) {
        EXPECT_FLOAT_EQ(SoundManager::Play(name, true, 1.0f, false), 0.0f) << name;
        SoundManager::Stop(name);
    }
    // The rejected names have left no trace: neither a recorded play nor a new player was added.
    EXPECT_EQ(SoundManager::played().size(), 1u);
    EXPECT_EQ(SoundManager::sources().size(), 1u);
    // A clip that was never built is reported once and plays silently.
    SoundManager::Play("shot3", false, 0.5f, false);
    // Two plays of the missing clip, but one message.
    EXPECT_EQ(capture_.Count("no clip sounds/shot3"), 1u);
}

TEST_F(SoundManagerTest, EffectsOffMutesEffectsButNotMusic) {
    LocalDataManager::se(false);
    SoundManager::Play(SoundType::click);
    SoundManager::Play(SoundType::catapiller, true, 1.0f, true);
    SoundManager::startBGM();
    SoundManager::startHomeBGM();
    EXPECT_EQ(SoundManager::PlayCount(SoundType::click), 0);
    EXPECT_FALSE(SoundManager::isPlaying(SoundType::catapiller));
    EXPECT_TRUE(SoundManager::isPlaying(SoundType::BGM2));
    // Counted rather than asked with isPlaying, because starting the home music has already
    // stopped the battle music.
    EXPECT_EQ(SoundManager::PlayCount(SoundType::BGM1), 1);
}

TEST_F(SoundManagerTest, HomeMusicFadesInOnceAndReturningKeepsItPlaying) {
    SoundManager::startBGM();
    SoundManager::startHomeBGM();
    EXPECT_FALSE(SoundManager::isPlaying(SoundType::BGM1));
    const SoundManager::AudioSource* home = SoundManager::FindAudioSource(SoundType::BGM2);
    ASSERT_NE(home, nullptr);
    // The fade starts from silence and is still below its final 0.15 after half a second, so both
    // bounds below hold only while it is under way.
    EXPECT_FLOAT_EQ(home->volume, 0.0f);
    Run(0.5f);
    EXPECT_GT(home->volume, 0.0f);
    EXPECT_LT(home->volume, 0.15f);

    // Back on the home view while it plays: full volume at once, the fade cancelled.
    SoundManager::startHomeBGM();
    EXPECT_FLOAT_EQ(home->volume, 0.15f);
    Run(5.0f);  // past the clip's 4 s: it loops
    EXPECT_FLOAT_EQ(home->volume, 0.15f);
    EXPECT_TRUE(home->isPlaying());

    SoundManager::FadeOutHomeBGM();
    // Long enough for the fade to finish; the player must then be stopped, not merely left running
    // at volume 0.
    Run(1.3f);
    EXPECT_FALSE(SoundManager::isPlaying(SoundType::BGM2));
}

TEST_F(SoundManagerTest, BattleMusicLoopsBetweenItsWindowAfterTheIntro) {
    SoundManager::startBGM();
    engine::AudioSource* music = SoundManager::FindAudioSource(SoundType::BGM1);
    ASSERT_NE(music, nullptr);
    EXPECT_FLOAT_EQ(music->volume, 0.27f);
    // The source's own loop would go back to the clip's beginning and repeat the intro, so it
    // stays off and a separate component on the same object does the jump.
    EXPECT_FALSE(music->loop);
    // Seeks to 0.1 s before the loop's end instead of stepping through a minute and a half of
    // music. The 0.2 s run then ends about 0.1 s past the loop's start, inside the 0.2 s allowed
    // below.
    music->SetTime(95.8f);
    Run(0.2f);  // crosses 95.9 s: back to 16.005 s, never reaching the clip's end
    EXPECT_TRUE(music->isPlaying());
    EXPECT_GE(music->time(), SoundManager::kBattleLoopStart);
    EXPECT_LT(music->time(), SoundManager::kBattleLoopStart + 0.2f);

    SoundManager::startBGM();  // a second start keeps one loop keeper
    EXPECT_EQ(music->gameObject()->GetComponents<engine::Component>().size(),
              3u);  // transform, player, loop keeper
    SoundManager::stopBGM();
    EXPECT_FALSE(SoundManager::isPlaying(SoundType::BGM1));
}

TEST_F(SoundManagerTest, PlayersSurviveSceneLoads) {
    // The empty scene has nothing that could start the sound again, so if it still plays after the
    // load, its player came through.
    engine::SceneManager::RegisterScene("empty", [] {});
    SoundManager::Play(SoundType::catapiller, true, 1.0f, true);
    engine::SceneManager::LoadScene("empty");
    Run(0.1f);
    EXPECT_TRUE(SoundManager::isPlaying(SoundType::catapiller));
}

TEST_F(SoundManagerTest, PulsesFollowTheVibrationSetting) {
    Vibration::VibrateShort();
    Vibration::Vibrate();
    // The durations in milliseconds, in call order: the short pulse, then the normal one. They are
    // recorded even without a device to rumble.
    EXPECT_EQ(Vibration::pulses(), (std::vector<int>{50, 100}));
    EXPECT_TRUE(capture_.Contains("Vibrate 100ms"));  // no rumble device here
    LocalDataManager::vibe(false);
    Vibration::Vibrate();
    // With the setting off the third pulse isn't even recorded.
    EXPECT_EQ(Vibration::pulses().size(), 2u);
}

}  // namespace
}  // namespace zephurra::test
