#pragma once
// AutopilotPlan: the decisions of a headless pilot, as plain logic over what a player can see.
// Each frame it takes a view of the battle (its own position, hit points and ammunition, the
// enemies on screen and whether a shot at each is clear) and answers where to drive and whether
// to shoot at whom. The plan: seek the nearest enemy and hold it near the weapon's range, shoot
// when loaded and clear, fall back home when hit points run low, wander when nobody is in
// sight, and back out in a fresh direction when driving gets it nowhere. Seeded, so one seed
// plays one way on every machine; the components that feed it (Autopilot, AutopilotDriver)
// turn its answers into stick axes and taps, or into a bot's moves and sendFire.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/RandomStream.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace zephurra {

// One enemy tank the pilot can see.
struct AutopilotContact {
    int id = 0;
    engine::Vector3 position;
    // Nothing of the map stands between the barrel and this tank (or the weapon lobs); the
    // components that see the battle look only within reach of the weapon.
    bool lineOfFire = true;
};

struct AutopilotView {
    float time = 0;
    bool alive = true;
    engine::Vector3 position;
    float hpRate = 1;
    // At least one shot in the ammunition meter.
    bool hasAmmo = true;
    float range = 5;
    // Where the pilot's team spawns, the place it falls back to.
    engine::Vector3 home;
    std::vector<AutopilotContact> enemies;
};

enum class AutopilotMode { Idle, Wander, Seek, Hold, Retreat, Unstick };

struct AutopilotDecision {
    AutopilotMode mode = AutopilotMode::Idle;
    // World direction on the ground plane, length 0..1 (the stick's throw).
    engine::Vector3 move;
    // The enemy to shoot at this frame, if any.
    std::optional<AutopilotContact> fireAt;
};

struct AutopilotSettings {
    // Retreat below this hit-point rate, fight again from returnAbove.
    float retreatBelow = 0.35f;
    float returnAbove = 0.75f;
    // The band of range fractions it keeps an enemy in: closer backs off, farther closes in.
    float nearFraction = 0.55f;
    float farFraction = 0.85f;
    // Seconds between shots (the tank refuses a second release within 0.25 s), plus up to
    // fireJitter at random.
    float fireInterval = 0.3f;
    float fireJitter = 0.3f;
    // Driving that stays within stuckDistance for stuckAfter seconds is stuck.
    float stuckAfter = 1.0f;
    float stuckDistance = 0.15f;
    float unstickFor = 0.8f;
    // A wander goal is dropped when reached or after this long.
    float wanderFor = 6.0f;
    float arriveDistance = 0.5f;
    // Wander goals are drawn on this rectangle of x and z.
    engine::Vector2 wanderMin{-6, -6};
    engine::Vector2 wanderMax{5, 5};
};

class AutopilotPlan {
  public:
    explicit AutopilotPlan(std::uint32_t seed, AutopilotSettings settings = {});

    AutopilotDecision Decide(const AutopilotView& view);

    AutopilotMode mode() const { return mode_; }
    const AutopilotSettings& settings() const { return settings_; }
    // Where it is wandering to, if it is.
    std::optional<engine::Vector3> wanderGoal() const { return wanderGoal_; }

    // The stick throw (x: "Horizontal", y: "Vertical") that drives along a world direction
    // when the stick's axes map onto the camera's flattened right and forward.
    static engine::Vector2 StickFor(engine::Vector3 move, engine::Vector3 cameraRight,
                                    engine::Vector3 cameraForward);

  private:
    std::optional<AutopilotContact> ChooseShot(const AutopilotView& view);
    engine::Vector3 Drive(const AutopilotView& view, const AutopilotContact* nearest);
    engine::Vector3 Wander(const AutopilotView& view);
    // Starts backing out when the wish to move has not moved the pilot.
    bool CheckStuck(const AutopilotView& view, engine::Vector3 wanted);

    AutopilotSettings settings_;
    engine::RandomStream random_;
    AutopilotMode mode_ = AutopilotMode::Idle;
    bool retreating_ = false;
    float nextFireTime_ = 0;
    std::optional<engine::Vector3> wanderGoal_;
    float wanderUntil_ = 0;
    // The circling side while holding range: +1 or -1.
    float strafeSide_ = 1;
    float strafeUntil_ = 0;
    // Stuck detection: where it was when it last made progress, and when.
    std::optional<engine::Vector3> anchor_;
    float anchorTime_ = 0;
    engine::Vector3 unstickMove_;
    float unstickUntil_ = -1;
};

}  // namespace zephurra
