#pragma once
// The audio layer's part of one engine: the live players, advanced at the start of every frame
// (before Update reads them) and given their volumes after the tweens ran.

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

namespace engine {

class AudioSource;

class AudioSystem {
  public:
    explicit AudioSystem(Engine& engine);

    static void Add(AudioSource* source);

  private:
    void Advance();
    void SyncVolumes();

    std::vector<Ref<AudioSource>> sources_;
};

}  // namespace engine
