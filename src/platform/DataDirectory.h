#pragma once
// Where this installation keeps its files (the save store, the device id). In order: the folder
// the app was given (its --data-dir flag), ZEPHURRA_DATA_DIR, $XDG_DATA_HOME/zephurra, and
// ~/.local/share/zephurra.

#include <filesystem>
#include <optional>

namespace platform {

class DataDirectory {
  public:
    // nullopt only when no rule gives a folder (no setting and no home directory).
    static std::optional<std::filesystem::path> Resolve(
        const std::optional<std::filesystem::path>& explicitDir = std::nullopt);
};

}  // namespace platform
