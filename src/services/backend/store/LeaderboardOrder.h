#pragma once
// The standings of one (statistic, version) in memory: highest value first, ties by player id in
// byte order, with O(log n) rank and k-th lookups, so around-player never counts the entries
// above the player.

#include "services/backend/store/LeaderboardEntry.h"
#include "services/backend/store/StatisticChange.h"

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>

#include <shared_mutex>
#include <unordered_map>
#include <vector>

namespace backend {

class LeaderboardOrder {
  public:
    enum class State { kLoading, kReady, kUnusable };

    State CurrentState() const;
    // A committed write; kept only when newer than what the order holds for that player.
    void Apply(const std::string& playerId, std::int32_t value, std::int64_t writeSeq);
    // The rows the database returned, in its own order. When that order is not this one's (a
    // collation other than byte order), or byteOrder is false, the order stays unusable.
    void FinishLoad(const std::vector<StatisticChange>& rows, bool byteOrder);

    // Entries without display names.
    std::vector<LeaderboardEntry> Top(std::int64_t start, std::int64_t count) const;
    // Starting with the player's own line; empty when the player has no value.
    std::vector<LeaderboardEntry> Around(const std::string& playerId, std::int64_t count) const;
    std::size_t Size() const;

  private:
    struct Key {
        std::int32_t value;
        std::string playerId;
    };
    struct Ahead {
        bool operator()(const Key& a, const Key& b) const {
            if (a.value != b.value)
                return a.value > b.value;
            return a.playerId < b.playerId;
        }
    };
    struct Held {
        std::int32_t value;
        std::int64_t writeSeq;
    };
    using Tree = __gnu_pbds::tree<Key, __gnu_pbds::null_type, Ahead, __gnu_pbds::rb_tree_tag,
                                  __gnu_pbds::tree_order_statistics_node_update>;

    // Under an exclusive lock.
    void Put(const std::string& playerId, std::int32_t value, std::int64_t writeSeq);
    std::vector<LeaderboardEntry> Slice(Tree::const_iterator from, std::int64_t position,
                                        std::int64_t count) const;

    mutable std::shared_mutex mutex_;
    State state_ = State::kLoading;
    Tree tree_;
    std::unordered_map<std::string, Held> held_;
};

}  // namespace backend
