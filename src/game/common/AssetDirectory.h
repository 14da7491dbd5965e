#pragma once
// The folder of authored content (stages, views, title data, word lists). In order: the folder
// the app was given (its --assets-dir flag), ZEPHURRA_ASSETS_DIR, ZEPHURRA_SOURCE_DIR/assets,
// and the assets/ folder of the source tree this file was built from (a developer checkout).

#include <filesystem>
#include <optional>

namespace zephurra {

class AssetDirectory {
  public:
    static std::filesystem::path Get();
    // nullopt goes back to the settings.
    static void Set(std::optional<std::filesystem::path> directory);
};

}  // namespace zephurra
