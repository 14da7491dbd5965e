#include "StoreFixture.h"

#include <atomic>
#include <fstream>
#include <thread>

namespace backend::testing {
namespace {

// What the log file's header says: its page size and how many times the log started over.
struct WalHeader {
    std::uint32_t pageSize = 0;
    std::uint32_t restarts = 0;
};

WalHeader ReadWalHeader(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char bytes[16] = {};
    in.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    const auto word = [&](int at) {
        return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
               std::uint32_t{bytes[at + 2]} << 8 | std::uint32_t{bytes[at + 3]};
    };
    return {word(8), word(12)};
}

std::uintmax_t FileSize(const std::filesystem::path& file) {
    std::error_code ignored;
    const auto size = std::filesystem::file_size(file, ignored);
    return ignored ? 0 : size;
}

class BackendWalCheckpointTest : public ::testing::Test {
  protected:
    void SetUp() override {
        url_ = FreshDatabaseUrl("sqlite", dir_);
        wal_ = dir_ / "backend.db-wal";
    }
    void TearDown() override {
        store_.reset();
        std::filesystem::remove_all(dir_);
    }

    void Open(WalCheckpointSettings settings) {
        auto store = Store::Open(url_, 4, settings);
        ASSERT_TRUE(store) << store.error().message;
        store_ = std::move(*store);
        ASSERT_TRUE(store_->Migrate());
    }

    // Readers on the other pooled connections for as long as the scope lives: they hold read
    // marks in the log, which is what keeps a checkpoint from finishing on its own.
    class Readers {
      public:
        explicit Readers(Store& store) {
            for (int i = 0; i < 2; ++i)
                threads_.emplace_back([this, &store, i] {
                    for (int n = 0; !stop_; ++n)
                        store.Read([&](StoreTransaction& tx) {
                            return tx.FindPlayer("p" + std::to_string(n % 50 + i));
                        });
                });
        }
        ~Readers() {
            stop_ = true;
            for (auto& thread : threads_)
                thread.join();
        }

      private:
        std::atomic<bool> stop_{false};
        std::vector<std::thread> threads_;
    };

    bool AddPlayer(int n) {
        const std::string id = "p" + std::to_string(n);
        auto created =
            store_->Write([&](StoreTransaction& tx) { return tx.CreatePlayer(id, "d" + id, n); });
        return created && *created;
    }

    std::string url_;
    std::filesystem::path dir_;
    std::filesystem::path wal_;
    std::unique_ptr<Store> store_;
};

TEST_F(BackendWalCheckpointTest, LongWriteStreamKeepsTheLogUnderItsLimitAndSurvivesReopen) {
    const WalCheckpointSettings settings{64, 256};
    Open(settings);
    const auto restartsBefore = ReadWalHeader(wal_).restarts;
    constexpr int kPlayers = 1500;
    std::uintmax_t largest = 0;
    {
        Readers readers(*store_);
        for (int n = 0; n < kPlayers; ++n) {
            ASSERT_TRUE(AddPlayer(n)) << n;
            largest = std::max(largest, FileSize(wal_));
        }
    }
    const auto header = ReadWalHeader(wal_);
    ASSERT_GT(header.pageSize, 0u);
    // One commit may carry the log a few frames past the limit before it is checkpointed.
    const std::uintmax_t bound = 32 + (settings.limitPages + 32) * (header.pageSize + 24);
    EXPECT_LE(largest, bound);
    // The stream wrote many times the limit, so the log must have started over again and again.
    EXPECT_GE(header.restarts - restartsBefore, 5u);

    store_.reset();
    auto reopened = Store::Open(url_, 1);
    ASSERT_TRUE(reopened) << reopened.error().message;
    for (int n = 0; n < kPlayers; ++n) {
        const std::string id = "p" + std::to_string(n);
        auto found = (*reopened)->Read([&](StoreTransaction& tx) { return tx.FindPlayer(id); });
        ASSERT_TRUE(found && found->has_value()) << id;
        EXPECT_EQ((*found)->deviceId, "d" + id);
    }
}

// With the writer's own checkpoint out of reach, only the background copy and the short pass
// after it can start the log over, and they must while writers never pause.
TEST_F(BackendWalCheckpointTest, BackgroundCheckpointRestartsTheLogUnderSteadyWrites) {
    Open({64, 1'000'000});
    const auto restartsBefore = ReadWalHeader(wal_).restarts;
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const auto restarted = [&] { return ReadWalHeader(wal_).restarts - restartsBefore >= 3; };
    {
        Readers readers(*store_);
        std::vector<std::thread> writers;
        for (int w = 0; w < 2; ++w)
            writers.emplace_back([&] {
                while (!failed && std::chrono::steady_clock::now() < deadline && !restarted())
                    failed = failed || !AddPlayer(next++);
            });
        for (auto& writer : writers)
            writer.join();
    }
    EXPECT_FALSE(failed);
    EXPECT_TRUE(restarted()) << "after " << next << " writes";
}

}  // namespace
}  // namespace backend::testing
