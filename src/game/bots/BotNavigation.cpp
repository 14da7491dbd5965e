/*
 * Gives the active scene a navigation mesh on demand. A mesh already present ends the call at
 * once; otherwise one is baked, and the name of the last scene that failed is remembered.
 */
#include "game/bots/BotNavigation.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/nav/NavMesh.h"
#include "game/common/GameLayers.h"

namespace zephurra {

engine::NavMeshBuildSettings BotNavigation::Settings() {
    engine::NavMeshBuildSettings settings;
    // The masks hold one bit per layer, so each layer number is shifted into its bit.
    settings.walkableLayers = 1 << GameLayers::Default;
    settings.obstacleLayers = (1 << GameLayers::MapObj) | (1 << GameLayers::HiddenWall);
    return settings;
}

bool BotNavigation::Ensure() {
    if (engine::NavMesh::active() != nullptr)
        return true;
    // A scene that bakes to nothing is not tried again with every route asked for.
    static std::string failedScene;
    const std::string scene = engine::SceneManager::GetActiveScene().name();
    if (scene == failedScene)
        return false;
    if (!engine::NavMesh::BakeActiveScene(Settings())) {
        engine::Log::Warningf("No navigation mesh for {}; the bots stand still", scene);
        failedScene = scene;
        return false;
    }
    // A successful bake forgets the failure, so the scene that failed is tried again when it next
    // becomes active.
    failedScene.clear();
    return true;
}

}  // namespace zephurra
