/*
 * Tests what only a store on disk can show: values and their types outlive the object and even a
 * killed process, and an unusable location comes back as an error text with no store. Each test
 * works in its own temporary folder, removed afterwards. Opening yields a store and an error
 * together, so tests check the store before using it.
 */
#include "platform/SqliteSaveStore.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using platform::SqliteSaveStore;

class SqliteSaveStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zephurra-sqlite-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::unique_ptr<SqliteSaveStore> Open() {
        // Neither folder level exists at first, so opening has to create both.
        auto opened = SqliteSaveStore::OpenInDirectory(dir / "nested" / "zephurra");
        EXPECT_TRUE(opened.store) << opened.error;
        return std::move(opened.store);
    }

    std::filesystem::path dir;
};

TEST_F(SqliteSaveStoreTest, ValuesSurviveReopeningWithTheirTypes) {
    const auto when = std::chrono::system_clock::time_point(std::chrono::microseconds(123456789));
    {
        // The inner scope destroys this store, so the values read below come from a second opening
        // of the file.
        auto store = Open();
        ASSERT_TRUE(store);
        EXPECT_EQ(store->FilePath(), dir / "nested" / "zephurra" / SqliteSaveStore::kFileName);
        // 2^40 does not fit in 32 bits; after reopening it must still be an int64 and miss as an
        // int32.
        ASSERT_TRUE(store->SetInt64("big", 1LL << 40));
        ASSERT_TRUE(store->SetDateTime("when", when));
        ASSERT_TRUE(store->SetString("gone", "x"));
        ASSERT_TRUE(store->DeleteKey("gone"));
    }
    auto store = Open();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->Get<std::int64_t>("big"), 1LL << 40);
    EXPECT_FALSE(store->Get<std::int32_t>("big").has_value());
    EXPECT_EQ(store->Get<std::chrono::system_clock::time_point>("when"), when);
    EXPECT_FALSE(store->HasKey("gone"));
}

// The child process sets values and reports each one after its set returned; the parent kills
// it with SIGKILL partway through. Every reported value must be in the file afterwards.
TEST_F(SqliteSaveStoreTest, ASetThatReturnedSurvivesKillNine) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        auto opened = SqliteSaveStore::OpenInDirectory(dir);
        // The child leaves through _exit, which skips the exit handlers and stream buffers it
        // inherited from the test process. The distinct codes show which step failed.
        if (!opened.store)
            _exit(2);
        for (std::int32_t i = 0; i < 1000; ++i) {
            if (!opened.store->SetInt32("counter", i) ||
                !opened.store->SetString("key" + std::to_string(i), "value"))
                _exit(3);
            // The number goes out only after both sets returned, so a reported i vouches for key0
            // to key i and a counter of at least i. A pipe write this small is atomic, so the
            // parent never sees half a number.
            if (write(pipeFds[1], &i, sizeof i) != sizeof i)
                _exit(4);
        }
        // Nothing closes the store: the last set is followed at once by the kill.
        kill(getpid(), SIGKILL);
        _exit(5);
    }
    // Without this the parent would hold a write end itself, and its read loop would never reach
    // the end of the pipe.
    close(pipeFds[1]);
    std::int32_t reported = -1;
    std::int32_t value = 0;
    while (read(pipeFds[0], &value, sizeof value) == sizeof value) {
        reported = value;
        // The loop goes on after the kill to drain numbers already in the pipe, so reported ends
        // as the last one sent. If the child finishes all 1000 rounds first, it kills itself with
        // the same signal.
        if (reported == 20)
            kill(child, SIGKILL);
    }
    close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    ASSERT_GE(reported, 20);

    auto opened = SqliteSaveStore::OpenInDirectory(dir);
    ASSERT_TRUE(opened.store) << opened.error;
    const auto counter = opened.store->Get<std::int32_t>("counter");
    ASSERT_TRUE(counter.has_value());
    // The counter may be ahead: a child killed after setting 25 but before reporting it leaves 25
    // in the file and 24 as the last report.
    EXPECT_GE(*counter, reported);
    for (std::int32_t i = 0; i <= reported; ++i)
        EXPECT_TRUE(opened.store->HasKey("key" + std::to_string(i))) << i;
}

TEST_F(SqliteSaveStoreTest, UnusableLocationsAreErrorsNotCrashes) {
    // A folder that cannot be created: its parent is a file.
    std::ofstream(dir / "file") << "x";
    auto blocked = SqliteSaveStore::OpenInDirectory(dir / "file" / "zephurra");
    EXPECT_FALSE(blocked.store);
    EXPECT_NE(blocked.error.find("cannot create the save folder"), std::string::npos);

    // A save file that is not a database.
    {
        std::ofstream garbage(dir / SqliteSaveStore::kFileName, std::ios::binary);
        // The bytes begin 0, 37, 74, which is not the header a SQLite file starts with.
        for (int i = 0; i < 4096; ++i)
            garbage.put(static_cast<char>(i * 37));
    }
    auto corrupt = SqliteSaveStore::OpenInDirectory(dir);
    EXPECT_FALSE(corrupt.store);
    EXPECT_NE(corrupt.error.find("cannot use the save file"), std::string::npos);

    // A folder where the save file should be.
    std::filesystem::remove(dir / SqliteSaveStore::kFileName);
    std::filesystem::create_directory(dir / SqliteSaveStore::kFileName);
    auto directoryInTheWay = SqliteSaveStore::OpenInDirectory(dir);
    EXPECT_FALSE(directoryInTheWay.store);
    EXPECT_FALSE(directoryInTheWay.error.empty());
}

}  // namespace
