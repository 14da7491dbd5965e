/*
 * Plays and controls sounds by finding or making a player for a key, loading its clip and
 * recording the request. Players, clips and records sit in one SoundState reached through the
 * current engine; without an engine, calls do nothing and return zero, null, false or empty.
 * Stopping, fading and the two music tracks build on Play and on a lookup of exclusive players,
 * which finds one only after an exclusive Play has made it.
 */
#include "game/common/SoundManager.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Resources.h"
#include "engine/tween/Tween.h"
#include "game/storage/LocalDataManager.h"

namespace zephurra {
namespace {

constexpr float kHomeMusicVolume = 0.15f;
constexpr float kBattleMusicVolume = 0.27f;

// Holds the battle music inside its loop window, every frame after its intro.
class BattleMusicLoop : public engine::Component {
  public:
    engine::Ref<engine::AudioSource> source;

    void LateUpdate() override {
        engine::AudioSource* music = source.get();
        // Past 95.9 s the position jumps to 16.005 s, so a pass lasts about 79.9 s. The overshoot
        // is dropped: 95.91 also lands on 16.005.
        if (music != nullptr && music->isPlaying() && music->time() > SoundManager::kBattleLoopEnd)
            music->SetTime(SoundManager::kBattleLoopStart);
    }
};

// The service's state lives with the engine, as its player objects do.
struct SoundState {
    std::map<std::string, engine::Ref<engine::AudioSource>> source_objects;
    std::map<std::string, std::shared_ptr<engine::AudioClip>> audioClipList;
    // Paths already warned about, so that a missing clip is logged once although each later play
    // tries to load it again.
    std::vector<std::string> missingClips;
    // The battle music player that already carries a BattleMusicLoop; startBGM compares against
    // it.
    engine::Ref<engine::AudioSource> BGMsource;
    std::vector<SoundManager::PlayRecord> records;
};

// Null when there is no current engine, so callers check before use.
SoundState* State() {
    engine::Engine* engine = engine::Engine::Current();
    return engine != nullptr ? &engine->Extension<SoundState>() : nullptr;
}

// For example shot0 gives "seshot0", or "seshot0exclusive" for its exclusive player.
std::string KeyOf(SoundType type, bool exclusive) {
    return "se" + SoundTypeName(type) + (exclusive ? "exclusive" : "");
}

bool IsMusic(SoundType type) {
    return type == SoundType::BGM1 || type == SoundType::BGM2;
}

// A key whose reference has gone null gets a new player in the same entry, so a destroyed player
// is replaced on next use.
engine::AudioSource* Player(SoundState& state, const std::string& key) {
    if (engine::AudioSource* existing = state.source_objects[key].get())
        return existing;
    engine::GameObject* object = engine::GameObject::Create("AudioSource_" + key);
    engine::Object::DontDestroyOnLoad(object);
    auto* source = object->AddComponent<engine::AudioSource>();
    state.source_objects[key] = source;
    return source;
}

}  // namespace

std::shared_ptr<engine::AudioClip> SoundManager::LoadAudioClip(const std::string& path) {
    SoundState* state = State();
    if (state == nullptr)
        return nullptr;
    if (const auto found = state->audioClipList.find(path); found != state->audioClipList.end())
        return found->second;
    auto clip = engine::Resources::Load<engine::AudioClip>("sounds/" + path);
    if (clip != nullptr) {
        // Only found clips are cached; a failed load leaves no null entry behind.
        state->audioClipList[path] = clip;
    } else if (std::find(state->missingClips.begin(), state->missingClips.end(), path) ==
               state->missingClips.end()) {
        state->missingClips.push_back(path);
        engine::Log::Warningf("no clip sounds/{}; it plays silently", path);
    }
    return clip;
}

void SoundManager::PrepareClips() {
    for (int i = 0; i < kSoundTypeCount; ++i) {
        const auto type = static_cast<SoundType>(i);
        // Null has no sound, and loading it would log "sounds/NULL" as missing.
        if (type == SoundType::Null)
            continue;
        if (const auto clip = LoadAudioClip(SoundTypeName(type)))
            clip->PrepareDeviceCopy();
    }
}

float SoundManager::Play(SoundType type, bool exclusive, float volume, bool loop, float time) {
    if (type == SoundType::Null || static_cast<int>(type) < 0 ||
        static_cast<int>(type) >= kSoundTypeCount)
        return 0.0f;
    // The effects setting mutes everything but the two music tracks, and a muted effect creates
    // neither player nor record.
    if (!IsMusic(type) && !LocalDataManager::se())
        return 0.0f;
    SoundState* state = State();
    if (state == nullptr)
        return 0.0f;
    engine::AudioSource* source = Player(*state, KeyOf(type, exclusive));
    // Also on a running exclusive sound: the new volume applies to it.
    source->volume = volume;
    // Recorded before the clip is loaded and before the running check, so a missing clip or an
    // exclusive sound that is already playing still counts as a play.
    state->records.push_back({type, exclusive, volume, loop});
    const std::string name = SoundTypeName(type);
    if (!exclusive) {
        source->PlayOneShot(LoadAudioClip(name));
        return 0.0f;
    }
    // A running exclusive sound is not restarted: the new loop and time are ignored, and 0 tells
    // the caller that nothing started.
    if (source->isPlaying())
        return 0.0f;
    source->clip = LoadAudioClip(name);
    source->loop = loop;
    source->SetTime(time);
    source->Play();
    return source->clip != nullptr ? source->clip->length() : 0.0f;
}

float SoundManager::Play(const std::string& type_str, bool exclusive, float volume, bool loop) {
    // An unknown name ends here, while "NULL" parses to SoundType::Null and is turned away by the
    // other overload.
    const std::optional<SoundType> type = ParseSoundType(type_str);
    if (!type)
        return 0.0f;
    return Play(*type, exclusive, volume, loop, 0.0f);
}

SoundManager::AudioSource* SoundManager::FindAudioSource(SoundType type) {
    SoundState* state = State();
    if (state == nullptr)
        return nullptr;
    // Uses find, not operator[], so that asking about a sound never played adds no empty entry.
    const auto found = state->source_objects.find(KeyOf(type, true));
    return found == state->source_objects.end() ? nullptr : found->second.get();
}

bool SoundManager::isPlaying(SoundType type) {
    const AudioSource* source = FindAudioSource(type);
    return source != nullptr && source->isPlaying();
}

void SoundManager::Stop(SoundType type) {
    if (AudioSource* source = FindAudioSource(type))
        source->Stop();
}

void SoundManager::Stop(const std::string& type_str) {
    if (const std::optional<SoundType> type = ParseSoundType(type_str))
        Stop(*type);
}

// Starts from the player's current volume. Without an exclusive player it returns at once and
// callback is not run.
void SoundManager::Fade(SoundType type, float targetVolume, float duration,
                        std::function<void()> callback) {
    AudioSource* source = FindAudioSource(type);
    if (source == nullptr)
        return;
    // The tween outlives this call, so it holds a Ref and checks it at each step instead of
    // keeping a raw pointer to a player that may be destroyed.
    engine::Ref<AudioSource> target = source;
    // Ends an earlier fade first; otherwise two tweens would write the same volume.
    engine::Tween::KillTarget(source);
    auto fade = engine::Tween::Value(source->volume, targetVolume, duration, [target](float v) {
                    if (AudioSource* live = target.get())
                        live->volume = v;
                }).SetTarget(source);
    if (callback)
        fade.OnComplete(std::move(callback));
}

void SoundManager::StopAll() {
    for (int i = 0; i < kSoundTypeCount; ++i)
        Stop(static_cast<SoundType>(i));
}

void SoundManager::startHomeBGM() {
    Stop(SoundType::BGM1);
    AudioSource* existing = FindAudioSource(SoundType::BGM2);
    // A fade-out from FadeOutHomeBGM may still be running; left alive, it would lower the volume
    // and then stop the music that is wanted again.
    if (existing != nullptr)
        engine::Tween::KillTarget(existing);
    // Must be read before Play, which would make it true in either case. Play also sets a running
    // track's volume to 0, which is why the branch below restores it.
    const bool wasPlaying = existing != nullptr && existing->isPlaying();
    Play(SoundType::BGM2, true, 0.0f, true, 0.0f);
    // Back on the home view while it plays: full volume at once.
    if (wasPlaying) {
        existing->volume = kHomeMusicVolume;
        return;
    }
    Fade(SoundType::BGM2, kHomeMusicVolume, 1.0f, nullptr);
}

void SoundManager::FadeOutHomeBGM() {
    Fade(SoundType::BGM2, 0.0f, 1.2f, [] { Stop(SoundType::BGM2); });
}

void SoundManager::startBGM() {
    // Not looped by the player, since BattleMusicLoop repeats only the part after the intro. If
    // the track is already running, this only resets its volume.
    Play(SoundType::BGM1, true, kBattleMusicVolume, false, 0.0f);
    SoundState* state = State();
    AudioSource* music = FindAudioSource(SoundType::BGM1);
    // One loop component per player: a second call with the same player stops here, while a newly
    // made player gets its own.
    if (state == nullptr || music == nullptr || state->BGMsource.get() == music)
        return;
    state->BGMsource = music;
    music->gameObject()->AddComponent<BattleMusicLoop>()->source = music;
}

void SoundManager::stopBGM() {
    Stop(SoundType::BGM1);
}

std::map<std::string, SoundManager::AudioSource*> SoundManager::sources() {
    std::map<std::string, AudioSource*> live;
    if (SoundState* state = State()) {
        for (const auto& [key, source] : state->source_objects) {
            // Entries whose player is gone are left out, so every returned pointer is non-null.
            if (AudioSource* s = source.get())
                live[key] = s;
        }
    }
    return live;
}

const std::vector<SoundManager::PlayRecord>& SoundManager::played() {
    // Gives the returned reference something to refer to when there is no engine.
    static const std::vector<PlayRecord> none;
    SoundState* state = State();
    return state != nullptr ? state->records : none;
}

int SoundManager::PlayCount(SoundType type) {
    // Counts shared and exclusive plays alike.
    const auto& records = played();
    return static_cast<int>(std::count_if(records.begin(), records.end(),
                                          [type](const PlayRecord& r) { return r.type == type; }));
}

void SoundManager::ResetForTests() {
    SoundState* state = State();
    if (state == nullptr)
        return;
    // Tweens are ended before their player is destroyed. The assignment afterwards also empties
    // the clip cache and the list of missing clips, so clips load, and warn, afresh.
    for (auto& [key, source] : state->source_objects) {
        if (AudioSource* s = source.get()) {
            engine::Tween::KillTarget(s);
            engine::Object::Destroy(s->gameObject());
        }
    }
    *state = SoundState{};
}

}  // namespace zephurra
