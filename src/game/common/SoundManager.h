#pragma once
// SoundManager: every sound effect and both music tracks, played by SoundType. Each sound has
// at most two players: a shared one for overlapping one-shots (key "se" + name) and an
// exclusive one that plays one clip at a time and can loop, fade, be asked and be stopped
// (key "se" + name + "exclusive"). Players are made on first use and kept for the run.
//
// The players here are the state an audio device plays from; with no device (headless) the
// same state is kept, and every accepted play is recorded so tests and tools can read it.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/tween/Tween.h"
#include "game/common/SoundType.h"

namespace zephurra {

class SoundManager {
  public:
    struct AudioSource {
        std::string name;  // "AudioSource_" + key
        std::string clip;  // resource path of the clip last set, "sounds/" + name
        float volume = 1.0f;
        bool loop = false;
        float time = 0.0f;  // where the clip started
        bool isPlaying = false;
        int oneShots = 0;  // clips the shared player was asked to play on top of each other
        engine::Tween fade;
    };
    struct PlayRecord {
        SoundType type;
        bool exclusive;
        float volume;
        bool loop;
    };

    // Returns the clip's length when an exclusive playback started, else 0. Clip lengths come
    // with the audio device; until then a started playback also answers 0.
    static float Play(SoundType type, bool exclusive = false, float volume = 1.0f,
                      bool loop = false, float time = 0.0f);
    // By name, case-insensitively, from time 0; an unknown name or "NULL" plays nothing.
    static float Play(const std::string& type_str, bool exclusive = false, float volume = 1.0f,
                      bool loop = false);
    // The exclusive player of type, or nullptr.
    static AudioSource* FindAudioSource(SoundType type);
    static bool isPlaying(SoundType type);
    // Stops the exclusive player only; shared one-shots play out.
    static void Stop(SoundType type);
    static void Stop(const std::string& type_str);
    // Tweens the exclusive player's volume linearly, then runs callback (may be empty).
    static void Fade(SoundType type, float targetVolume, float duration,
                     std::function<void()> callback);
    static void StopAll();

    static void startHomeBGM();
    static void FadeOutHomeBGM();
    static void startBGM();
    static void stopBGM();

    static const std::map<std::string, AudioSource>& sources();
    // Accepted plays in order (a muted effect or "NULL" is not one).
    static const std::vector<PlayRecord>& played();
    static int PlayCount(SoundType type);
    // Forgets every player and record (the state is process-wide).
    static void ResetForTests();
};

}  // namespace zephurra
