/*
 * Turns WAV bytes into interleaved 16-bit samples, and those samples into a mixer chunk in the
 * open device's format. Load reads a file and hands its bytes to FromWav, which walks the RIFF
 * chunks and builds the clip. The device copy comes from Convert, run either on a worker started
 * by PrepareDeviceCopy or directly inside DeviceChunk, which also collects the worker's result.
 * Both compare AudioDevice::Generation with the number stored in the clip, so a reopened device
 * gets a fresh copy. DeviceOffset gives 0 until DeviceChunk has made that copy.
 */
#include "engine/audio/AudioClip.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Assembles the value lowest byte first, so neither alignment nor the host's byte order matters:
// 44 AC 00 00 (hex) gives 0xAC44, which is 44100.
std::uint32_t Read32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

std::uint16_t Read16(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

}  // namespace

AudioClip::AudioClip(std::string name, int frequency, int channels,
                     std::vector<std::int16_t> samples)
    : name_(std::move(name)),
      frequency_(frequency),
      channels_(channels),
      samples_(std::move(samples)) {}

AudioClip::~AudioClip() {
    // A copy still being made finishes first (the future waits). The chunk borrows
    // deviceBytes_; a device closed since then has no channel playing it.
    if (chunk_ != nullptr)
        Mix_FreeChunk(chunk_);
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Warningf("{}: can't be read", file.string());
        return nullptr;
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    return FromWav(file.string(), bytes);
}

std::shared_ptr<AudioClip> AudioClip::FromWav(std::string name,
                                              std::span<const std::uint8_t> bytes) {
    auto fail = [&name](const char* what) {
        Log::Warningf("{}: {}", name, what);
        return nullptr;
    };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return fail("is not a RIFF/WAVE file");
    int format = 0;
    int channels = 0;
    int frequency = 0;
    int bits = 0;
    std::span<const std::uint8_t> data;
    std::size_t at = 12;
    // A chunk header is 8 bytes, so a shorter remainder at the end is ignored. The condition also
    // keeps the subtraction of body below from wrapping.
    while (at + 8 <= bytes.size()) {
        const std::uint8_t* chunk = bytes.data() + at;
        const std::size_t size = Read32(chunk + 4);
        const std::size_t body = at + 8;
        if (size > bytes.size() - body)
            return fail("has a chunk longer than the file");
        // The fields read here reach byte 23 of the chunk, hence the minimum of 16 after the
        // header. A shorter format chunk is passed over, and if no other follows, format stays 0
        // and the clip is refused.
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            format = Read16(chunk + 8);
            channels = Read16(chunk + 10);
            frequency = static_cast<int>(Read32(chunk + 12));
            bits = Read16(chunk + 22);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = bytes.subspan(body, size);
        }
        // A 5-byte body starting at 20 puts the next header at 26, not 25.
        at = body + size + (size & 1);  // chunks are padded to even sizes
    }
    // Format 1 is plain PCM. These ranges also guarantee that frameBytes is not zero, and a rate
    // too large for int turns negative and fails the lower bound.
    if (format != 1 || (bits != 8 && bits != 16) || channels < 1 || channels > 8 ||
        frequency < 1000 || frequency > 192000)
        return fail("is not 8- or 16-bit PCM");
    const std::size_t frameBytes = static_cast<std::size_t>(channels) * (bits / 8);
    // The division drops an incomplete last frame: 10 bytes of 16-bit stereo (4 per frame) give 2
    // frames. Without a data chunk the clip has no samples and a length of 0.
    const std::size_t frames = data.size() / frameBytes;
    std::vector<std::int16_t> samples(frames * channels);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // 8-bit WAV samples are unsigned around 128, so they are centred and then scaled: 0
        // becomes -32768, 128 becomes 0 and 255 becomes 32512.
        samples[i] = bits == 16 ? static_cast<std::int16_t>(Read16(data.data() + i * 2))
                                : static_cast<std::int16_t>((data[i] - 128) << 8);
    }
    return std::make_shared<AudioClip>(std::move(name), frequency, channels, std::move(samples));
}

float AudioClip::length() const {
    return frequency_ > 0 ? static_cast<float>(frames()) / static_cast<float>(frequency_) : 0.0f;
}

int AudioClip::frames() const {
    return channels_ > 0 ? static_cast<int>(samples_.size()) / channels_ : 0;
}

// Works from its parameters alone and touches no clip member or device state, which is what lets
// it run on a worker. A failure comes back in error, with bytes left empty.
AudioClip::Converted AudioClip::Convert(const std::vector<std::int16_t>& samples, int frequency,
                                        int channels, std::uint16_t toFormat, int toChannels,
                                        int toFrequency) {
    Converted out;
    SDL_AudioCVT convert;
    if (SDL_BuildAudioCVT(&convert, AUDIO_S16SYS, static_cast<Uint8>(channels), frequency, toFormat,
                          static_cast<Uint8>(toChannels), toFrequency) < 0) {
        out.error = SDL_GetError();
        return out;
    }
    const std::size_t sourceBytes = samples.size() * sizeof(std::int16_t);
    // SDL converts in place, so the buffer must have room for the largest intermediate size,
    // len_mult times the source.
    out.bytes.assign(sourceBytes * static_cast<std::size_t>(convert.len_mult), 0);
    std::memcpy(out.bytes.data(), samples.data(), sourceBytes);
    if (convert.needed == 0) {
        out.bytes.resize(sourceBytes);
        return out;
    }
    convert.buf = out.bytes.data();
    convert.len = static_cast<int>(sourceBytes);
    if (SDL_ConvertAudio(&convert) != 0) {
        out.error = SDL_GetError();
        out.bytes.clear();
        return out;
    }
    // len_cvt is the size actually produced, often less than the room reserved.
    out.bytes.resize(static_cast<std::size_t>(convert.len_cvt));
    return out;
}

void AudioClip::PrepareDeviceCopy() const {
    const int generation = AudioDevice::Generation();
    // Nothing to do when this device already has its copy, or when a worker is already making one
    // for it.
    if (!AudioDevice::IsOpen() || deviceGeneration_ == generation ||
        (pending_.valid() && pendingGeneration_ == generation))
        return;
    if (pending_.valid())
        pending_.wait();  // made for a device that has closed since
    pendingGeneration_ = generation;
    // The device's format is read here, on the calling thread, and passed by value. The samples
    // are passed by reference, so they must stay unchanged until the worker ends.
    pending_ = std::async(std::launch::async, &AudioClip::Convert, std::cref(samples_), frequency_,
                          channels_, AudioDevice::Format(), AudioDevice::Channels(),
                          AudioDevice::Frequency());
}

Mix_Chunk* AudioClip::DeviceChunk() const {
    if (!AudioDevice::IsOpen())
        return nullptr;
    const int generation = AudioDevice::Generation();
    // This can be nullptr: a failed conversion is remembered for the generation and not tried or
    // logged again until the device is reopened.
    if (deviceGeneration_ == generation)
        return chunk_;
    // First use, or the device was opened again since the copy was made.
    if (chunk_ != nullptr)
        Mix_FreeChunk(chunk_);
    chunk_ = nullptr;
    deviceGeneration_ = generation;
    Converted converted;
    if (pending_.valid())
        converted = pending_.get();
    // Converts on this thread when no worker ran, when its result came back empty, or when it was
    // made for an earlier device.
    if (converted.bytes.empty() || pendingGeneration_ != generation)
        converted = Convert(samples_, frequency_, channels_, AudioDevice::Format(),
                            AudioDevice::Channels(), AudioDevice::Frequency());
    if (!converted.error.empty()) {
        Log::Warningf("audio: {} can't be converted for the device ({})", name_, converted.error);
        return nullptr;
    }
    deviceBytes_ = std::move(converted.bytes);
    // The chunk points into deviceBytes_ without copying, so that vector may only change after the
    // chunk has been freed, as above.
    chunk_ = Mix_QuickLoad_RAW(deviceBytes_.data(), static_cast<Uint32>(deviceBytes_.size()));
    return chunk_;
}

std::size_t AudioClip::DeviceOffset(float seconds) const {
    if (chunk_ == nullptr || seconds <= 0.0f)
        return 0;
    // The low byte of an SDL format is its bits per sample. With 16-bit stereo at 44100 Hz, 0.5
    // seconds is frame 22050 at 4 bytes each, so 88200. The result isn't limited to the chunk's
    // size; PlayOn refuses an offset at or past the end.
    const std::size_t frameBytes =
        static_cast<std::size_t>(AudioDevice::Channels()) * ((AudioDevice::Format() & 0xFF) / 8);
    const auto frame = static_cast<std::size_t>(seconds * AudioDevice::Frequency());
    return frame * frameBytes;
}

}  // namespace engine
