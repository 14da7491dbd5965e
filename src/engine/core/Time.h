#pragma once
// Frame time as game code sees it. The engine sets these once at the start of every frame from
// its clock; nothing in the game reads a clock directly, so a test driving the engine with a
// ManualClock controls every value here. All values are in seconds.
//
// Scaled time (time, deltaTime, fixed steps, Invoke, WaitForSeconds) runs at timeScale;
// unscaled time follows the clock. Inside FixedUpdate and the physics hook, time() and
// deltaTime() read the fixed-step clock (fixedTime(), fixedDeltaTime()).
// With no engine every value reads 0 and the setters do nothing.

namespace engine {

class Time {
  public:
    // Scaled time at the start of this frame.
    static float time();
    static double timeAsDouble();
    // Scaled time the last frame took (fixedDeltaTime() inside a fixed step).
    static float deltaTime();
    static float unscaledTime();
    static double unscaledTimeAsDouble();
    static float unscaledDeltaTime();
    // Read from the clock on every call, so it moves inside a frame on a real clock.
    static float realtimeSinceStartup();
    static double realtimeSinceStartupAsDouble();
    // Frames started so far; the first frame is frame 1.
    static int frameCount();

    // Length of one fixed step; 0.02 by default. Values <= 0 are refused (logged).
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    // Scaled time of the current (or last) fixed step.
    static float fixedTime();
    static bool inFixedTimeStep();

    // 1 runs in real time, 0 stops scaled time. Negative values are refused (logged).
    static float timeScale();
    static void SetTimeScale(float scale);

    // Longest frame the scaled clock will accept; longer frames are cut to this, so one
    // stall does not run a burst of fixed steps. 0 (the default) means no limit.
    static float maximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);
};

}  // namespace engine
