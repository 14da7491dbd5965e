#pragma once
// Easing curves: each maps progress 0..1 to an eased progress that starts at 0 and ends at 1.
// OutBack and OutElastic overshoot 1 on the way, so tweens interpolate unclamped.

namespace engine {

enum class Ease {
    Linear,
    InCubic,
    OutCubic,
    InOutCubic,
    OutBack,  // overshoot s = 1.70158
    OutBounce,
    OutElastic,  // period 0.3
    OutExpo,
    InOutCirc,
};

struct Easing {
    // Tweens use this unless told otherwise.
    static constexpr Ease Default = Ease::Linear;

    // t is clamped to 0..1; every curve gives exactly 0 at 0 and 1 at 1.
    static float Evaluate(Ease ease, float t);
};

}  // namespace engine
