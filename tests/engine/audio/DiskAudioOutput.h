#pragma once
// DiskAudioOutput: the audio device opened on SDL's "disk" driver, which writes the mixed output
// to a file instead of a sound card, and measures on what was written. The engine's clock
// follows the mixer (each step is the time the device mixed since the last), so a moment of the
// game is a sample frame in the file: Mixed() read when something starts or stops.
//
//   DiskAudioOutput output;
//   if (!output.Open("name")) GTEST_SKIP() << output.why();
//   const auto start = output.Mixed();  player->Play();  output.Run(engine, 0.5f);
//   const std::vector<float> heard = output.Close();
//   DiskAudioOutput::Level(heard, output.At(start, 0.1f), output.At(start, 0.4f));

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Engine.h"

namespace engine::test {

class DiskAudioOutput {
  public:
    DiskAudioOutput() = default;
    DiskAudioOutput(const DiskAudioOutput&) = delete;
    DiskAudioOutput& operator=(const DiskAudioOutput&) = delete;
    ~DiskAudioOutput() {
        AudioDevice::Close();
        ::unsetenv("SDL_AUDIODRIVER");
        ::unsetenv("SDL_DISKAUDIOFILE");
        if (!file_.empty())
            std::filesystem::remove(file_);
    }

    // False, with why(), when the disk driver does not open (or opens in another format than
    // 16-bit samples).
    bool Open(const std::string& name) {
        file_ = std::filesystem::temp_directory_path() /
                ("zephurra-audio-" + std::to_string(::getpid()) + "-" + name + ".raw");
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
        if (!AudioDevice::Open()) {
            why_ = std::string("SDL's disk audio driver does not open: ") +
                   AudioDevice::FailureReason();
            return false;
        }
        if (std::string(AudioDevice::DriverName()) != "disk" ||
            (AudioDevice::Format() & 0xFF) != 16) {
            why_ = std::string("the device opened on ") + AudioDevice::DriverName() +
                   " in another format than 16-bit samples";
            return false;
        }
        return true;
    }
    const std::string& why() const { return why_; }

    std::int64_t Mixed() const { return AudioDevice::FramesMixed(); }
    int Rate() const { return AudioDevice::Frequency(); }
    // The frame `seconds` after (or before) frame.
    std::int64_t At(std::int64_t frame, float seconds) const {
        return frame + static_cast<std::int64_t>(std::lround(seconds * Rate()));
    }

    // Runs the engine (on its manual clock) for `seconds` of mixed output, one step per mixer
    // buffer, so the players' state moves as the device does.
    void Run(Engine& engine, float seconds) const {
        const std::int64_t end = At(Mixed(), seconds);
        std::int64_t seen = Mixed();
        while (seen < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            const std::int64_t now = Mixed();
            if (now == seen)
                continue;
            engine.Step(static_cast<float>(now - seen) / static_cast<float>(Rate()));
            seen = now;
        }
    }

    // Closes the device, which completes the file, and reads it: each frame's channels mixed
    // down, in -1..1, from the first frame the mixer made. Empty when the file does not hold
    // what the mixer mixed, as then no moment read from Mixed() could be found in it.
    std::vector<float> Close() {
        const int channels = AudioDevice::Channels();
        AudioDevice::Close();
        std::ifstream in(file_, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
        const std::size_t frameBytes = static_cast<std::size_t>(channels) * 2;
        // SDL starts the device paused and writes silence until the mixer unpauses it.
        const std::int64_t unpaused =
            static_cast<std::int64_t>(bytes.size() / frameBytes) - Mixed();
        if (unpaused < 0 || std::any_of(bytes.begin(), bytes.begin() + unpaused * frameBytes,
                                        [](char byte) { return byte != 0; }))
            return {};
        std::vector<float> mono(static_cast<std::size_t>(Mixed()));
        for (std::size_t frame = 0; frame < mono.size(); ++frame) {
            const char* at = bytes.data() + (frame + unpaused) * frameBytes;
            float sum = 0;
            for (int c = 0; c < channels; ++c) {
                std::int16_t sample;
                std::memcpy(&sample, at + c * 2, 2);
                sum += sample;
            }
            mono[frame] = sum / static_cast<float>(channels) / 32768.0f;
        }
        return mono;
    }

    // Root mean square of [from, to), clamped to the output; -1 when that is empty.
    static float Level(const std::vector<float>& out, std::int64_t from, std::int64_t to) {
        from = std::max<std::int64_t>(from, 0);
        to = std::min<std::int64_t>(to, static_cast<std::int64_t>(out.size()));
        if (to <= from)
            return -1.0f;
        double sum = 0;
        for (std::int64_t i = from; i < to; ++i)
            sum += static_cast<double>(out[i]) * out[i];
        return static_cast<float>(std::sqrt(sum / static_cast<double>(to - from)));
    }

    // The pitch in hertz of [from, to), from its rising zero crossings.
    float Pitch(const std::vector<float>& out, std::int64_t from, std::int64_t to) const {
        to = std::min<std::int64_t>(to, static_cast<std::int64_t>(out.size()));
        int rises = 0;
        for (std::int64_t i = std::max<std::int64_t>(from, 1); i < to; ++i)
            rises += out[i - 1] < 0.0f && out[i] >= 0.0f;
        return to > from ? static_cast<float>(rises) * static_cast<float>(Rate()) /
                               static_cast<float>(to - from)
                         : 0.0f;
    }

    // The level of the quietest 20 ms of [from, to): a gap in a sound shows here.
    float Quietest(const std::vector<float>& out, std::int64_t from, std::int64_t to) const {
        const int window = Rate() / 50;
        float quietest = -1.0f;
        for (std::int64_t at = from; at + window <= to; at += window / 2) {
            const float level = Level(out, at, at + window);
            if (level >= 0.0f && (quietest < 0.0f || level < quietest))
                quietest = level;
        }
        return quietest;
    }

  private:
    std::filesystem::path file_;
    std::string why_;
};

}  // namespace engine::test
