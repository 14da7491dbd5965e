/*
 * Checks the order of places the asset folder is taken from by removing them one at a time: a path
 * set in code, then ZEPHURRA_ASSETS_DIR, then the assets folder below ZEPHURRA_SOURCE_DIR.
 */
#include "game/common/AssetDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using zephurra::AssetDirectory;

TEST(AssetDirectoryTest, ExplicitThenSettingThenSourceTree) {
    const char* oldAssets = std::getenv("ZEPHURRA_ASSETS_DIR");
    const char* oldSource = std::getenv("ZEPHURRA_SOURCE_DIR");
    // Copied now, because setenv and unsetenv may invalidate the pointers getenv returned.
    const std::string savedAssets = oldAssets ? oldAssets : "";
    const std::string savedSource = oldSource ? oldSource : "";

    setenv("ZEPHURRA_ASSETS_DIR", "/tmp/assets-setting", 1);
    setenv("ZEPHURRA_SOURCE_DIR", "/tmp/source", 1);
    AssetDirectory::Set("/tmp/assets-flag");
    EXPECT_EQ(AssetDirectory::Get(), std::filesystem::path("/tmp/assets-flag"));
    AssetDirectory::Set(std::nullopt);
    EXPECT_EQ(AssetDirectory::Get(), std::filesystem::path("/tmp/assets-setting"));
    unsetenv("ZEPHURRA_ASSETS_DIR");
    EXPECT_EQ(AssetDirectory::Get(), std::filesystem::path("/tmp/source/assets"));
    // With no setting at all, the checkout the game was built from.
    unsetenv("ZEPHURRA_SOURCE_DIR");
    EXPECT_TRUE(std::filesystem::exists(AssetDirectory::Get() / "wordfilter" / "words.json"));

    // The old pointer is only tested for null here, so a variable that was unset before stays
    // unset.
    if (oldAssets)
        setenv("ZEPHURRA_ASSETS_DIR", savedAssets.c_str(), 1);
    if (oldSource)
        setenv("ZEPHURRA_SOURCE_DIR", savedSource.c_str(), 1);
}

}  // namespace
