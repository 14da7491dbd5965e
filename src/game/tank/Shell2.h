#pragma once
// Shell2: the spread shell. The parent stays at the barrel head while its pellets (Shell2child
// children, each along its own direction) fly; the whole shell is destroyed after
// range / speed seconds. Pellet hits on one victim in one frame are summed and reported as a
// single damage message at the end of that frame.

#include <vector>

#include "engine/core/Ref.h"
#include "game/tank/Shell.h"

namespace zephurra {

class TankEntity;

class Shell2 : public Shell {
  public:
    struct Damage {
        engine::Ref<TankEntity> victim;
        float damage = 0.0f;
    };

    // Summed damage per victim this frame, in the order the victims were first hit.
    std::vector<Damage> damageDic;
    // Lifetime: the template's value until init sets range / speed. Pellets read it when
    // they are created, before init.
    float sec = 2.0f;

    void init(Tank* tank, int team_id, engine::Vector3 target, const WeaponParam& wp) override;
    void LateUpdate() override;

    // A pellet met this victim: false for a friendly tank. On the client with hit authority
    // the hit adds the weapon's power to the victim's entry.
    bool checkHit(TankEntity* victim);
};

}  // namespace zephurra
