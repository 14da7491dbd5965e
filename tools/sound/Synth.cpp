/*
 * Levels a mixed track in place and serialises it as a WAV. Scaling has to come before writing,
 * which leaves the samples untouched and clips whatever exceeds full scale.
 */
#include "Synth.h"

#include <algorithm>
#include <fstream>

namespace synth {

void Track::Finish(float peak, float fadeOut) {
    float loudest = 0;
    for (float s : samples_)
        loudest = std::max(loudest, std::abs(s));
    // Silence keeps gain 0 rather than dividing by zero.
    const float gain = loudest > 0 ? peak / loudest : 0;
    // Capped at the clip's length; the default 0.01 s gives 220 samples, the last scaled by 1/220.
    const std::size_t fade = std::min(samples_.size(), static_cast<std::size_t>(fadeOut * kRate));
    for (std::size_t i = 0; i < samples_.size(); ++i) {
        float s = samples_[i] * gain;
        const std::size_t left = samples_.size() - i;
        if (left < fade)
            s *= static_cast<float>(left) / static_cast<float>(fade);
        samples_[i] = s;
    }
}

bool Track::WriteWav(const std::string& file) const {
    std::ofstream out(file, std::ios::binary);
    // Shifts give little-endian bytes on any host.
    auto u32 = [&out](std::uint32_t v) {
        const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8),
                           static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
        out.write(b, 4);
    };
    auto u16 = [&out](std::uint16_t v) {
        const char b[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
        out.write(b, 2);
    };
    const auto dataBytes = static_cast<std::uint32_t>(samples_.size() * 2);
    out.write("RIFF", 4);
    // Bytes after this field: 4 for WAVE, 24 for the fmt chunk, 8 for the data header, then
    // samples.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (float s : samples_)
        u16(static_cast<std::uint16_t>(
            static_cast<std::int16_t>(std::clamp(s, -1.0f, 1.0f) * 32767.0f)));
    // A failed open stays set in the stream through the later writes, so it shows here.
    return static_cast<bool>(out);
}

}  // namespace synth
