#pragma once
// Synth: the few building blocks the sounds are made of: oscillators, a seeded noise, envelopes,
// a one-pole filter, and a mono track that voices are mixed into.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace synth {

constexpr int kRate = 22050;
constexpr float kPi = 3.14159265f;

// Deterministic white noise in [-1, 1].
class Noise {
  public:
    explicit Noise(std::uint32_t seed) : state_(seed * 2654435761u + 1) {}
    float Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<float>(state_ >> 8) / static_cast<float>(1 << 23) - 1.0f;
    }

  private:
    std::uint32_t state_;
};

// One-pole low-pass; cutoff in Hz.
class LowPass {
  public:
    float Process(float x, float cutoff) {
        const float a = 1.0f - std::exp(-2.0f * kPi * cutoff / kRate);
        y_ += a * (x - y_);
        return y_;
    }

  private:
    float y_ = 0;
};

inline float Sine(float phase) {
    return std::sin(2 * kPi * phase);
}
inline float Square(float phase) {
    return phase - std::floor(phase) < 0.5f ? 1.0f : -1.0f;
}
inline float Saw(float phase) {
    return 2 * (phase - std::floor(phase)) - 1;
}
inline float Tri(float phase) {
    const float f = phase - std::floor(phase);
    return f < 0.5f ? 4 * f - 1 : 3 - 4 * f;
}
// Frequency of a MIDI note.
inline float Note(int midi) {
    return 440.0f * std::pow(2.0f, (midi - 69) / 12.0f);
}
// Attack then exponential decay with time constant `decay`; 0 before t = 0.
inline float Pluck(float t, float attack, float decay) {
    if (t < 0)
        return 0;
    return t < attack ? t / attack : std::exp(-(t - attack) / decay);
}

class Track {
  public:
    explicit Track(float seconds) : samples_(static_cast<std::size_t>(seconds * kRate), 0.0f) {}

    std::size_t size() const { return samples_.size(); }
    float& at(std::size_t i) { return samples_[i]; }
    float seconds() const { return static_cast<float>(samples_.size()) / kRate; }

    // Adds voice(t) for t in [0, length) starting at `start` seconds.
    // With wrap, what runs past the end sounds at the start (a track that loops whole).
    template <typename Voice>
    void Add(float start, float length, Voice voice, bool wrap = false) {
        const auto first = static_cast<std::ptrdiff_t>(std::lround(start * kRate));
        const auto count = static_cast<std::ptrdiff_t>(length * kRate);
        const auto size = static_cast<std::ptrdiff_t>(samples_.size());
        for (std::ptrdiff_t i = 0; i < count; ++i) {
            std::ptrdiff_t at = first + i;
            if (wrap && size > 0)
                at = ((at % size) + size) % size;
            if (at < 0 || at >= size)
                continue;
            samples_[static_cast<std::size_t>(at)] += voice(static_cast<float>(i) / kRate);
        }
    }
    // Scales to `peak` and fades the last `fadeOut` seconds.
    void Finish(float peak, float fadeOut = 0.01f);
    bool WriteWav(const std::string& file) const;

  private:
    std::vector<float> samples_;
};

}  // namespace synth
