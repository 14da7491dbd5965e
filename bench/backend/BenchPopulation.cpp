/*
 * Fills a store with reproducible players and readies some of them for a load run. Ids and ratings
 * are computed from the index alone, so Fill and Prepare agree on who player i is without sharing
 * a list. Both work in transactions of up to kBatch players; Fill spreads them over threads,
 * Prepare runs them one after another. Fill has to come first, since Prepare signs in without
 * creating accounts.
 */
#include "BenchPopulation.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <thread>

namespace backend {
namespace {

// Scrambles the index so that neighbouring players get unrelated ratings, yet the same index gives
// the same value on every run.
std::uint64_t Mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

constexpr std::size_t kBatch = 1000;

}  // namespace

std::string BenchPopulation::PlayerId(std::size_t index) {
    char text[24];
    // Zero-padded hex keeps ids at 16 characters for indexes up to 14 digits: 255 becomes
    // be000000000000ff.
    std::snprintf(text, sizeof text, "be%014zx", index);
    return text;
}

std::string BenchPopulation::DeviceId(std::size_t index) {
    return "bench-device-" + std::to_string(index);
}

std::int32_t BenchPopulation::Rating(std::size_t index) {
    // A triangle between 1000 and 2600 from two uniform draws: bunched in the middle, as ladders
    // are.
    const auto r = Mix(index);
    // The two halves of one hash serve as the two draws. Each is 0 to 7,999,999, so the sum runs
    // from 10,000,000 to 25,999,998.
    const auto a = static_cast<std::int32_t>((r & 0xFFFFFFFF) % 8'000'000);
    const auto b = static_cast<std::int32_t>((r >> 32) % 8'000'000);
    return 10'000'000 + a + b;
}

std::string BenchPopulation::Fill(Store& store, std::size_t players, std::size_t writers) {
    const auto now = static_cast<std::int64_t>(std::time(nullptr));
    std::atomic<std::size_t> nextBatch{0};
    std::mutex errorMutex;
    std::string error;
    // Rounds up so a partial last batch counts: 2500 players make 3 batches, the last holding 500.
    const std::size_t batches = (players + kBatch - 1) / kBatch;
    std::vector<std::thread> threads;
    for (std::size_t w = 0; w < std::max<std::size_t>(writers, 1); ++w) {
        threads.emplace_back([&] {
            // The shared atomic counter hands each batch to exactly one thread, so no two threads
            // write the same player.
            for (std::size_t b = nextBatch++; b < batches; b = nextBatch++) {
                const std::size_t first = b * kBatch;
                const std::size_t last = std::min(players, first + kBatch);
                auto done = store.Write([&](StoreTransaction& tx) -> Outcome<Done> {
                    for (std::size_t i = first; i < last; ++i) {
                        auto made = tx.CreatePlayer(PlayerId(i), DeviceId(i), now);
                        if (!made)
                            return made.error();
                        auto set = tx.SetStatistic(PlayerId(i), kStatistic, 0, Rating(i), now);
                        if (!set)
                            return set.error();
                    }
                    return Done{};
                });
                if (!done) {
                    std::lock_guard lock(errorMutex);
                    // Only the first failure is kept. The failing thread stops, while the others
                    // carry on with the remaining batches.
                    if (error.empty())
                        error = "fill: " + done.error().message;
                    return;
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    return error;
}

std::string BenchPopulation::Prepare(Store& store, BackendCore& core, std::size_t count,
                                     std::vector<BenchPlayer>& out) {
    const auto now = static_cast<std::int64_t>(std::time(nullptr));
    out.clear();
    for (std::size_t first = 0; first < count; first += kBatch) {
        const std::size_t last = std::min(count, first + kBatch);
        auto topped = store.Write([&](StoreTransaction& tx) -> Outcome<Done> {
            for (std::size_t i = first; i < last; ++i) {
                auto balances = tx.GetBalances(PlayerId(i));
                if (!balances)
                    return balances.error();
                const auto held = balances->balances.find("GO");
                const std::int32_t have = held == balances->balances.end() ? 0 : held->second;
                // A player with at least half of kGold is left alone: 7,500,000 stays as it is,
                // while 5,000,000 gets 10,000,000 more. No GO entry counts as zero.
                if (have >= kGold / 2)
                    continue;
                auto changed =
                    tx.ChangeBalance(PlayerId(i), "GO", kGold - have, "bench top-up", now);
                if (!changed)
                    return changed.error();
            }
            return Done{};
        });
        if (!topped)
            return "gold: " + topped.error().message;
    }
    for (std::size_t i = 0; i < count; ++i) {
        DeviceLoginRequest request;
        request.deviceId = DeviceId(i);
        // An account that was not filled should fail here rather than be created without a rating.
        request.createAccount = false;
        auto login = core.LoginWithDevice(request);
        if (!login)
            return "sign-in: " + login.error().message;
        // Appended one by one, so after a failed sign-in out still holds the players before it.
        out.push_back(BenchPlayer{PlayerId(i), DeviceId(i), login->sessionTicket, 0});
    }
    return {};
}

}  // namespace backend
