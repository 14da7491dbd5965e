// The contract every save store keeps, run against the in-memory and the SQLite store.

#include "platform/MemorySaveStore.h"
#include "platform/SqliteSaveStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>

namespace {

using platform::SaveStore;
using platform::SaveValue;
using Clock = std::chrono::system_clock;

// mkdtemp creates the folder and writes its unique name over the six X characters, so the pattern
// has to be a writable string.
std::filesystem::path MakeTempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "zephurra-save-XXXXXX").string();
    return mkdtemp(pattern.data());
}

struct MemoryFactory {
    std::unique_ptr<SaveStore> Make() { return std::make_unique<platform::MemorySaveStore>(); }
};

struct SqliteFactory {
    std::filesystem::path dir = MakeTempDir();
    ~SqliteFactory() { std::filesystem::remove_all(dir); }
    std::unique_ptr<SaveStore> Make() {
        auto opened = platform::SqliteSaveStore::OpenInDirectory(dir);
        // EXPECT is used because ASSERT returns without a value and would not compile in a
        // function that returns one.
        EXPECT_TRUE(opened.store) << opened.error;
        return std::move(opened.store);
    }
};

template <typename Factory>
class SaveStoreContract : public ::testing::Test {
  protected:
    // Declared before the store, so it is destroyed after it: the SQLite store is gone before its
    // folder is removed.
    Factory factory;
    std::unique_ptr<SaveStore> store = factory.Make();
};

using Factories = ::testing::Types<MemoryFactory, SqliteFactory>;
// Runs each test below once per factory, with a new store every time.
TYPED_TEST_SUITE(SaveStoreContract, Factories);

TYPED_TEST(SaveStoreContract, EveryTypeRoundTripsWithItsExtremes) {
    SaveStore& store = *this->store;
    // The digits go down to single nanoseconds, so a store that rounds to microseconds would lose
    // the final 789 and fail.
    const auto when = Clock::time_point(std::chrono::nanoseconds(1'700'000'000'123'456'789));
    // The length is given because the embedded zero would otherwise end the text after "a". The
    // last byte, 0xff, is not valid UTF-8, so strings must be kept as raw bytes.
    const std::string binary("a\0b\xff", 4);
    const std::vector<std::pair<std::string, SaveValue>> cases = {
        {"true", true},
        {"false", false},
        {"int32 min", std::numeric_limits<std::int32_t>::min()},
        {"int32 max", std::numeric_limits<std::int32_t>::max()},
        {"int64 min", std::numeric_limits<std::int64_t>::min()},
        {"int64 max", std::numeric_limits<std::int64_t>::max()},
        {"double", -0.1},
        {"infinity", std::numeric_limits<double>::infinity()},
        {"empty", std::string()},
        {"text", std::string("読み込み中\u3000\n")},
        {"binary", binary},
        {"date", when},
        {"date before epoch", Clock::time_point(std::chrono::seconds(-86400 * 365))},
    };
    for (const auto& [key, value] : cases)
        ASSERT_TRUE(store.Write(key, value)) << key;
    // Reading starts only after all the writes, so a key that overwrote or disturbed another would
    // show.
    for (const auto& [key, value] : cases) {
        const auto read = store.Read(key);
        ASSERT_TRUE(read.has_value()) << key;
        // The index tells which type came back, so a failure here separates a changed type from a
        // changed value.
        EXPECT_EQ(read->index(), value.index()) << key;
        EXPECT_TRUE(*read == value) << key;
    }
    // NaN is not equal to itself, so it cannot go through the comparison in the table.
    ASSERT_TRUE(store.SetDouble("nan", std::nan("")));
    const auto nan = store.template Get<double>("nan");
    ASSERT_TRUE(nan.has_value());
    EXPECT_TRUE(std::isnan(*nan));
}

TYPED_TEST(SaveStoreContract, ReadingAsAnotherTypeIsAMiss) {
    SaveStore& store = *this->store;
    ASSERT_TRUE(store.SetInt32("count", 1));
    EXPECT_EQ(store.template Get<std::int32_t>("count"), 1);
    // Types must match exactly, with no conversion: an int32 of 1 is neither true nor an int64 of
    // 1. A miss gives an empty optional, or the fallback if one is passed.
    EXPECT_FALSE(store.template Get<bool>("count").has_value());
    EXPECT_FALSE(store.template Get<std::int64_t>("count").has_value());
    EXPECT_FALSE(store.template Get<std::string>("count").has_value());
    EXPECT_EQ(store.template Get<std::string>("count", "fallback"), "fallback");

    // A later write may change the type; the old type then misses.
    ASSERT_TRUE(store.SetString("count", "one"));
    EXPECT_FALSE(store.template Get<std::int32_t>("count").has_value());
    EXPECT_EQ(store.template Get<std::string>("count"), "one");
}

TYPED_TEST(SaveStoreContract, HasDeleteAndDeleteAll) {
    SaveStore& store = *this->store;
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_FALSE(store.Read("a").has_value());
    // Deleting a key that is not there counts as success.
    EXPECT_TRUE(store.DeleteKey("a"));

    // The value is false on purpose: HasKey must report that the key exists, not what it holds.
    ASSERT_TRUE(store.SetBool("a", false));
    ASSERT_TRUE(store.SetBool("b", true));
    EXPECT_TRUE(store.HasKey("a"));
    EXPECT_TRUE(store.DeleteKey("a"));
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_TRUE(store.HasKey("b"));

    ASSERT_TRUE(store.SetBool("a", true));
    EXPECT_TRUE(store.DeleteAll());
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_FALSE(store.HasKey("b"));
}

}  // namespace
