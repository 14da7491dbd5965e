// Runs the tests with a private save folder, so no test ever reads or writes the developer's own
// settings, and with the source tree known to tests that read assets.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv) {
    setenv("ZEPHURRA_SOURCE_DIR", ZEPHURRA_SOURCE_DIR_DEFAULT, /*overwrite=*/0);

    std::string privateDataDir;
    if (getenv("ZEPHURRA_DATA_DIR") == nullptr) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zephurra-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            privateDataDir = pattern;
            setenv("ZEPHURRA_DATA_DIR", privateDataDir.c_str(), 1);
        }
    }

    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();

    if (!privateDataDir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(privateDataDir, ignored);
    }
    return result;
}
