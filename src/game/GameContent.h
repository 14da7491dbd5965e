#pragma once
// GameContent: everything the game's authored content needs before a template or a stage is
// loaded: the game's physics layers and their collision matrix, and the game's component types
// for content files. Call once per engine, after the engine exists and before loading content.

#include <filesystem>

namespace zephurra {

class GameContent {
  public:
    // Registers the game's component types (idempotent; the registry is process-wide).
    static void RegisterAll();
    // Layers, component types, the code-built views and HUD, the build's generated art and
    // sound (when that folder exists) and the asset folder, for the current engine; false when
    // the asset folder cannot be mounted (logged).
    static bool Setup(const std::filesystem::path& assetsDir);
};

}  // namespace zephurra
