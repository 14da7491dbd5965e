/*
 * Maps a tween's progress to an eased fraction. Evaluate clamps t, returns the exact ends early
 * and then applies the chosen curve, with OutBounce worked out in its own function.
 */
#include "engine/tween/Easing.h"

#include <cmath>

#include "engine/core/Mathf.h"

namespace engine {

namespace {

// Four parabolas opening upwards, each shifted to its own lowest point: 0, 0.75, 0.9375 and
// 0.984375. They meet at 1, as at t = 1 / 2.75, where 7.5625 * t * t is 1.
float OutBounce(float t) {
    constexpr float n1 = 7.5625f;
    constexpr float d1 = 2.75f;
    if (t < 1.0f / d1)
        return n1 * t * t;
    if (t < 2.0f / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
    }
    if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
    }
    t -= 2.625f / d1;
    return n1 * t * t + 0.984375f;
}

}  // namespace

float Easing::Evaluate(Ease ease, float t) {
    t = Mathf::Clamp01(t);
    // The exact ends keep a finished tween on its target value whatever the curve's rounding.
    if (t == 0.0f)
        return 0.0f;
    if (t == 1.0f)
        return 1.0f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            const float u = 1.0f - t;
            return 1.0f - u * u * u;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f)
                return 4.0f * t * t * t;
            // The second half mirrors the first: t = 0.75 gives u = 0.5 and 1 - 0.125 / 2 =
            // 0.9375.
            const float u = -2.0f * t + 2.0f;
            return 1.0f - u * u * u / 2.0f;
        }
        case Ease::OutBack: {
            constexpr float c1 = 1.70158f;
            constexpr float c3 = c1 + 1.0f;
            const float u = t - 1.0f;
            // Goes past 1 before settling: at t = 0.5 the result is about 1.088.
            return 1.0f + c3 * u * u * u + c1 * u * u;
        }
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::OutElastic:
            return std::pow(2.0f, -10.0f * t) *
                       std::sin((t * 10.0f - 0.75f) * (2.0f * Mathf::PI / 3.0f)) +
                   1.0f;
        case Ease::OutExpo:
            // At t = 1 this would give about 0.999, which the early return above avoids.
            return 1.0f - std::pow(2.0f, -10.0f * t);
        case Ease::InOutCirc: {
            if (t < 0.5f)
                return (1.0f - std::sqrt(1.0f - 4.0f * t * t)) / 2.0f;
            const float u = -2.0f * t + 2.0f;
            return (std::sqrt(1.0f - u * u) + 1.0f) / 2.0f;
        }
    }
    return t;
}

}  // namespace engine
