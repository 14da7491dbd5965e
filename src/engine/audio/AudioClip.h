#pragma once
// AudioClip: a sound loaded from a file, kept as 16-bit PCM. Its length is known without an
// audio device, so the players keep the same state headless; the device copy (in the device's
// own format) is made the first time the clip sounds, or ahead of that on a worker thread
// (PrepareDeviceCopy): converting a long track takes a few hundred milliseconds, which would
// stall the frame that starts it and start it late.
//
//   auto clip = AudioClip::Load("build/generated/sounds/click.wav");   // nullptr, logged
//   float seconds = clip->length();

#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace engine {

class AudioClip {
  public:
    AudioClip(std::string name, int frequency, int channels, std::vector<std::int16_t> samples);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // A RIFF/WAVE file of 8- or 16-bit PCM; nullptr (logged with the path) otherwise.
    static std::shared_ptr<AudioClip> Load(const std::filesystem::path& file);
    // The same from the bytes of a file; nullptr (logged with name) when they are no such WAV.
    static std::shared_ptr<AudioClip> FromWav(std::string name,
                                              std::span<const std::uint8_t> bytes);

    const std::string& name() const { return name_; }
    // Seconds.
    float length() const;
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    // Sample frames (one sample per channel each).
    int frames() const;
    // Interleaved samples.
    const std::vector<std::int16_t>& samples() const { return samples_; }

    // The device's copy, made on first use (or waited for, when it is being prepared); nullptr
    // when no device is open or the conversion failed. For the audio layer's players.
    Mix_Chunk* DeviceChunk() const;
    // Starts making the device's copy on a worker thread, when a device is open and there is
    // no copy for it yet. Main thread only, like DeviceChunk.
    void PrepareDeviceCopy() const;
    // Where `seconds` falls in the device copy, in bytes (whole sample frames).
    std::size_t DeviceOffset(float seconds) const;

  private:
    struct Converted {
        std::vector<std::uint8_t> bytes;
        std::string error;  // empty when converted
    };
    // The samples in the format of the open device; runs on any thread.
    static Converted Convert(const std::vector<std::int16_t>& samples, int frequency, int channels,
                             std::uint16_t toFormat, int toChannels, int toFrequency);

    std::string name_;
    int frequency_ = 0;
    int channels_ = 0;
    std::vector<std::int16_t> samples_;
    mutable Mix_Chunk* chunk_ = nullptr;
    mutable std::vector<std::uint8_t> deviceBytes_;
    mutable int deviceGeneration_ = 0;  // the device the copy was made for
    // Declared last, so it is gone (its conversion waited for) before the samples it reads.
    mutable std::future<Converted> pending_;
    mutable int pendingGeneration_ = 0;  // the device the pending copy is for
};

}  // namespace engine
