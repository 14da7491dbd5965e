// What the players really send to a device, read back from SDL's "disk" driver: when a clip
// sounds and for how long, at which pitch (the clips are 22050 Hz mono, so the device's copy
// must be converted), loops without gaps, Stop and volume, playback from a time and seeking,
// one-shots adding up.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

#include "DiskAudioOutput.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine::test {
namespace {

constexpr int kClipRate = 22050;
// A half-scale sine's level.
constexpr float kToneLevel = 0.5f / std::numbers::sqrt2_v<float>;
constexpr float kSilent = 0.001f;
// A mixer buffer and a little more, around every moment read from the mixer: a sound started
// just before the moment was read (which is after the call that started it, as making the
// device's copy of a clip takes time) sounds from the buffer being mixed then.
constexpr float kSlack = 0.03f;

// Mono tones one after another, each (seconds, hertz) at half of full scale.
std::shared_ptr<AudioClip> Tones(std::initializer_list<std::pair<float, float>> parts) {
    std::vector<std::int16_t> samples;
    for (const auto& [seconds, hertz] : parts) {
        const int frames = static_cast<int>(seconds * kClipRate);
        for (int i = 0; i < frames; ++i)
            samples.push_back(static_cast<std::int16_t>(
                16384.0 * std::sin(2.0 * std::numbers::pi * hertz * i / kClipRate)));
    }
    return std::make_shared<AudioClip>("tones", kClipRate, 1, std::move(samples));
}

class AudioOutputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!output_.Open(::testing::UnitTest::GetInstance()->current_test_info()->name()))
            GTEST_SKIP() << output_.why();
    }

    AudioSource* Player(std::shared_ptr<AudioClip> clip) {
        auto* player = GameObject::Create("player")->AddComponent<AudioSource>();
        player->clip = std::move(clip);
        return player;
    }
    void Run(float seconds) { output_.Run(engine_, seconds); }
    std::int64_t Mixed() const { return output_.Mixed(); }
    std::int64_t At(std::int64_t frame, float seconds) const { return output_.At(frame, seconds); }
    std::vector<float> Heard() {
        std::vector<float> heard = output_.Close();
        EXPECT_FALSE(heard.empty()) << "the file does not hold what the mixer mixed";
        return heard;
    }
    static float Level(const std::vector<float>& out, std::int64_t from, std::int64_t to) {
        return DiskAudioOutput::Level(out, from, to);
    }

    LogCapture capture_;
    Engine engine_;
    DiskAudioOutput output_;
};

TEST_F(AudioOutputTest, AClipSoundsAtItsPitchForItsLengthAndNotBeforeOrAfter) {
    AudioSource* player = Player(Tones({{0.3f, 440.0f}}));
    Run(0.2f);
    player->Play();
    const std::int64_t start = Mixed();
    Run(0.6f);
    EXPECT_FALSE(player->isPlaying());
    const std::vector<float> out = Heard();
    ASSERT_GT(std::ssize(out), At(start, 0.5f));
    EXPECT_LT(Level(out, 0, At(start, -kSlack)), kSilent);
    EXPECT_NEAR(Level(out, At(start, kSlack), At(start, 0.3f - kSlack)), kToneLevel, 0.03f);
    EXPECT_NEAR(output_.Pitch(out, At(start, kSlack), At(start, 0.3f - kSlack)), 440.0f, 10.0f);
    EXPECT_LT(Level(out, At(start, 0.3f + kSlack), At(start, 0.5f)), kSilent);
}

TEST_F(AudioOutputTest, ALoopSoundsWithoutAGapUntilStopSilencesIt) {
    AudioSource* player = Player(Tones({{0.25f, 330.0f}}));
    player->loop = true;
    player->Play();
    const std::int64_t start = Mixed();
    Run(0.7f);  // wraps twice
    const std::int64_t stop = Mixed();
    player->Stop();
    Run(0.3f);
    const std::vector<float> out = Heard();
    EXPECT_GT(output_.Quietest(out, At(start, kSlack), At(stop, -kSlack)), 0.25f);
    EXPECT_NEAR(output_.Pitch(out, At(start, kSlack), At(stop, -kSlack)), 330.0f, 10.0f);
    EXPECT_LT(Level(out, At(stop, kSlack), At(stop, 0.3f)), kSilent);
}

TEST_F(AudioOutputTest, VolumeScalesWhatIsHeardAndZeroIsSilence) {
    AudioSource* player = Player(Tones({{5.0f, 440.0f}}));
    player->Play();
    const std::int64_t start = Mixed();
    Run(0.3f);
    const std::int64_t half = Mixed();
    player->volume = 0.5f;
    Run(0.3f);
    const std::int64_t mute = Mixed();
    player->volume = 0.0f;
    Run(0.3f);
    const std::int64_t end = Mixed();
    const std::vector<float> out = Heard();
    const float full = Level(out, At(start, kSlack), At(half, -kSlack));
    EXPECT_NEAR(full, kToneLevel, 0.03f);
    EXPECT_NEAR(Level(out, At(half, kSlack), At(mute, -kSlack)) / full, 0.5f, 0.03f);
    EXPECT_LT(Level(out, At(mute, kSlack), end), kSilent);
}

TEST_F(AudioOutputTest, PlaybackFromATimeAndASeekSoundWhereTheClipIsThere) {
    // 440 Hz for the first second, 880 Hz for the next.
    AudioSource* player = Player(Tones({{1.0f, 440.0f}, {1.0f, 880.0f}}));
    player->SetTime(1.2f);
    player->Play();
    const std::int64_t start = Mixed();
    Run(0.3f);
    const std::int64_t seek = Mixed();
    player->SetTime(0.1f);
    Run(0.3f);
    const std::int64_t end = Mixed();
    const std::vector<float> out = Heard();
    EXPECT_NEAR(output_.Pitch(out, At(start, kSlack), At(seek, -kSlack)), 880.0f, 15.0f);
    EXPECT_NEAR(output_.Pitch(out, At(seek, kSlack), At(end, -kSlack)), 440.0f, 10.0f);
    EXPECT_GT(output_.Quietest(out, At(start, kSlack), At(end, -kSlack)), 0.25f);
}

TEST_F(AudioOutputTest, ALongClipPreparedAheadStartsOnTime) {
    // Its conversion takes longer than a mixer buffer; made on the side, it is ready by then.
    AudioSource* player = Player(Tones({{40.0f, 440.0f}}));
    player->clip->PrepareDeviceCopy();
    Run(1.0f);
    const std::int64_t start = Mixed();
    player->Play();
    Run(0.2f);
    const std::vector<float> out = Heard();
    EXPECT_NEAR(Level(out, At(start, kSlack), At(start, 0.15f)), kToneLevel, 0.03f);
}

TEST_F(AudioOutputTest, OneShotsAddUpAndPlayOutOnTheirOwn) {
    AudioSource* player = Player(nullptr);
    const auto shot = Tones({{0.2f, 440.0f}});
    player->PlayOneShot(shot, 0.5f);
    player->PlayOneShot(shot, 0.5f);  // the same samples twice: the level doubles
    const std::int64_t first = Mixed();
    Run(0.4f);
    EXPECT_EQ(player->oneShotCount(), 0);
    const std::vector<float> out = Heard();
    EXPECT_NEAR(Level(out, At(first, kSlack), At(first, 0.2f - kSlack)), kToneLevel, 0.03f);
    EXPECT_LT(Level(out, At(first, 0.2f + kSlack), At(first, 0.4f)), kSilent);
}

}  // namespace
}  // namespace engine::test
