// The two music tracks: chords on a soft pad, a bass line, a lead and drums.
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "Sounds.h"

namespace synth {
namespace {

using Chord = std::array<int, 3>;
// MIDI notes, root first, then third and fifth. The order matters: the bass builds on chord[0],
// and the leads pick their notes by index.
const Chord Am{57, 60, 64}, F{53, 57, 60}, C{60, 64, 67}, G{55, 59, 62}, Em{52, 55, 59},
    Dm{50, 53, 57};

// Holds a reference, so the track must outlive the band. The same wrap goes to each Add, which
// makes it one choice for the whole piece.
struct Band {
    Track& track;
    float beat;
    bool wrap;

    void Pad(float at, float length, const Chord& chord, float level) {
        for (int note : chord) {
            const float f = Note(note);
            track.Add(
                at, length + 0.3f,
                [=](float s) {
                    // After length the pad fades with a 0.1 s constant, down to exp(-3), about
                    // 0.05, when the extra 0.3 s are over, so a chord overlaps the start of the
                    // next bar.
                    const float env = std::min(s / 0.08f, 1.0f) *
                                      (s > length ? std::exp(-(s - length) / 0.1f) : 1.0f);
                    // 2.003 rather than 2 keeps the upper voice slightly off the octave, so the
                    // two drift against each other instead of locking.
                    return (Tri(f * s) + 0.3f * Tri(f * 2.003f * s)) * level * env;
                },
                wrap);
        }
    }
    void Bass(float at, int midi, float length, float level) {
        const float f = Note(midi);
        track.Add(
            at, length,
            [=](float s) {
                return (Tri(f * s) * 0.8f + Square(f * s) * 0.2f) * level *
                       Pluck(s, 0.004f, length * 0.6f);
            },
            wrap);
    }
    void Lead(float at, int midi, float length, float level, float duty) {
        const float f = Note(midi);
        track.Add(
            at, length + 0.1f,
            [=](float s) {
                // The wobble multiplies the whole phase, so its pitch swing grows with s, by about
                // 0.003 * 2 * pi * 5 = 0.094 of the pitch per second. Short notes stay nearly
                // steady and held ones waver more.
                const float ph = f * s * (1 + 0.003f * Sine(5 * s));
                const float wave = ph - std::floor(ph) < duty ? 1.0f : -1.0f;
                return (wave * 0.5f + Sine(ph) * 0.5f) * level * Pluck(s, 0.006f, length * 0.7f);
            },
            wrap);
    }
    void Bell(float at, int midi, float level) {
        const float f = Note(midi);
        track.Add(
            at, 1.5f,
            [=](float s) {
                return (Sine(f * s) + 0.35f * Sine(f * 2 * s) + 0.15f * Sine(f * 3.01f * s)) *
                       level * Pluck(s, 0.003f, 0.45f);
            },
            wrap);
    }
    void Kick(float at, float level) {
        track.Add(
            at, 0.3f,
            [=](float s) {
                // The phase is the integral of 50 + 100 * exp(-25 * s), a drop from 150 to 50 Hz.
                // In closed form it needs no running sum and so no state kept between samples.
                const float phase = 50 * s + (100.0f / 25) * (1 - std::exp(-s * 25));
                return Sine(phase) * level * Pluck(s, 0.002f, 0.09f);
            },
            wrap);
    }
    void Snare(float at, float level, std::uint32_t seed) {
        // A lambda's copied captures are const, yet Next has to advance the generator; the shared
        // pointer allows that and keeps the noise alive as long as the voice.
        auto noise = std::make_shared<Noise>(seed);
        track.Add(
            at, 0.25f,
            [=](float s) {
                return (noise->Next() * 0.8f + Sine(190 * s) * 0.4f) * level *
                       Pluck(s, 0.001f, 0.06f);
            },
            wrap);
    }
    void Hat(float at, float level, std::uint32_t seed) {
        auto noise = std::make_shared<Noise>(seed);
        auto last = std::make_shared<float>(0.0f);
        track.Add(
            at, 0.06f,
            [=](float s) {
                const float n = noise->Next();
                const float high = n - *last;  // a first difference keeps only the hiss
                *last = n;
                return high * level * Pluck(s, 0.001f, 0.015f);
            },
            wrap);
    }
};

}  // namespace

Track BattleMusic() {
    // 40 bars from 16.005 s to 95.9 s; the intro's 8 bars end exactly at 16.005 s.
    const float bar = (95.9f - 16.005f) / 40.0f;
    // A bar is 79.895 / 40 = 1.9974 s, so start comes to about 0.026 s. Bar 8 then falls on 16.005
    // s and bar 48 on 95.9 s.
    const float start = 16.005f - 8 * bar;
    const float beat = bar / 4;
    Track track(start + 49 * bar + 0.05f);
    Band band{track, beat, false};
    const std::array<std::array<Chord, 4>, 3> sections = {
        {{Am, F, C, G}, {F, G, Em, Am}, {Dm, Em, F, G}}};
    const std::array<int, 5> loopOrder = {0, 1, 0, 2, 1};
    const std::array<int, 8> arp = {0, 1, 2, 1, 3, 2, 1, 2};
    for (int b = 0; b < 49; ++b) {
        // Bar 48 repeats bar 8: the loop's first bar, heard again past its end.
        const int content = b >= 48 ? b - 40 : b;
        const bool intro = content < 8;
        // Bars 8 to 47 give indexes 0 to 4, eight bars each. If bar 48 were not mapped to 8, its
        // index would be 5, past the end of loopOrder.
        const int section = intro ? 0 : loopOrder[static_cast<std::size_t>((content - 8) / 8)];
        const Chord& chord =
            sections[static_cast<std::size_t>(section)][static_cast<std::size_t>(content % 4)];
        const float at = start + b * bar;
        band.Pad(at, bar, chord, intro && content < 2 ? 0.05f : 0.08f);
        // The bass enters with the intro's fifth bar, in eighths that jump between the root an
        // octave down and the root itself: 45 and 57 for Am.
        if (!intro || content >= 4) {
            for (int e = 0; e < 8; ++e)
                band.Bass(at + e * beat / 2, chord[0] - 12 + (e % 2 == 1 ? 12 : 0), beat / 2,
                          0.32f);
        }
        // Drums: kick on 1 and 3 (and the "and" of 3), snare on 2 and 4, eighth-note hats.
        for (int q = 0; q < 4; ++q) {
            if (q % 2 == 0)
                band.Kick(at + q * beat, 0.9f);
            if (!intro || content >= 4) {
                if (q % 2 == 1)
                    band.Snare(at + q * beat, 0.45f, static_cast<std::uint32_t>(b * 8 + q));
                band.Hat(at + q * beat, 0.18f, static_cast<std::uint32_t>(b * 16 + q));
                band.Hat(at + q * beat + beat / 2, 0.12f,
                         static_cast<std::uint32_t>(b * 16 + q + 8));
            }
        }
        // An offset of 2.5 beats is the "and" of 3; this extra kick sounds only in bars 2 and 3,
        // before the bass and hats enter.
        if (content == 2 || content == 3)
            band.Kick(at + 2.5f * beat, 0.7f);
        if (content == 7)  // a fill into the loop
            for (int k = 0; k < 4; ++k)
                band.Snare(at + 3 * beat + k * beat / 4, 0.35f + k * 0.08f,
                           static_cast<std::uint32_t>(900 + k));
        // The lead: arpeggios in the first sections, a held tune in the bridge.
        if (!intro && section != 2) {
            // The chord an octave up, plus the root above it; arp indexes these four. Am gives 69,
            // 72, 76 and 81, played as 69 72 76 72 81 76 72 76.
            const std::array<int, 4> tones = {chord[0] + 12, chord[1] + 12, chord[2] + 12,
                                              chord[0] + 24};
            for (int e = 0; e < 8; ++e)
                band.Lead(at + e * beat / 2,
                          tones[static_cast<std::size_t>(arp[static_cast<std::size_t>(e)])],
                          beat / 2 * 0.9f, 0.11f, 0.25f);
        } else if (!intro) {
            // 1.5 + 0.5 + 2 beats fill the bar, stepping down from fifth to third to root.
            band.Lead(at, chord[2] + 12, beat * 1.5f, 0.13f, 0.5f);
            band.Lead(at + beat * 1.5f, chord[1] + 12, beat * 0.5f, 0.13f, 0.5f);
            band.Lead(at + beat * 2, chord[0] + 12, beat * 2, 0.13f, 0.5f);
        } else if (content >= 4) {
            band.Lead(at, chord[0] + 12, beat * 3.5f, 0.07f, 0.5f);
        }
    }
    track.Finish(0.85f, 0.02f);
    return track;
}

Track HomeMusic() {
    const float bar = 2.5f;  // 96 beats a minute
    const float beat = bar / 4;
    // Exactly 16 bars, 40 s, with no room for tails: the last bell starts at 39.375 s and lasts
    // 1.5 s, so the band below needs wrap on.
    Track track(16 * bar);
    Band band{track, beat, true};
    const std::array<Chord, 8> chords = {C, Am, F, G, C, Am, Dm, G};
    const std::array<int, 16> tune = {76, 79, 81, 79, 72, 76, 77, 74,
                                      76, 79, 84, 81, 77, 74, 71, 74};
    for (int b = 0; b < 16; ++b) {
        // The eight chords run twice under the sixteen bars of tune.
        const Chord& chord = chords[static_cast<std::size_t>(b % 8)];
        const float at = b * bar;
        band.Pad(at, bar, chord, 0.07f);
        band.Bass(at, chord[0] - 12, beat * 2, 0.3f);
        // Seven semitones up is the fifth: a C bar plays 48, then 55.
        band.Bass(at + beat * 2, chord[0] - 12 + 7, beat * 2, 0.24f);
        band.Kick(at, 0.5f);
        band.Kick(at + beat * 2.5f, 0.35f);
        for (int q = 0; q < 8; ++q)
            band.Hat(at + q * beat / 2, q % 2 == 0 ? 0.08f : 0.05f,
                     static_cast<std::uint32_t>(b * 8 + q));
        band.Snare(at + beat * 3, 0.18f, static_cast<std::uint32_t>(500 + b));
        band.Bell(at, tune[static_cast<std::size_t>(b)], 0.16f);
        // Answers the tune note from below, 3 semitones down in even bars and 5 in odd ones: 76
        // then 73 in bar 0, 79 then 74 in bar 1.
        band.Bell(at + beat * 2, tune[static_cast<std::size_t>(b)] - (b % 2 == 0 ? 3 : 5), 0.12f);
        band.Bell(at + beat * 3, chord[2] + 12, 0.09f);
    }
    track.Finish(0.8f, 0.0f);
    return track;
}

}  // namespace synth
