/*
 * Gives a test its own directory on disk, created under the system's temporary path, filled
 * through Write and deleted with the object.
 */
#pragma once
// A temporary folder laid out like assets/ (bots/, templates/), removed after the test.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace bt_test {

class AssetsFolder {
  public:
    AssetsFolder() {
        // mkdtemp replaces the X's in place, so it needs a writable string.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zephurra-bt-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
    }
    ~AssetsFolder() {
        // With an error code remove_all reports failure instead of throwing from the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    AssetsFolder(const AssetsFolder&) = delete;
    AssetsFolder& operator=(const AssetsFolder&) = delete;

    const std::filesystem::path& root() const { return root_; }
    void Write(const std::string& relative, const std::string& text) const {
        const auto path = root_ / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }

  private:
    std::filesystem::path root_;
};

}  // namespace bt_test
