#pragma once
// AudioDevice: the process's sound output (SDL2_mixer). Nothing opens it in headless runs and
// tests; the players then keep their state and make no sound. Open it once at start-up when
// the game has a window. A device that fails to open is logged once and stays closed.
//
//   if (!headless) engine::AudioDevice::Open();
//   ...
//   engine::AudioDevice::Close();   // before SDL_Quit

#include <cstdint>
#include <optional>

struct Mix_Chunk;

namespace engine {

class AudioDevice {
  public:
    // Mixer channels: one per playing player and per one-shot still sounding.
    static constexpr int kChannels = 32;

    // False (logged once per run) when no device can be opened. SDL picks the driver (the
    // system's default output; SDL_AUDIODRIVER names another, "disk" writes the mix to the file
    // SDL_DISKAUDIOFILE names).
    static bool Open();
    static void Close();
    static bool IsOpen();
    // Goes up every time the device opens, so clips know their device copies are stale.
    static int Generation();
    // The device's format, valid while open.
    static int Frequency();
    static int Channels();
    static std::uint16_t Format();
    // The SDL driver that sounds ("pulseaudio", "alsa", "disk", ...), empty while closed.
    static const char* DriverName();
    // Why the last Open failed, empty when it did not.
    static const char* FailureReason();
    // Sample frames the device has mixed since it last opened (also once closed again): where
    // a sound started now begins in the output, within one mixer buffer.
    static std::int64_t FramesMixed();

    // For the players: a free channel now belonging to owner, or nothing when every channel is
    // taken (the sound is skipped; the player's state goes on). Channels are handed out only
    // here, so a channel that stopped sounding early is never taken over behind its owner.
    static std::optional<int> Acquire(const void* owner);
    // Silences the channel and frees it, if owner still holds it.
    static void Release(int channel, const void* owner);
    static void SetVolume(int channel, float volume);
    // Starts chunk on channel, from `offset` bytes, `loops` extra times (-1: forever).
    static bool PlayOn(int channel, Mix_Chunk* chunk, std::size_t offset, int loops);
};

}  // namespace engine
