#include "game/GameContent.h"

#include "engine/content/ContentLibrary.h"
#include "game/common/GameLayers.h"
#include "game/ui/HudTemplates.h"

namespace zephurra {

// Each subsystem registers the component types it defines.
void RegisterTankContentTypes();
void RegisterBodyContentTypes();
void RegisterMatchContentTypes();
void RegisterHomeTankContentTypes();

void GameContent::RegisterAll() {
    RegisterTankContentTypes();
    RegisterBodyContentTypes();
    RegisterMatchContentTypes();
    RegisterHomeTankContentTypes();
}

bool GameContent::Setup(const std::filesystem::path& assetsDir) {
    GameLayers::Apply();
    RegisterAll();
    RegisterHudTemplates();
    return engine::ContentLibrary::Mount(assetsDir);
}

}  // namespace zephurra
