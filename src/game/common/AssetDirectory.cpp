/*
 * Resolves the content folder afresh on every Get(), so a later Set() or a changed environment
 * variable takes effect at the next call.
 */
#include "game/common/AssetDirectory.h"

#include <cstdlib>

namespace zephurra {
namespace {

std::optional<std::filesystem::path>& Explicit() {
    static std::optional<std::filesystem::path> directory;
    return directory;
}

const char* Environment(const char* name) {
    const char* value = std::getenv(name);
    // A variable set to nothing counts as unset, so the search goes on.
    return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace

std::filesystem::path AssetDirectory::Get() {
    if (Explicit())
        return *Explicit();
    if (const char* dir = Environment("ZEPHURRA_ASSETS_DIR"))
        return dir;
    if (const char* source = Environment("ZEPHURRA_SOURCE_DIR"))
        return std::filesystem::path(source) / "assets";
    // This file is src/game/common/AssetDirectory.cpp inside the source tree.
    const std::filesystem::path self(__FILE__);
    // Four steps up from /w/src/game/common/AssetDirectory.cpp give /w, hence /w/assets.
    if (self.is_absolute())
        return self.parent_path().parent_path().parent_path().parent_path() / "assets";
    // A relative build path can't be located, so the working directory decides.
    return "assets";
}

void AssetDirectory::Set(std::optional<std::filesystem::path> directory) {
    Explicit() = std::move(directory);
}

}  // namespace zephurra
