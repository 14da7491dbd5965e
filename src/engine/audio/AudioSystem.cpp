#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"

namespace engine {

AudioSystem::AudioSystem(Engine& engine) {
    // The engine ends with its extensions, so the hooks never outlive this.
    engine.AddFrameHook(FramePhase::Input, [this] { Advance(); });
    engine.AddFrameHook(FramePhase::Draw, [this] { SyncVolumes(); });
}

void AudioSystem::Add(AudioSource* source) {
    if (Engine* engine = Engine::Current())
        engine->Extension<AudioSystem>().sources_.emplace_back(source);
}

void AudioSystem::Advance() {
    std::erase_if(sources_, [](const Ref<AudioSource>& source) { return source.get() == nullptr; });
    const float dt = Time::unscaledDeltaTime();
    // A player may make another inside Advance; iterate over a copy.
    const auto sources = sources_;
    for (const Ref<AudioSource>& source : sources) {
        if (AudioSource* live = source.get())
            live->Advance(dt);
    }
}

void AudioSystem::SyncVolumes() {
    for (const Ref<AudioSource>& source : sources_) {
        if (AudioSource* live = source.get())
            live->SyncVolume();
    }
}

}  // namespace engine
