#include "game/GameContent.h"

#include <system_error>

#include "engine/content/ContentLibrary.h"
#include "game/common/GameLayers.h"
#include "game/common/GeneratedAssets.h"
#include "game/ui/ViewTemplates.h"

namespace zephurra {

// Each subsystem registers the component types it defines.
void RegisterTankContentTypes();
void RegisterBodyContentTypes();
void RegisterMatchContentTypes();
void RegisterHomeTankContentTypes();
void RegisterBotContentTypes();

void GameContent::RegisterAll() {
    RegisterTankContentTypes();
    RegisterBodyContentTypes();
    RegisterMatchContentTypes();
    RegisterHomeTankContentTypes();
    RegisterBotContentTypes();
}

bool GameContent::Setup(const std::filesystem::path& assetsDir) {
    GameLayers::Apply();
    RegisterAll();
    RegisterViewTemplates();
    // The painted art and the sounds go first: the content folder's manifest answers texture
    // names too (sizes only), and the first loader that knows a name wins.
    std::error_code error;
    const std::filesystem::path generated = GeneratedAssets::Directory();
    if (std::filesystem::is_directory(generated, error))
        GeneratedAssets::Mount(generated);
    return engine::ContentLibrary::Mount(assetsDir);
}

}  // namespace zephurra
