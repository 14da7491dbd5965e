// The game's sounds as a player hears them: SoundManager on the generated clips of the build,
// through a real audio device (SDL's "disk" driver, which writes what is mixed to a file that
// is read back). The battle music that the start of a match begins, held in its loop window;
// its stop at the match's end; a shot at the volume of its distance, and no shot when the
// effects are switched off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "DiskAudioOutput.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/common/GeneratedAssets.h"
#include "game/common/SoundManager.h"
#include "game/storage/LocalDataManager.h"
#include "platform/MemorySaveStore.h"

namespace zephurra::test {
namespace {

using engine::test::DiskAudioOutput;

constexpr float kSilent = 0.001f;
constexpr float kSlack = 0.03f;

class SoundOutputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        LocalDataManager::AttachStore(std::make_shared<platform::MemorySaveStore>());
        SoundManager::ResetForTests();
        ASSERT_TRUE(GeneratedAssets::Mount(GeneratedAssets::Directory()));
        if (!output_.Open(::testing::UnitTest::GetInstance()->current_test_info()->name()))
            GTEST_SKIP() << output_.why();
    }
    void TearDown() override { SoundManager::ResetForTests(); }

    void Run(float seconds) { output_.Run(engine_, seconds); }
    std::int64_t At(std::int64_t frame, float seconds) const { return output_.At(frame, seconds); }
    std::vector<float> Heard() {
        std::vector<float> heard = output_.Close();
        EXPECT_FALSE(heard.empty()) << "the file does not hold what the mixer mixed";
        return heard;
    }

    engine::LogCapture capture_;
    engine::Engine engine_;
    DiskAudioOutput output_;
};

// The clip at the device's rate (linear between its samples), to compare with the output.
std::vector<float> AtRate(const engine::AudioClip& clip, int rate) {
    const std::vector<std::int16_t>& samples = clip.samples();
    const int channels = clip.channels();
    const auto frames = static_cast<std::size_t>(clip.length() * rate);
    std::vector<float> out(frames);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const double at = static_cast<double>(frame) * clip.frequency() / rate;
        const auto before = static_cast<std::size_t>(at);
        const std::size_t after = std::min<std::size_t>(before + 1, clip.frames() - 1);
        const double t = at - static_cast<double>(before);
        double sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += (1 - t) * samples[before * channels + c] + t * samples[after * channels + c];
        out[frame] = static_cast<float>(sum / channels / 32768.0);
    }
    return out;
}

// Where in `source`, between frames from and to, the `length` frames of `heard` from `at` are
// found: the offset of the best normalised correlation, and that correlation.
std::pair<std::int64_t, double> Locate(const std::vector<float>& heard, std::int64_t at,
                                       std::int64_t length, const std::vector<float>& source,
                                       std::int64_t from, std::int64_t to) {
    std::pair<std::int64_t, double> best{-1, -1.0};
    double heardEnergy = 0;
    for (std::int64_t i = 0; i < length; ++i)
        heardEnergy += static_cast<double>(heard[at + i]) * heard[at + i];
    for (std::int64_t offset = from; offset + length <= to; ++offset) {
        double dot = 0;
        double energy = 0;
        for (std::int64_t i = 0; i < length; ++i) {
            dot += static_cast<double>(heard[at + i]) * source[offset + i];
            energy += static_cast<double>(source[offset + i]) * source[offset + i];
        }
        const double correlation = dot / std::sqrt(heardEnergy * energy + 1e-12);
        if (correlation > best.second)
            best = {offset, correlation};
    }
    return best;
}

TEST_F(SoundOutputTest, TheBattleMusicSoundsFromItsStartAndStaysInItsLoopWindowUntilStopped) {
    SoundManager::PrepareClips();  // as the game does once its home screen is up
    Run(1.0f);
    SoundManager::startBGM();  // what the start of a match plays
    // Read after the start: on a busy machine the music's copy may still have been in the
    // making (the engine's tests time that); what is checked here is what sounds from then on.
    const std::int64_t start = output_.Mixed();
    Run(0.5f);
    engine::AudioSource* music = SoundManager::FindAudioSource(SoundType::BGM1);
    ASSERT_NE(music, nullptr);
    ASSERT_NE(music->clip, nullptr) << "the battle music was not found among the generated sounds";
    // Shortly before the loop's end; the music must come back to the loop's start and go on.
    music->SetTime(95.6f);
    const std::int64_t seek = output_.Mixed();
    Run(0.8f);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_GT(music->time(), SoundManager::kBattleLoopStart);
    EXPECT_LT(music->time(), SoundManager::kBattleLoopStart + 1.0f);
    const std::int64_t stop = output_.Mixed();
    SoundManager::stopBGM();  // the match is over
    Run(0.3f);
    const std::vector<float> copy = AtRate(*music->clip, output_.Rate());
    const std::vector<float> out = Heard();
    ASSERT_GT(std::ssize(out), At(stop, 0.25f));

    EXPECT_GT(output_.Quietest(out, At(start, kSlack), At(stop, -kSlack)), 0.005f);
    // What sounds from the start is the music's beginning, at the music's volume.
    const auto [intro, introMatch] =
        Locate(out, At(start, 0.1f), output_.Rate() / 10, copy, 0, At(0, 0.3f));
    EXPECT_GT(introMatch, 0.9);
    EXPECT_NEAR(static_cast<double>(intro) / output_.Rate(), 0.1, kSlack);
    // 0.3 s after the seek the loop's end is passed: 0.5 s after it, the music is 0.2 s past
    // the loop's start, and not past its end.
    const std::int64_t window = output_.Rate() / 10;
    const auto [looped, loopedMatch] =
        Locate(out, At(seek, 0.5f), window, copy, At(0, SoundManager::kBattleLoopStart - 0.2f),
               At(0, SoundManager::kBattleLoopStart + 0.6f));
    EXPECT_GT(loopedMatch, 0.9);
    EXPECT_NEAR(static_cast<double>(looped) / output_.Rate(), SoundManager::kBattleLoopStart + 0.2,
                0.05);
    EXPECT_LT(DiskAudioOutput::Level(out, At(stop, kSlack), At(stop, 0.25f)), kSilent);
}

TEST_F(SoundOutputTest, AShotSoundsAtTheVolumeOfItsDistanceAndNotWhenEffectsAreOff) {
    SoundManager::Play("shot0", false, 1.0f, false);  // as a tank's shot plays it
    const std::int64_t near = output_.Mixed();
    Run(0.6f);
    SoundManager::Play("shot0", false, 0.25f, false);
    const std::int64_t far = output_.Mixed();
    Run(0.6f);
    LocalDataManager::se(false);
    SoundManager::Play("shot0", false, 1.0f, false);
    const std::int64_t off = output_.Mixed();
    Run(0.6f);
    const float length = SoundManager::LoadAudioClip("shot0")->length();
    const std::vector<float> out = Heard();
    ASSERT_GT(std::ssize(out), At(off, 0.5f));

    // Over windows that hold the whole shot, wherever in its first mixer buffer it began.
    const float loud = DiskAudioOutput::Level(out, At(near, -kSlack), At(near, 0.55f));
    EXPECT_GT(loud, 0.05f);
    EXPECT_NEAR(DiskAudioOutput::Level(out, At(far, -kSlack), At(far, 0.55f)) / loud, 0.25f, 0.02f);
    for (const std::int64_t shot : {near, far})
        EXPECT_LT(DiskAudioOutput::Level(out, At(shot, length + kSlack), At(shot, 0.55f)), kSilent);
    EXPECT_LT(DiskAudioOutput::Level(out, At(off, -kSlack), At(off, 0.6f)), kSilent);
}

}  // namespace
}  // namespace zephurra::test
