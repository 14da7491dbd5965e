/*
 * Checks the order in which sources of the data folder win. Each step takes away the current
 * winner, so the next source in line has to show through.
 */
#include "platform/DataDirectory.h"

#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

namespace {

using platform::DataDirectory;

TEST(DataDirectoryTest, ExplicitThenSettingThenXdgThenHome) {
    ScopedEnvironment env;
    env.Set("ZEPHURRA_DATA_DIR", "/tmp/from-setting");
    env.Set("XDG_DATA_HOME", "/tmp/xdg");
    env.Set("HOME", "/tmp/home");

    EXPECT_EQ(DataDirectory::Resolve("/tmp/explicit"), std::filesystem::path("/tmp/explicit"));
    EXPECT_EQ(DataDirectory::Resolve(), std::filesystem::path("/tmp/from-setting"));

    // An empty setting counts as unset. The XDG and HOME results gain a zephurra folder, while the
    // explicit path and the setting are used as given.
    env.Set("ZEPHURRA_DATA_DIR", "");
    EXPECT_EQ(DataDirectory::Resolve(), std::filesystem::path("/tmp/xdg/zephurra"));

    // A relative XDG_DATA_HOME is not valid and is skipped.
    env.Set("XDG_DATA_HOME", "relative/xdg");
    EXPECT_EQ(DataDirectory::Resolve(), std::filesystem::path("/tmp/home/.local/share/zephurra"));

    env.Set("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(DataDirectory::Resolve(std::filesystem::path()),
              std::filesystem::path("/tmp/home/.local/share/zephurra"));
}

}  // namespace
