#pragma once
// Every in-memory leaderboard order of one Store, by (statistic, version), kept in step with the
// writes this process commits. Writes from another process are not seen, so a database has one
// serving process. An order is loaded on its first use; until it is ready, callers read the
// database instead.

#include "services/backend/store/LeaderboardOrder.h"
#include "services/backend/store/Outcome.h"

#include <functional>
#include <map>
#include <memory>
#include <shared_mutex>
#include <utility>

namespace backend {

class LeaderboardOrders {
  public:
    struct Loaded {
        std::vector<StatisticChange> rows;
        // false when the database does not order player ids by their bytes.
        bool byteOrder = true;
    };
    // Reads one (statistic, version) in its own transaction, ordered by value DESC, player ASC.
    using Loader = std::function<Outcome<Loaded>(const std::string& name, std::uint32_t version)>;

    void SetLoader(Loader loader) { loader_ = std::move(loader); }

    // SQLite, in process, walks the first pages of its rank index (joining the names) faster
    // than it looks up the names of entries taken from memory; OFFSET grows with the page, so
    // pages further down come from memory.
    static bool TopFromIndex(const std::string& dialect, std::int64_t start) {
        return dialect == "sqlite" && start < 1000;
    }

    // The ready order of (name, version), loading it when it is new; nullptr when it is being
    // loaded by another caller, has no rows, failed to load or cannot be used.
    std::shared_ptr<const LeaderboardOrder> Find(const std::string& name, std::uint32_t version);
    // Changes of a committed transaction.
    void Apply(const std::vector<StatisticChange>& changes);

  private:
    using Id = std::pair<std::string, std::uint32_t>;

    Loader loader_;
    std::shared_mutex mutex_;
    std::map<Id, std::shared_ptr<LeaderboardOrder>> orders_;
};

}  // namespace backend
