#pragma once
// ParticleSystem: a burst effect. Play emits burstCount particles at once (again every
// duration when looping), each living startLifetime seconds; a system that does not loop plays
// until both its duration and its particles are over, a looping one until Stop. With
// playOnAwake it plays each time it is enabled; disabling it stops it. Play on an inactive or
// disabled system does nothing. Headless, the particles are counted, not moved; the renderer
// draws them from time() and the start values.

#include "engine/core/Color.h"
#include "engine/core/Component.h"

namespace engine {

class ParticleSystem : public Component {
  public:
    float duration = 1.0f;
    int burstCount = 10;
    float startSpeed = 2.0f;
    float startSize = 0.2f;
    float startLifetime = 0.6f;
    Color startColor = Color::white;
    bool playOnAwake = true;
    bool loop = false;

    // Restarts from time 0.
    void Play();
    // Ends the effect and clears its particles.
    void Stop();
    bool isPlaying() const { return playing_; }
    // Seconds since Play (scaled time).
    float time() const { return time_; }
    // Particles alive now.
    int particleCount() const;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    // Looping with a duration to repeat by.
    bool repeats() const;

    bool playing_ = false;
    float time_ = 0.0f;
};

}  // namespace engine
