/*
 * Guards the Init hook with a flag so it runs once.
 */
#include "game/match/ComponentWithInit.h"

namespace zephurra {

void ComponentWithInit::InitIfNeeded() {
    if (isInitialized)
        return;
    Init();
    isInitialized = true;
}

}  // namespace zephurra
