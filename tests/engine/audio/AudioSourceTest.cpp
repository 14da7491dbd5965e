// Players on the manual clock with no audio device: play, loop, time, the end of a clip that
// is not looped, one-shots, volume, seeking; clips read from WAV bytes; the generated sounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipLoader.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine::test {
namespace {

// 16-bit PCM WAV bytes: `frames` frames of `channels` at `rate`.
std::vector<std::uint8_t> Wav(int rate, int channels, int frames, int bits = 16) {
    std::vector<std::uint8_t> out;
    // Appends the low byte first, the little-endian order WAV uses: put(1000, 2) adds E8 03.
    auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    // Size of the samples in bytes: 11025 stereo frames of 16 bits give 11025 * 2 * 16 / 8 =
    // 44100.
    const auto data = static_cast<std::uint32_t>(frames * channels * bits / 8);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the fmt chunk and 8 for
    // the data header make the 36.
    put(36 + data, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4);
    put(1, 2);
    put(static_cast<std::uint32_t>(channels), 2);
    put(static_cast<std::uint32_t>(rate), 4);
    put(static_cast<std::uint32_t>(rate * channels * bits / 8), 4);
    put(static_cast<std::uint32_t>(channels * bits / 8), 2);
    put(static_cast<std::uint32_t>(bits), 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put(data, 4);
    // Silence in either width: 8-bit PCM is unsigned and rests at 128, 16-bit PCM is signed and
    // rests at 0.
    out.resize(out.size() + data, bits == 8 ? 128 : 0);
    return out;
}

class AudioSourceTest : public ::testing::Test {
  protected:
    AudioSource* MakePlayer(float clipSeconds) {
        auto* player = GameObject::Create("player")->AddComponent<AudioSource>();
        // At 1000 frames a second a frame lasts one millisecond, so 1.0f becomes a clip of 1000
        // frames.
        player->clip =
            AudioClip::FromWav("clip", Wav(1000, 1, static_cast<int>(clipSeconds * 1000)));
        return player;
    }
    // Steps whole frames of 1/30 s, rounded to the nearest count: 0.5 s is 15 steps, 0.1 s is 3,
    // and 0.25 s (7.5) goes up to 8. The tests' margins have to allow for this rounding.
    void Run(float seconds) {
        for (int frames = static_cast<int>(seconds * 30.0f + 0.5f); frames > 0; --frames)
            engine.Step(1.0f / 30.0f);
    }

    // Declared before the engine, so it is built first and destroyed last, and is there for the
    // engine's whole life.
    LogCapture capture;
    Engine engine;
};

TEST_F(AudioSourceTest, ClipsReadTheirLengthFromWavBytesAndRefuseOthers) {
    struct Case {
        int rate, channels, frames, bits;
        float length;
    };
    for (const Case& c : {Case{22050, 1, 22050, 16, 1.0f}, Case{44100, 2, 11025, 16, 0.25f},
                          Case{8000, 1, 4000, 8, 0.5f}}) {
        const auto clip = AudioClip::FromWav("c", Wav(c.rate, c.channels, c.frames, c.bits));
        ASSERT_NE(clip, nullptr);
        EXPECT_FLOAT_EQ(clip->length(), c.length);
        EXPECT_EQ(clip->channels(), c.channels);
    }
    auto broken = Wav(1000, 1, 100);
    // Bytes 8 to 11 hold the form type; the sizes and chunks around it stay valid, so only the
    // type can cause the refusal.
    std::memcpy(broken.data() + 8, "AVI ", 4);
    EXPECT_EQ(AudioClip::FromWav("broken", broken), nullptr);
    auto truncated = Wav(1000, 1, 100);
    // The header takes 44 bytes, which leaves 16 of the 200 that the data chunk announces.
    truncated.resize(60);  // the data chunk claims more than there is
    EXPECT_EQ(AudioClip::FromWav("truncated", truncated), nullptr);
    auto floats = Wav(1000, 1, 100);
    // Offset 20 is the low byte of the format tag, after 12 bytes of RIFF header and 8 of fmt
    // chunk header.
    floats[20] = 3;  // IEEE float: not PCM
    EXPECT_EQ(AudioClip::FromWav("floats", floats), nullptr);
    EXPECT_TRUE(capture.Contains("truncated: has a chunk longer than the file"));
}

TEST_F(AudioSourceTest, AClipThatIsNotLoopedEndsWhenItsTimePassesItsLength) {
    // The times below come from the engine's steps alone, so the test gives up at once if a device
    // is open.
    ASSERT_FALSE(AudioDevice::IsOpen());
    AudioSource* player = MakePlayer(1.0f);
    EXPECT_FALSE(player->isPlaying());
    player->Play();
    EXPECT_TRUE(player->isPlaying());
    EXPECT_FLOAT_EQ(player->time(), 0.0f);
    Run(0.5f);
    EXPECT_NEAR(player->time(), 0.5f, 1e-3f);
    // 15 and 14 steps make 29 frames, about 0.967 s, just short of the end; the 3 steps after them
    // reach about 1.067 s and pass it.
    Run(0.45f);
    EXPECT_TRUE(player->isPlaying());
    Run(0.1f);
    EXPECT_FALSE(player->isPlaying());
    // A clip that ran out reads 0 again, not its length.
    EXPECT_FLOAT_EQ(player->time(), 0.0f);
}

TEST_F(AudioSourceTest, ALoopedClipWrapsAndStopRewinds) {
    AudioSource* player = MakePlayer(1.0f);
    player->loop = true;
    player->Play();
    // 75 frames over a clip of one second wrap twice and leave 0.5 s.
    Run(2.5f);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_NEAR(player->time(), 0.5f, 1e-3f);
    player->Stop();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FLOAT_EQ(player->time(), 0.0f);
    // Steps after Stop must not move the time, even with loop still set.
    Run(0.5f);
    EXPECT_FLOAT_EQ(player->time(), 0.0f);
}

TEST_F(AudioSourceTest, PlaybackStartsAtTheTimeSetAndSeeksWhilePlaying) {
    AudioSource* player = MakePlayer(10.0f);
    // A time set before Play is where playback begins, so one second later the player stands at 8
    // + 1 = 9.
    player->SetTime(8.0f);
    player->Play();
    Run(1.0f);
    EXPECT_NEAR(player->time(), 9.0f, 1e-3f);
    player->SetTime(2.0f);
    EXPECT_FLOAT_EQ(player->time(), 2.0f);
    player->SetTime(50.0f);  // clamped to the clip: it ends in the next frame
    Run(1 / 30.0f);
    EXPECT_FALSE(player->isPlaying());
    // The lower bound holds for a stopped player too: a negative time becomes 0.
    player->SetTime(-3.0f);
    EXPECT_FLOAT_EQ(player->time(), 0.0f);
    // Play while playing starts again from the beginning.
    player->Play();
    // Moves the time away from 0 first, as otherwise the restart below could not be told from a
    // Play that did nothing.
    Run(1.0f);
    player->Play();
    EXPECT_FLOAT_EQ(player->time(), 0.0f);
}

TEST_F(AudioSourceTest, OneShotsOverlapAndPlayOutWithoutTouchingTheClip) {
    AudioSource* player = MakePlayer(1.0f);
    const auto shot = AudioClip::FromWav("shot", Wav(1000, 1, 300));
    player->PlayOneShot(shot);
    // The second shot starts 3 frames after the first. Each lasts 0.3 s: 8 frames later the first
    // is at 11 frames (0.367 s) and gone, while the second is at 8 (0.267 s) and still sounds,
    // until the last 3 frames end it as well.
    Run(0.1f);
    player->PlayOneShot(shot, 0.5f);
    EXPECT_EQ(player->oneShotCount(), 2);
    // isPlaying answers for the player's own clip only; running one-shots do not count.
    EXPECT_FALSE(player->isPlaying());
    Run(0.25f);
    EXPECT_EQ(player->oneShotCount(), 1);
    Run(0.1f);
    EXPECT_EQ(player->oneShotCount(), 0);
    // A null clip adds no one-shot.
    player->PlayOneShot(nullptr);
    EXPECT_EQ(player->oneShotCount(), 0);
}

TEST_F(AudioSourceTest, VolumeIsPlainStateAndAPlayerWithoutAClipPlaysSilenceUntilStopped) {
    auto* player = GameObject::Create("silent")->AddComponent<AudioSource>();
    player->volume = 0.25f;
    player->Play();
    // 3000 frames with no clip: there is no length to pass, so only Stop ends the playing state.
    Run(100.0f);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_FLOAT_EQ(player->volume, 0.25f);
    player->Stop();
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(AudioSourceTest, DisablingOrDestroyingThePlayerStopsIt) {
    AudioSource* player = MakePlayer(5.0f);
    player->Play();
    // The same clip runs both as the player's own and as a one-shot, so deactivating has to end
    // two kinds of playback.
    player->PlayOneShot(player->clip);
    player->gameObject()->SetActive(false);
    // Checked without a step in between: deactivating stops the player at once rather than in the
    // next frame.
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->oneShotCount(), 0);
    player->gameObject()->SetActive(true);
    player->Play();
    Object::Destroy(player->gameObject());
    Run(0.1f);  // the engine keeps advancing without the destroyed player
    EXPECT_EQ(Object::FindObjectOfType<AudioSource>(), nullptr);
}

TEST_F(AudioSourceTest, TheFolderLoaderAnswersSoundPathsAndRefusesEscapes) {
    const auto dir = std::filesystem::temp_directory_path() / "zephurra-audio-loader";
    std::filesystem::create_directories(dir / "sounds");
    {
        // 500 frames at 1000 a second give the 0.5 s expected of the loaded clip.
        const auto bytes = Wav(1000, 1, 500);
        std::FILE* file = std::fopen((dir / "sounds" / "click.wav").string().c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        file = std::fopen((dir / "sounds" / "bad.wav").string().c_str(), "wb");
        std::fputs("not a wav", file);
        std::fclose(file);
    }
    AudioClipLoader::AddFolder(dir);
    // The resource path is relative to the added folder and carries no extension: "sounds/click"
    // finds sounds/click.wav.
    const auto clip = Resources::Load<AudioClip>("sounds/click");
    ASSERT_NE(clip, nullptr);
    EXPECT_FLOAT_EQ(clip->length(), 0.5f);
    EXPECT_EQ(Resources::Load<AudioClip>("sounds/none"), nullptr);
    EXPECT_EQ(Resources::Load<AudioClip>("../sounds/click"), nullptr);
    EXPECT_EQ(Resources::Load<AudioClip>("sounds/bad"), nullptr);
    // Loaded a second time on purpose: the answer stays null, yet the log count below must still
    // be 1.
    EXPECT_EQ(Resources::Load<AudioClip>("sounds/bad"), nullptr);
    EXPECT_EQ(capture.Count("bad.wav: is not a RIFF/WAVE file"), 1u);  // reported once
    std::filesystem::remove_all(dir);
}

TEST_F(AudioSourceTest, EveryGeneratedSoundLoadsAndTheBattleMusicOutlastsItsLoop) {
    // The folder is a macro that this file does not define, so the build has to supply it.
    AudioClipLoader::AddFolder(ZEPHURRA_GENERATED_DIR);
    for (const char* name :
         {"click",   "explosion", "shot0",   "shot1", "shot2",      "shot3", "shot4",
          "shot5",   "damage",    "levelup", "can",   "catapiller", "down",  "coin",
          "whistle", "count",     "result",  "ready", "go",         "BGM1",  "BGM2"}) {
        // Each name must match a generated file under sounds/; the name is streamed into the
        // checks so that a failure tells which sound it was.
        const auto clip = Resources::Load<AudioClip>(std::string("sounds/") + name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_GT(clip->length(), 0.04f) << name;
        EXPECT_LT(clip->length(), 120.0f) << name;
    }
    EXPECT_GE(Resources::Load<AudioClip>("sounds/BGM1")->length(), 96.0f);
}

}  // namespace
}  // namespace engine::test
