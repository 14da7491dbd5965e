/*
 * Turns the engine's integer nanosecond clocks into seconds for game code, and turns the settable
 * lengths back into nanoseconds. The class holds no values of its own: each call looks up the
 * current engine, and setters return without effect when there is none. While a fixed step runs,
 * time() and deltaTime() switch to the fixed-step clock, so the same game code works in either
 * phase.
 */
#include "engine/core/Time.h"

#include <cmath>

#include "engine/core/EngineState.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
constexpr double kNsToSeconds = 1e-9;

double Seconds(std::int64_t ns) {
    return static_cast<double>(ns) * kNsToSeconds;
}
}  // namespace

// Float precision shrinks as time grows: beyond 65536 s neighbouring floats are about 0.008 s
// apart, so long sessions should measure with timeAsDouble().
float Time::time() {
    return static_cast<float>(timeAsDouble());
}

double Time::timeAsDouble() {
    const EngineState* s = EngineState::Current();
    if (s == nullptr)
        return 0.0;
    // Both clocks are whole nanoseconds; only the chosen one is converted.
    return Seconds(s->inFixedStep ? s->fixedTimeNs : s->scaledTimeNs);
}

float Time::deltaTime() {
    const EngineState* s = EngineState::Current();
    if (s == nullptr)
        return 0.0f;
    return static_cast<float>(Seconds(s->inFixedStep ? s->fixedStepNs : s->scaledDeltaNs));
}

float Time::unscaledTime() {
    return static_cast<float>(unscaledTimeAsDouble());
}

double Time::unscaledTimeAsDouble() {
    const EngineState* s = EngineState::Current();
    return s != nullptr ? Seconds(s->unscaledTimeNs) : 0.0;
}

float Time::unscaledDeltaTime() {
    const EngineState* s = EngineState::Current();
    return s != nullptr ? static_cast<float>(Seconds(s->unscaledDeltaNs)) : 0.0f;
}

float Time::realtimeSinceStartup() {
    return static_cast<float>(realtimeSinceStartupAsDouble());
}

// Asks the engine for the time on each call instead of using a value stored for the frame.
double Time::realtimeSinceStartupAsDouble() {
    const EngineState* s = EngineState::Current();
    return s != nullptr ? Seconds(s->RealtimeNs()) : 0.0;
}

int Time::frameCount() {
    const EngineState* s = EngineState::Current();
    return s != nullptr ? s->frameCount : 0;
}

float Time::fixedDeltaTime() {
    const EngineState* s = EngineState::Current();
    return s != nullptr ? static_cast<float>(Seconds(s->fixedStepNs)) : 0.02f;
}

void Time::SetFixedDeltaTime(float seconds) {
    EngineState* s = EngineState::Current();
    if (s == nullptr)
        return;
    // Rounding matters: 0.02f is slightly below 0.02, and truncating would give 19999999 ns where
    // llround gives 20000000.
    const auto ns = static_cast<std::int64_t>(std::llround(static_cast<double>(seconds) * 1e9));
    // The second test refuses positive values that round to nothing, such as 1e-10 s, which is 0.1
    // ns and becomes 0. A fixed step must have a length above zero.
    if (!(seconds > 0.0f) || ns <= 0) {
        Log::Errorf("fixedDeltaTime must be above 0 (got {})", seconds);
        return;
    }
    s->fixedStepNs = ns;
}

float Time::fixedTime() {
    const EngineState* s = EngineState::Current();
    return s != nullptr ? static_cast<float>(Seconds(s->fixedTimeNs)) : 0.0f;
}

bool Time::inFixedTimeStep() {
    const EngineState* s = EngineState::Current();
    return s != nullptr && s->inFixedStep;
}

float Time::timeScale() {
    const EngineState* s = EngineState::Current();
    return s != nullptr ? s->timeScale : 1.0f;
}

void Time::SetTimeScale(float scale) {
    EngineState* s = EngineState::Current();
    if (s == nullptr)
        return;
    // The negated comparison catches NaN as well as negative values, and infinity is refused
    // separately. Zero passes, as it is how scaled time is stopped.
    if (!(scale >= 0.0f) || std::isinf(scale)) {
        Log::Errorf("timeScale must be 0 or more (got {})", scale);
        return;
    }
    s->timeScale = scale;
}

float Time::maximumDeltaTime() {
    const EngineState* s = EngineState::Current();
    return s != nullptr ? static_cast<float>(Seconds(s->maximumDeltaNs)) : 0.0f;
}

void Time::SetMaximumDeltaTime(float seconds) {
    EngineState* s = EngineState::Current();
    if (s == nullptr)
        return;
    // Zero, negative and NaN inputs are all stored as 0, meaning no limit, so unlike the other
    // setters this one refuses nothing and logs nothing.
    s->maximumDeltaNs =
        seconds > 0.0f ? static_cast<std::int64_t>(std::llround(static_cast<double>(seconds) * 1e9))
                       : 0;
}

}  // namespace engine
