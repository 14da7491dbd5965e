// The sound effects: short, bright and distinct, each one made from a few voices.
#include <cmath>
#include <functional>
#include <map>

#include "Sounds.h"

namespace synth {
namespace {

Track Click() {
    Track t(0.06f);
    // The phase counts cycles, so its slope is the pitch: 1300 + 400 * s, a slight rise from 1300
    // to 1324 Hz over the 0.06 s.
    t.Add(0, 0.06f,
          [](float s) { return Sine(1300 * s + 200 * s * s) * Pluck(s, 0.002f, 0.012f); });
    return t;
}

// A thump falling from `from` to `to` Hz with a burst of filtered noise on top.
Track Blast(float seconds, float from, float to, float noiseCut, float noiseLevel,
            std::uint32_t seed) {
    Track t(seconds);
    float phase = 0;
    // The pitch changes from sample to sample, so the phase is summed step by step; Sine(f * s)
    // would rescale the whole past phase and bend the sweep. The sum is a local captured by
    // reference, which needs Add to run the voice in sample order before it returns.
    t.Add(0, seconds, [&](float s) {
        const float f = to + (from - to) * std::exp(-s * 12);
        phase += f / kRate;
        return Sine(phase) * Pluck(s, 0.003f, seconds * 0.3f);
    });
    Noise noise(seed);
    LowPass low;
    t.Add(0, seconds, [&](float s) {
        // The noise darkens as it fades: with noiseCut 2500 the cutoff starts at 2700, is near
        // 1120 after 0.25 s and never falls below 200.
        const float cut = noiseCut * std::exp(-s * 4) + 200;
        return low.Process(noise.Next(), cut) * noiseLevel * Pluck(s, 0.002f, seconds * 0.22f);
    });
    return t;
}

Track Explosion() {
    Track t = Blast(1.4f, 160, 35, 3000, 2.2f, 7);
    // Seed 8 differs from the 7 given to Blast, so the rumble is not the blast's own noise heard
    // 0.05 s late.
    Noise noise(8);
    LowPass low;
    t.Add(0.05f, 1.2f, [&](float s) {  // rumble that rolls on
        return low.Process(noise.Next(), 400) * 1.6f * Pluck(s, 0.05f, 0.45f);
    });
    return t;
}

Track Pew(float seconds, float from, float to, float duty, std::uint32_t seed) {
    Track t(seconds);
    float phase = 0;
    t.Add(0, seconds, [&](float s) {
        const float f = to + (from - to) * std::exp(-s * 30);
        phase += f / kRate;
        // The fraction of the phase is the place in the cycle; a duty of 0.3 holds the wave high
        // for 30% of it, a thinner tone than an even square.
        const float wave = phase - std::floor(phase) < duty ? 1.0f : -1.0f;
        return wave * 0.4f * Pluck(s, 0.002f, seconds * 0.35f);
    });
    Noise noise(seed);
    t.Add(0, 0.03f, [&](float s) { return noise.Next() * 0.5f * Pluck(s, 0.001f, 0.01f); });
    return t;
}

Track Lob() {
    Track t(0.5f);
    float phase = 0;
    t.Add(0, 0.35f, [&](float s) {
        phase += (300 + 500 * s / 0.35f) / kRate;
        return Sine(phase) * 0.7f * Pluck(s, 0.01f, 0.15f);
    });
    Track thump = Blast(0.3f, 180, 60, 1500, 1.0f, 12);
    // Mixes a separate track in, sample by sample. The thump's 0.3 s fit in the 0.5 s of t; a
    // longer one would index past its end.
    for (std::size_t i = 0; i < thump.size(); ++i)
        t.at(i) += thump.at(i) * 0.8f;
    return t;
}

Track Sniper() {
    Track t = Blast(0.7f, 500, 90, 9000, 2.5f, 21);
    float phase = 0;
    t.Add(0, 0.7f, [&](float s) {  // the ring of a long barrel
        phase += 1700.0f / kRate;
        return Sine(phase) * 0.25f * Pluck(s, 0.001f, 0.12f);
    });
    return t;
}

Track Flamer() {
    Track t(0.7f);
    Noise noise(31);
    LowPass low;
    LowPass low2;
    t.Add(0, 0.7f, [&](float s) {
        const float cut = 800 + 2500 * std::sin(kPi * s / 0.7f);
        const float n = low.Process(noise.Next(), cut) - low2.Process(noise.Next(), 150) * 0.5f;
        // Half a turn of sine fades in from zero and back to zero over the 0.7 s. The min keeps
        // the angle from passing kPi, where the sine would turn negative.
        return n * 2.5f * std::sin(kPi * std::min(s / 0.7f, 1.0f));
    });
    return t;
}

Track Damage() {
    Track t(0.4f);
    // The partials are not whole multiples of 523, which sounds like struck metal. Higher ones die
    // sooner: the last Pluck argument is 0.127 for 523 and 0.080 for 3011.
    for (float f : {523.0f, 1391.0f, 2177.0f, 3011.0f})
        t.Add(0, 0.4f,
              [=](float s) { return Sine(f * s) * 0.3f * Pluck(s, 0.001f, 0.07f + 300 / f / 10); });
    Noise noise(41);
    t.Add(0, 0.05f, [&](float s) { return noise.Next() * 0.6f * Pluck(s, 0.001f, 0.015f); });
    return t;
}

// Notes on a square lead with a soft echo: {midi, start, length}.
struct Tone {
    int midi;
    float start;
    float length;
};
Track Jingle(float seconds, const std::vector<Tone>& tones, float duty, float echo) {
    Track t(seconds);
    for (const Tone& tone : tones) {
        const float f = Note(tone.midi);
        // Pass 0 is the note itself, the others are repeats 0.12 s apart. An echo of 0.35 gives
        // gains of 1, 0.35 and 0.12. An echo of 0, as in coin, still gives 1 for the note, since
        // pow(0, 0) is 1, and silences the repeats.
        for (int e = 0; e < 3; ++e) {
            const float gain = std::pow(echo, static_cast<float>(e));
            t.Add(tone.start + e * 0.12f, tone.length, [=](float s) {
                const float ph = f * s;
                const float wave = ph - std::floor(ph) < duty ? 1.0f : -1.0f;
                return (wave * 0.25f + Sine(ph) * 0.4f) * gain *
                       Pluck(s, 0.005f, tone.length * 0.45f);
            });
        }
    }
    return t;
}

Track Can() {
    Track t(0.35f);
    Noise noise(51);
    t.Add(0, 0.02f, [&](float s) { return noise.Next() * Pluck(s, 0.001f, 0.006f); });
    t.Add(0.015f, 0.33f, [](float s) {
        return (Sine(1568 * s) + 0.5f * Sine(3136 * s)) * 0.5f * Pluck(s, 0.002f, 0.09f);
    });
    return t;
}

Track Tracks() {
    // One second that loops seamlessly: every rhythm is a whole number of cycles in it.
    Track t(1.0f);
    Noise noise(61);
    LowPass low;
    t.Add(0, 1.0f, [&](float s) {
        // Twelve swells a second, between 0.1 and 1.0. std::sin takes radians, hence 2 * kPi,
        // while Sine counts cycles.
        const float chug = 0.55f + 0.45f * std::sin(2 * kPi * 12 * s);
        return low.Process(noise.Next(), 500) * 2.0f * chug + Sine(55 * s) * 0.15f;
    });
    for (int k = 0; k < 6; ++k) {
        t.Add(k / 6.0f, 0.05f, [](float s) {
            return (Sine(900 * s) + Sine(1370 * s)) * 0.12f * Pluck(s, 0.001f, 0.012f);
        });
    }
    return t;
}

Track Whistle() {
    Track t(0.9f);
    float phase = 0;
    t.Add(0, 0.85f, [&](float s) {
        const float f = 2900 + 120 * Sine(38 * s);  // the pea's trill
        phase += f / kRate;
        // Rises over 20 ms, holds at 1, then falls to 0 over the last 50 ms, so the voice ends
        // without a click. The 0.85 here must match the length given to Add.
        const float env = std::min(s / 0.02f, 1.0f) * std::min((0.85f - s) / 0.05f, 1.0f);
        return (Sine(phase) + 0.2f * Sine(2 * phase)) * 0.6f * env;
    });
    return t;
}

Track Beep(float seconds, int midi) {
    Track t(seconds);
    const float f = Note(midi);
    t.Add(0, seconds, [=](float s) {
        // The 5 ms rise avoids a click. The decay scales with the length, so a beep of whatever
        // length ends near exp(-1 / 0.6), about 0.19.
        const float env = std::min(s / 0.005f, 1.0f) * std::exp(-s / (seconds * 0.6f));
        return (Square(f * s) * 0.3f + Sine(f * s) * 0.5f) * env;
    });
    return t;
}

}  // namespace

// Maps names to functions, so no sound is computed until its entry is called. Noise, filters and
// phases are made afresh inside the call, so none carries over to the next. The map sorts its
// keys: walking it does not follow the order of this list.
std::map<std::string, std::function<Track()>> Effects() {
    return {
        {"click", Click},
        {"explosion", Explosion},
        {"shot0", [] { return Blast(0.45f, 220, 55, 2500, 1.6f, 2); }},
        {"shot1", Lob},
        {"shot2", [] { return Blast(0.4f, 300, 80, 6000, 2.8f, 4); }},
        {"shot3", [] { return Pew(0.16f, 1200, 320, 0.3f, 5); }},
        {"shot4", Sniper},
        {"shot5", Flamer},
        {"damage", Damage},
        {"levelup",
         [] {
             return Jingle(1.3f,
                           {{72, 0, 0.15f}, {76, 0.1f, 0.15f}, {79, 0.2f, 0.15f}, {84, 0.3f, 0.6f}},
                           0.25f, 0.35f);
         }},
        {"can", Can},
        {"catapiller", Tracks},
        {"down",
         [] {
             return Jingle(1.1f, {{76, 0, 0.2f}, {72, 0.18f, 0.2f}, {67, 0.36f, 0.5f}}, 0.5f, 0.3f);
         }},
        {"coin",
         [] {
             return Jingle(0.4f, {{83, 0, 0.07f}, {88, 0.07f, 0.25f}}, 0.5f, 0.0f);
         }},
        {"whistle", Whistle},
        {"count", [] { return Beep(0.18f, 81); }},
        {"result",
         [] {
             return Jingle(2.2f,
                           {{67, 0, 0.2f},
                            {72, 0.2f, 0.2f},
                            {76, 0.4f, 0.2f},
                            {79, 0.6f, 0.3f},
                            {76, 0.9f, 0.15f},
                            {79, 1.05f, 0.9f}},
                           0.25f, 0.4f);
         }},
        {"ready", [] { return Beep(0.3f, 76); }},
        {"go",
         [] {
             return Jingle(0.7f, {{84, 0, 0.5f}, {79, 0, 0.5f}, {76, 0, 0.5f}}, 0.5f, 0.25f);
         }},
    };
}

}  // namespace synth
