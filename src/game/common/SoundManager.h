#pragma once
// SoundManager: every sound effect and both music tracks, played by SoundType. Each sound has
// at most two players: a shared one for overlapping one-shots (key "se" + name) and an
// exclusive one that plays one clip at a time and can loop, fade, be asked and be stopped
// (key "se" + name + "exclusive"). Players are objects named "AudioSource_" + key, made on
// first use, kept across scene loads and for the run (the engine's life); clips are loaded
// once from "sounds/" + name.
//
// The players sound through the audio device when one is open and keep the same state when
// none is (headless). A clip that cannot be found plays silence, so the state does not
// depend on whether the generated sounds were built.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "game/common/SoundType.h"

namespace zephurra {

class SoundManager {
  public:
    using AudioSource = engine::AudioSource;
    struct PlayRecord {
        SoundType type;
        bool exclusive;
        float volume;
        bool loop;
    };
    // The battle music loops over this window after its intro.
    static constexpr float kBattleLoopStart = 16.005f;
    static constexpr float kBattleLoopEnd = 95.9f;

    // Returns the clip's length when an exclusive playback started, else 0.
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

    // Loads every sound and, when an audio device is open, starts making their device copies
    // on a worker thread, so that the first time one sounds (the battle music at the start of a
    // match) it neither stalls that frame nor starts late. For a calm moment after start-up.
    static void PrepareClips();
    // Cached "sounds/" + path; nullptr when there is no such clip.
    static std::shared_ptr<engine::AudioClip> LoadAudioClip(const std::string& path);

    // The players by key.
    static std::map<std::string, AudioSource*> sources();
    // Accepted plays in order (a muted effect or "NULL" is not one).
    static const std::vector<PlayRecord>& played();
    static int PlayCount(SoundType type);
    // Forgets every player and record of the current engine.
    static void ResetForTests();
};

}  // namespace zephurra
