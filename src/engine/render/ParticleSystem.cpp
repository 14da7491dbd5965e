/*
 * Runs a burst effect from a single clock, time_, and works out the live particle count from it
 * instead of storing particles. Play and Stop reset the clock and Update advances it.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"

namespace engine {

void ParticleSystem::Play() {
    if (!isActiveAndEnabled())
        return;
    playing_ = true;
    time_ = 0.0f;
}

void ParticleSystem::Stop() {
    playing_ = false;
    time_ = 0.0f;
}

bool ParticleSystem::repeats() const {
    return loop && duration > 0.0f;
}

int ParticleSystem::particleCount() const {
    if (!playing_ || burstCount <= 0)
        return 0;
    if (!repeats())
        return time_ < startLifetime ? burstCount : 0;
    // Bursts at k * duration; those younger than startLifetime are alive.
    const int last = static_cast<int>(std::floor(time_ / duration));
    // With duration 1, startLifetime 2.5 and time_ 3.2, last is 3 and first is 0 + 1 = 1, so three
    // bursts are alive.
    const int first =
        std::max(0, static_cast<int>(std::floor((time_ - startLifetime) / duration)) + 1);
    return last >= first ? (last - first + 1) * burstCount : 0;
}

void ParticleSystem::OnEnable() {
    if (playOnAwake)
        Play();
}

void ParticleSystem::OnDisable() {
    Stop();
}

void ParticleSystem::Update() {
    if (!playing_)
        return;
    time_ += Time::deltaTime();
    if (!repeats() && time_ >= std::max(duration, startLifetime))
        Stop();
}

}  // namespace engine
