#pragma once
// Shell4: weapon 4, a straight shell like Shell0 that differs only by its catalog numbers and
// its template; it has no hit authority in the tutorial.

#include "game/tank/Shell0.h"

namespace zephurra {

class Shell4 : public Shell0 {
  protected:
    bool authorityInTutorial() const override { return false; }
};

}  // namespace zephurra
