/*
 * Picks one data folder by trying the settings from the most specific to the most general and
 * returning at the first that applies. It only computes the path; creating the folder is left to
 * the caller.
 */
#include "platform/DataDirectory.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {
namespace {

// A variable set to an empty string counts as unset, so the next rule gets its turn.
std::optional<std::filesystem::path> FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    return std::filesystem::path(value);
}

std::optional<std::filesystem::path> HomeDirectory() {
    if (auto home = FromEnvironment("HOME"))
        return home;
    // Covers processes started without HOME; the path copies the text out of storage that getpwuid
    // owns.
    if (const passwd* entry = getpwuid(getuid());
        entry != nullptr && entry->pw_dir != nullptr && *entry->pw_dir != '\0')
        return std::filesystem::path(entry->pw_dir);
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> DataDirectory::Resolve(
    const std::optional<std::filesystem::path>& explicitDir) {
    if (explicitDir && !explicitDir->empty())
        return *explicitDir;
    if (auto dir = FromEnvironment("ZEPHURRA_DATA_DIR"))
        return dir;
    // The XDG base-directory rules ignore a relative XDG_DATA_HOME.
    if (auto xdg = FromEnvironment("XDG_DATA_HOME"); xdg && xdg->is_absolute())
        return *xdg / "zephurra";
    if (auto home = HomeDirectory())
        return *home / ".local" / "share" / "zephurra";
    return std::nullopt;
}

}  // namespace platform
