#pragma once
// The players a run works with, written straight into the store (no HTTP): a leaderboard of
// `players` accounts with a "rating", and the first `sessionPlayers` of them signed in and given
// gold for the purchase runs. Ids are derived from the index, so filling again reuses them.

#include "services/backend/server/core/BackendCore.h"
#include "services/backend/store/Store.h"

#include <atomic>
#include <string>
#include <vector>

namespace backend {

struct BenchPlayer {
    std::string playerId;
    std::string deviceId;
    std::string ticket;
    // Makes every signed value this player sends unique.
    std::uint64_t sent = 0;
};

class BenchPopulation {
  public:
    static constexpr const char* kStatistic = "rating";
    static constexpr const char* kPurchaseItem = "perk1";
    static constexpr std::int32_t kGold = 15'000'000;

    static std::string PlayerId(std::size_t index);
    static std::string DeviceId(std::size_t index);
    // The deterministic rating x 10000 of player `index`, spread like real ratings.
    static std::int32_t Rating(std::size_t index);

    // Creates the missing accounts and sets their rating, in batches over `writers` threads;
    // the error text or empty.
    static std::string Fill(Store& store, std::size_t players, std::size_t writers);
    // Tops the first `count` players' gold up to kGold and signs them in through the core.
    static std::string Prepare(Store& store, BackendCore& core, std::size_t count,
                               std::vector<BenchPlayer>& out);
};

}  // namespace backend
