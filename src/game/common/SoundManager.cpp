#include "game/common/SoundManager.h"

#include <algorithm>

#include "game/storage/LocalDataManager.h"

namespace zephurra {
namespace {

constexpr float kHomeMusicVolume = 0.15f;
constexpr float kBattleMusicVolume = 0.27f;

std::map<std::string, SoundManager::AudioSource>& Sources() {
    static std::map<std::string, SoundManager::AudioSource> sources;
    return sources;
}

std::vector<SoundManager::PlayRecord>& Records() {
    static std::vector<SoundManager::PlayRecord> records;
    return records;
}

std::string KeyOf(SoundType type, bool exclusive) {
    return "se" + SoundTypeName(type) + (exclusive ? "exclusive" : "");
}

bool IsMusic(SoundType type) {
    return type == SoundType::BGM1 || type == SoundType::BGM2;
}

}  // namespace

float SoundManager::Play(SoundType type, bool exclusive, float volume, bool loop, float time) {
    if (type == SoundType::Null)
        return 0.0f;
    if (!IsMusic(type) && !LocalDataManager::se())
        return 0.0f;
    const std::string key = KeyOf(type, exclusive);
    auto [it, created] = Sources().try_emplace(key);
    AudioSource& source = it->second;
    if (created)
        source.name = "AudioSource_" + key;
    // Also on a running exclusive sound: the new volume applies to it.
    source.volume = volume;
    Records().push_back({type, exclusive, volume, loop});
    if (!exclusive) {
        source.clip = "sounds/" + SoundTypeName(type);
        ++source.oneShots;
        return 0.0f;
    }
    if (source.isPlaying)
        return 0.0f;
    source.clip = "sounds/" + SoundTypeName(type);
    source.loop = loop;
    source.time = time;
    source.isPlaying = true;
    return 0.0f;
}

float SoundManager::Play(const std::string& type_str, bool exclusive, float volume, bool loop) {
    const std::optional<SoundType> type = ParseSoundType(type_str);
    if (!type)
        return 0.0f;
    return Play(*type, exclusive, volume, loop, 0.0f);
}

SoundManager::AudioSource* SoundManager::FindAudioSource(SoundType type) {
    const auto it = Sources().find(KeyOf(type, true));
    return it == Sources().end() ? nullptr : &it->second;
}

bool SoundManager::isPlaying(SoundType type) {
    const AudioSource* source = FindAudioSource(type);
    return source != nullptr && source->isPlaying;
}

void SoundManager::Stop(SoundType type) {
    if (AudioSource* source = FindAudioSource(type))
        source->isPlaying = false;
}

void SoundManager::Stop(const std::string& type_str) {
    if (const std::optional<SoundType> type = ParseSoundType(type_str))
        Stop(*type);
}

void SoundManager::Fade(SoundType type, float targetVolume, float duration,
                        std::function<void()> callback) {
    AudioSource* source = FindAudioSource(type);
    if (source == nullptr)
        return;
    const std::string key = KeyOf(type, true);
    source->fade.Kill();
    source->fade =
        engine::Tween::Value(source->volume, targetVolume, duration, [key](float volume) {
            const auto it = Sources().find(key);
            if (it != Sources().end())
                it->second.volume = volume;
        });
    if (callback)
        source->fade.OnComplete(std::move(callback));
}

void SoundManager::StopAll() {
    for (int i = 0; i < kSoundTypeCount; ++i)
        Stop(static_cast<SoundType>(i));
}

void SoundManager::startHomeBGM() {
    Stop(SoundType::BGM1);
    AudioSource* existing = FindAudioSource(SoundType::BGM2);
    const bool alreadyPlaying = existing != nullptr && existing->isPlaying;
    if (existing != nullptr)
        existing->fade.Kill();
    Play(SoundType::BGM2, true, 0.0f, true, 0.0f);
    if (alreadyPlaying) {
        existing->volume = kHomeMusicVolume;
        return;
    }
    Fade(SoundType::BGM2, kHomeMusicVolume, 1.0f, nullptr);
}

void SoundManager::FadeOutHomeBGM() {
    Fade(SoundType::BGM2, 0.0f, 1.2f, [] { Stop(SoundType::BGM2); });
}

void SoundManager::startBGM() {
    Play(SoundType::BGM1, true, kBattleMusicVolume, false, 0.0f);
}

void SoundManager::stopBGM() {
    Stop(SoundType::BGM1);
}

const std::map<std::string, SoundManager::AudioSource>& SoundManager::sources() {
    return Sources();
}

const std::vector<SoundManager::PlayRecord>& SoundManager::played() {
    return Records();
}

int SoundManager::PlayCount(SoundType type) {
    return static_cast<int>(std::count_if(Records().begin(), Records().end(),
                                          [type](const PlayRecord& r) { return r.type == type; }));
}

void SoundManager::ResetForTests() {
    for (auto& [key, source] : Sources())
        source.fade.Kill();
    Sources().clear();
    Records().clear();
}

}  // namespace zephurra
