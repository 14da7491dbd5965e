/*
 * Gathers stateless float and int helpers for clamping, interpolation, rounding, angles and
 * smoothing. The larger ones build on the smaller: the angle functions reduce their input through
 * Repeat and DeltaAngle, and the interpolations limit t through Clamp01. SmoothDamp alone carries
 * state between calls, in the velocity the caller keeps and passes back by reference.
 */
#pragma once
// Scalar helpers in the engine's conventions: angles in degrees, Sign(0) == 1, and
// RoundToInt/Round round halves to the even neighbour (2.5 -> 2, 3.5 -> 4).

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace engine {

struct Mathf {
    static constexpr float PI = 3.14159265358979323846f;
    static constexpr float Deg2Rad = PI / 180.0f;
    static constexpr float Rad2Deg = 180.0f / PI;
    // The smallest positive float, as tolerances like Approximately expect.
    static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

    // Expects min <= max. A NaN value fails both comparisons and is returned unchanged.
    static constexpr float Clamp(float value, float min, float max) {
        return value < min ? min : (value > max ? max : value);
    }
    static constexpr int Clamp(int value, int min, int max) {
        return value < min ? min : (value > max ? max : value);
    }
    static constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

    static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    // Where value lies between a and b, clamped to 0..1; 0 when a == b.
    static constexpr float InverseLerp(float a, float b, float value) {
        return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
    }

    static constexpr float Abs(float f) { return f < 0 ? -f : f; }
    static constexpr int Abs(int i) { return i < 0 ? -i : i; }
    static constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }
    static constexpr float Min(float a, float b) { return a < b ? a : b; }
    static constexpr float Max(float a, float b) { return a > b ? a : b; }
    static constexpr int Min(int a, int b) { return a < b ? a : b; }
    static constexpr int Max(int a, int b) { return a > b ? a : b; }
    // An empty list gives 0.
    static constexpr float Min(std::initializer_list<float> values) {
        // std::min needs at least one element, so the empty list is answered before calling it.
        return values.size() == 0 ? 0.0f : std::min(values);
    }
    static constexpr float Max(std::initializer_list<float> values) {
        return values.size() == 0 ? 0.0f : std::max(values);
    }
    static constexpr int Min(std::initializer_list<int> values) {
        return values.size() == 0 ? 0 : std::min(values);
    }
    static constexpr int Max(std::initializer_list<int> values) {
        return values.size() == 0 ? 0 : std::max(values);
    }

    // Returns target itself once it is within reach, so repeated calls land exactly: from 0 to 10
    // by 4 gives 4, 8, 10. A negative maxDelta moves away from the target.
    static constexpr float MoveTowards(float current, float target, float maxDelta) {
        if (Abs(target - current) <= maxDelta)
            return target;
        return current + Sign(target - current) * maxDelta;
    }

    static float Floor(float f) { return std::floor(f); }
    static float Ceil(float f) { return std::ceil(f); }
    static float Round(float f) {
        const float lower = std::floor(f);
        const float fraction = f - lower;
        if (fraction < 0.5f)
            return lower;
        if (fraction > 0.5f)
            return lower + 1.0f;
        // Exactly halfway: pick whichever neighbour is even. For -2.5, lower is -3 and fmod gives
        // -1, so the result is -2.
        return std::fmod(lower, 2.0f) == 0.0f ? lower : lower + 1.0f;
    }
    // The floor comes before the cast because a cast alone truncates towards zero: -1.5 must give
    // -2, not -1.
    static int FloorToInt(float f) { return static_cast<int>(std::floor(f)); }
    static int CeilToInt(float f) { return static_cast<int>(std::ceil(f)); }
    static int RoundToInt(float f) { return static_cast<int>(Round(f)); }

    static float Sqrt(float f) { return std::sqrt(f); }
    static float Pow(float f, float p) { return std::pow(f, p); }
    static float Exp(float f) { return std::exp(f); }
    static float Log(float f) { return std::log(f); }
    static float Log(float f, float base) { return std::log(f) / std::log(base); }
    static float Log10(float f) { return std::log10(f); }
    static float Sin(float radians) { return std::sin(radians); }
    static float Cos(float radians) { return std::cos(radians); }
    static float Tan(float radians) { return std::tan(radians); }
    static float Asin(float f) { return std::asin(f); }
    static float Acos(float f) { return std::acos(f); }
    static float Atan(float f) { return std::atan(f); }
    static float Atan2(float y, float x) { return std::atan2(y, x); }

    // Wraps t into [0, length).
    static float Repeat(float t, float length) {
        // Using floor rather than fmod keeps negative input positive: Repeat(-30, 360) is -30 +
        // 360 = 330. The clamp absorbs rounding error at the ends. length must not be zero, as it
        // divides.
        return Clamp(t - std::floor(t / length) * length, 0.0f, length);
    }
    // Goes 0 -> length -> 0 as t grows.
    static float PingPong(float t, float length) {
        // One full cycle is twice the length. With length 3, t = 4 stays 4 and gives 3 - |4 - 3| =
        // 2, on the way back down.
        t = Repeat(t, length * 2.0f);
        return length - Abs(t - length);
    }
    // The shortest signed turn from current to target, in (-180, 180].
    static float DeltaAngle(float current, float target) {
        // From 350 to 10 the difference -340 wraps to 20; from 10 to 350 it is 340, which becomes
        // -20. An exact half turn stays +180.
        float delta = Repeat(target - current, 360.0f);
        if (delta > 180.0f)
            delta -= 360.0f;
        return delta;
    }
    // The result is not wrapped: halfway from 350 to 10 is 360, not 0.
    static float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
    static float MoveTowardsAngle(float current, float target, float maxDelta) {
        const float delta = DeltaAngle(current, target);
        // Within reach, the target is returned as the caller wrote it. Otherwise the step goes
        // towards current + delta, which may lie past 360: from 350 to 10 by 5 aims at 370 and
        // gives 355.
        if (-maxDelta < delta && delta < maxDelta)
            return target;
        return MoveTowards(current, current + delta, maxDelta);
    }

    // Equal up to a relative tolerance of one in a million (an absolute one near zero).
    static bool Approximately(float a, float b) {
        // The Epsilon term matters when both values are zero: the relative part is then 0 and the
        // strict comparison would reject equal numbers.
        return Abs(b - a) < Max(1e-6f * Max(Abs(a), Abs(b)), Epsilon * 8.0f);
    }

    // Hermite interpolation: starts and ends with zero slope.
    static constexpr float SmoothStep(float from, float to, float t) {
        t = Clamp01(t);
        // The curve 3t^2 - 2t^3: t = 0.25 becomes 0.15625, so going from 0 to 10 gives 1.5625.
        t = -2.0f * t * t * t + 3.0f * t * t;
        return to * t + from * (1.0f - t);
    }

    // Critically damped spring towards target; it never overshoots. The frame time is passed
    // in so the math stays independent of the clock. A zero or negative step changes nothing.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
        if (deltaTime <= 0.0f)
            return current;
        // Keeps the division below finite when smoothTime is zero or negative.
        smoothTime = Max(0.0001f, smoothTime);
        const float omega = 2.0f / smoothTime;
        const float x = omega * deltaTime;
        // A rational approximation of exp(-x). For positive x it stays between 0 and 1, so a long
        // frame cannot make the spring blow up.
        const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
        const float maxChange = maxSpeed * smoothTime;
        // Limiting the distance the spring sees limits its speed. The target is then moved to
        // match, and the real one is kept for the overshoot test.
        const float change = Clamp(current - target, -maxChange, maxChange);
        const float originalTarget = target;
        target = current - change;
        const float temp = (currentVelocity + omega * change) * deltaTime;
        currentVelocity = (currentVelocity - omega * temp) * decay;
        // From 0 to 10 at rest, with smoothTime 1 and deltaTime 0.5: x = 1, decay is about 0.368,
        // change and temp are both -10, so output is 10 - 20 * 0.368, about 2.63, and the velocity
        // becomes about 7.37.
        float output = target + (change + temp) * decay;
        // Both sides agree when output has passed the target from either direction. It then snaps
        // to the target and drops the velocity, which would otherwise carry on past it next call.
        if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
            output = originalTarget;
            currentVelocity = 0.0f;
        }
        return output;
    }
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                            float deltaTime) {
        return SmoothDamp(current, target, currentVelocity, smoothTime, Infinity, deltaTime);
    }
};

}  // namespace engine
