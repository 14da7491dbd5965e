#pragma once
// BotNavigation: the navigation mesh the bots' routes are found on, baked from the loaded
// stage the first time a bot of this client needs it (the master's bots, at creation) and again
// after every stage load. The ground is walked on; walls, blocks, crates and the invisible
// boundary only block.

#include "engine/nav/NavMeshBuildSettings.h"

namespace zephurra {

class BotNavigation {
  public:
    static engine::NavMeshBuildSettings Settings();
    // True when the active scene has a mesh, baked now if it had none.
    static bool Ensure();
};

}  // namespace zephurra
