#pragma once
// Shell0: the straight shell. It flies at the weapon's speed along the barrel and lives
// range / speed seconds, so it goes exactly `range` far when it meets nothing. Weapons 3, 4
// and 5 fly the same way.

#include "engine/core/Vector3.h"
#include "game/tank/Shell.h"

namespace zephurra {

class Shell0 : public Shell {
  public:
    void init(Tank* tank, int team_id, engine::Vector3 target, const WeaponParam& wp) override;
    void Update() override;

    engine::Vector3 velocity() const { return velocity_; }

  protected:
    bool authorityInTutorial() const override { return true; }

  private:
    engine::Vector3 velocity_;
};

}  // namespace zephurra
