#pragma once
// Autopilot: a headless player for the local player's tank. It plays through the same path a
// person's fingers take: in the input phase of each frame it writes the stick's axes and
// presses and releases the pointer on the fire control through the event system, a quick tap
// on an enemy's place on screen, or a release on the stick's attack zone when that enemy is not
// on screen (auto-aim). Nothing in the game can tell it from a person. It decides with an
// AutopilotPlan over what a player can see: the tanks on screen (hidden enemies are not), its
// own hit points and ammunition meter, its weapon's range.
//
// Put it on any object of the battle; it plays whichever tank is the local player's.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Vector2.h"
#include "game/tank/AutopilotPlan.h"

namespace zephurra {

class Tank;

class Autopilot : public engine::Component {
  public:
    explicit Autopilot(std::uint32_t seed, AutopilotSettings settings = {})
        : plan_(seed, settings) {}

    // Pointer id of its finger on the fire control.
    static constexpr int kPointerId = 7;

    // What `self` can see of the battle this frame.
    static AutopilotView Look(const Tank& self);
    // The local player's tank, or nullptr.
    static Tank* LocalPlayerTank();

    const AutopilotPlan& plan() const { return plan_; }
    // Shots asked for: taps on an enemy and releases on the attack zone.
    int taps() const { return taps_; }
    int autoAims() const { return autoAims_; }

    void Awake() override;
    void OnDestroy() override;

  private:
    void Play();
    // The point of the fire control to press for a shot at `world`, if one takes the press.
    bool TapPointFor(engine::Vector3 world, engine::Vector2& point) const;
    bool AttackZonePoint(engine::Vector2& point) const;
    static bool FireButtonTakes(engine::Vector2 point);

    AutopilotPlan plan_;
    engine::FrameHookId hook_ = 0;
    // A press waiting for its release in the next frame.
    bool pressed_ = false;
    engine::Vector2 pressPoint_;
    int taps_ = 0;
    int autoAims_ = 0;
};

}  // namespace zephurra
