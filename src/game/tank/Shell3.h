#pragma once
// Shell3: weapon 3, a straight shell like Shell0 that differs only by its catalog numbers and
// its template; it has no hit authority in the tutorial.

#include "game/tank/Shell0.h"

namespace zephurra {

class Shell3 : public Shell0 {
  protected:
    bool authorityInTutorial() const override { return false; }
};

}  // namespace zephurra
