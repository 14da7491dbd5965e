/*
 * Exercises an identifier kept in a device_id file inside a given folder: the first Get makes it,
 * later calls read it back, and a malformed file is replaced. The fixture only picks a random path
 * under the temporary folder, so a test either creates the folder or leaves that to Get.
 */
#include "platform/DeviceIdentifier.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace {

class DeviceIdentifierTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device random;
        dir_ = std::filesystem::temp_directory_path() /
               ("zephurra-deviceid-" + std::to_string(random()) + std::to_string(random()));
    }
    void TearDown() override {
        // The error_code form keeps a failed removal from throwing out of the teardown.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::filesystem::path dir_;
};

TEST_F(DeviceIdentifierTest, MadeOnceThenKept) {
    const auto first = platform::DeviceIdentifier::Get(dir_ / "nested");
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(platform::DeviceIdentifier::IsWellFormed(*first)) << *first;
    EXPECT_EQ(platform::DeviceIdentifier::Get(dir_ / "nested"), first);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "nested" / "device_id"));
    // Another folder is another device.
    EXPECT_NE(platform::DeviceIdentifier::Get(dir_ / "other"), first);
    // Nothing is left beside the id.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_ / "nested"))
        ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(DeviceIdentifierTest, MalformedFileIsReplaced) {
    std::filesystem::create_directories(dir_);
    { std::ofstream(dir_ / "device_id") << "not an id\n"; }
    const auto id = platform::DeviceIdentifier::Get(dir_);
    ASSERT_TRUE(id.has_value());
    EXPECT_TRUE(platform::DeviceIdentifier::IsWellFormed(*id));
    EXPECT_EQ(platform::DeviceIdentifier::Get(dir_), id);
}

TEST_F(DeviceIdentifierTest, UnwritableFolderIsAnErrorNotAFreshIdEachTime) {
    std::filesystem::create_directories(dir_);
    { std::ofstream(dir_ / "file") << "x"; }
    std::string error;
    // The parent of "sub" is a regular file, so the folder cannot be made even by root, whom
    // permission bits would not stop.
    EXPECT_FALSE(platform::DeviceIdentifier::Get(dir_ / "file" / "sub", &error).has_value());
    EXPECT_FALSE(error.empty());
}

TEST(DeviceIdentifierForm, WellFormed) {
    // Sixteen lowercase hex digits pass. Each refused text breaks one part of that: upper case,
    // fifteen digits, and a g past the last hex digit.
    EXPECT_TRUE(platform::DeviceIdentifier::IsWellFormed("0123456789abcdef"));
    EXPECT_FALSE(platform::DeviceIdentifier::IsWellFormed("0123456789ABCDEF"));
    EXPECT_FALSE(platform::DeviceIdentifier::IsWellFormed("0123456789abcde"));
    EXPECT_FALSE(platform::DeviceIdentifier::IsWellFormed("0123456789abcdeg"));
}

}  // namespace
