/*
 * Owns the single mixer output and shares out its channels. Open brings up SDL audio and the mixer
 * and records the format really in use; a player then calls Acquire, SetVolume and PlayOn, and
 * gives the channel back with Release. The mixer's thread touches only the byte counter behind
 * FramesMixed. The rest of the state has no lock, so its callers must not run concurrently.
 */
#include "engine/audio/AudioDevice.h"

#include <array>
#include <atomic>
#include <string>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/core/Log.h"

namespace engine {
namespace {

struct DeviceState {
    bool open = false;
    bool failureLogged = false;
    int generation = 0;
    int frequency = 0;
    int channels = 0;
    std::uint16_t format = 0;
    std::string driver;
    std::string failure;
    // A null entry marks a free channel, so an owner passed to Acquire must not be null.
    std::array<const void*, AudioDevice::kChannels> owners{};
    // Chunks made to start a channel part-way into a clip; they borrow the clip's bytes.
    std::array<Mix_Chunk*, AudioDevice::kChannels> partial{};
};

// Written on the mixer's thread, after each buffer is mixed.
std::atomic<std::int64_t> mixedBytes{0};

// Relaxed order is enough, as the count stands alone and publishes no other data.
void CountMixed(void*, Uint8*, int bytes) {
    mixedBytes.fetch_add(bytes, std::memory_order_relaxed);
}

DeviceState& State() {
    static DeviceState state;
    return state;
}

// The channel must be halted first, as the mixer may still be reading the chunk. Only the chunk
// itself is freed; the samples belong to the clip.
void FreePartial(int channel) {
    DeviceState& state = State();
    if (state.partial[channel] != nullptr) {
        Mix_FreeChunk(state.partial[channel]);
        state.partial[channel] = nullptr;
    }
}

bool ValidChannel(int channel) {
    return channel >= 0 && channel < AudioDevice::kChannels;
}

}  // namespace

bool AudioDevice::Open() {
    DeviceState& state = State();
    if (state.open)
        return true;
    auto fail = [&state](const char* step) {
        state.failure = std::string(step) + " failed (" + SDL_GetError() + ")";
        if (!state.failureLogged)
            Log::Warningf("audio: {}; playing silently", state.failure);
        state.failureLogged = true;
        return false;
    };
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return fail("SDL audio");
    // Counting from the first buffer: the mixer starts as soon as it opens.
    mixedBytes.store(0);
    Mix_SetPostMix(CountMixed, nullptr);
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail("opening the audio device");
    }
    Mix_AllocateChannels(kChannels);
    int frequency = 0;
    int channels = 0;
    Uint16 format = 0;
    // The device may settle on other values than those requested, and clips are converted to what
    // is reported here.
    Mix_QuerySpec(&frequency, &format, &channels);
    state.open = true;
    state.frequency = frequency;
    state.channels = channels;
    state.format = format;
    const char* driver = SDL_GetCurrentAudioDriver();
    state.driver = driver != nullptr ? driver : "";
    state.failure.clear();
    state.owners.fill(nullptr);
    // The first successful Open makes this 1, so a new clip's 0 never matches an open device.
    ++state.generation;
    Log::Infof("audio: {} Hz, {} channels on {}", frequency, channels, state.driver);
    return true;
}

void AudioDevice::Close() {
    DeviceState& state = State();
    if (!state.open)
        return;
    // Playback stops before the partial chunks are freed, and both happen while the mixer is still
    // open. The format and generation stay as they are, which lets FramesMixed go on answering
    // after closing.
    Mix_HaltChannel(-1);
    for (int channel = 0; channel < kChannels; ++channel)
        FreePartial(channel);
    state.owners.fill(nullptr);
    Mix_CloseAudio();
    Mix_SetPostMix(nullptr, nullptr);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    state.open = false;
    state.driver.clear();
}

bool AudioDevice::IsOpen() {
    return State().open;
}

int AudioDevice::Generation() {
    return State().generation;
}

int AudioDevice::Frequency() {
    return State().frequency;
}

int AudioDevice::Channels() {
    return State().channels;
}

std::uint16_t AudioDevice::Format() {
    return State().format;
}

const char* AudioDevice::DriverName() {
    return State().driver.c_str();
}

const char* AudioDevice::FailureReason() {
    return State().failure.c_str();
}

std::int64_t AudioDevice::FramesMixed() {
    const DeviceState& state = State();
    // 16-bit stereo has 4 bytes per frame, so 4096 mixed bytes count as 1024 frames. Before the
    // first Open this is 0, and the check below avoids dividing by it.
    const int frameBytes = state.channels * ((state.format & 0xFF) / 8);
    return frameBytes > 0 ? mixedBytes.load(std::memory_order_relaxed) / frameBytes : 0;
}

std::optional<int> AudioDevice::Acquire(const void* owner) {
    DeviceState& state = State();
    if (!state.open)
        return std::nullopt;
    // Takes the lowest channel without an owner. A sound that has ended doesn't free its channel;
    // that takes Release, or closing the device.
    for (int channel = 0; channel < kChannels; ++channel) {
        if (state.owners[channel] == nullptr) {
            state.owners[channel] = owner;
            return channel;
        }
    }
    return std::nullopt;
}

void AudioDevice::Release(int channel, const void* owner) {
    DeviceState& state = State();
    // The owner check keeps a player with an outdated channel number from silencing a sound that
    // now belongs to another.
    if (!state.open || !ValidChannel(channel) || state.owners[channel] != owner)
        return;
    Mix_HaltChannel(channel);
    FreePartial(channel);
    state.owners[channel] = nullptr;
}

void AudioDevice::SetVolume(int channel, float volume) {
    if (!State().open || !ValidChannel(channel))
        return;
    const float clamped = volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
    // Adding 0.5 rounds to the nearest step of 128: 0.7 gives 89.6 and becomes 90.
    Mix_Volume(channel, static_cast<int>(clamped * MIX_MAX_VOLUME + 0.5f));
}

bool AudioDevice::PlayOn(int channel, Mix_Chunk* chunk, std::size_t offset, int loops) {
    DeviceState& state = State();
    // An offset at or past the end would leave nothing to play, and would make the subtraction
    // below wrap.
    if (!state.open || !ValidChannel(channel) || chunk == nullptr || offset >= chunk->alen)
        return false;
    Mix_HaltChannel(channel);
    FreePartial(channel);
    Mix_Chunk* playing = chunk;
    if (offset > 0) {
        // A second chunk covers the tail without copying: offset 400 of 1000 bytes leaves 600.
        // Repeats would replay only this tail, so StartDevice asks for looping only from offset 0.
        playing =
            Mix_QuickLoad_RAW(chunk->abuf + offset, static_cast<Uint32>(chunk->alen - offset));
        if (playing == nullptr)
            return false;
        // Kept until the next PlayOn, Release or Close on this channel, as the mixer reads it
        // while it sounds.
        state.partial[channel] = playing;
    }
    return Mix_PlayChannel(channel, playing, loops) == channel;
}

}  // namespace engine
