/*
 * Keeps each player's standing twice, in a tree sorted by rank and in a map by player id, and
 * updates both under one shared mutex. Live writes through Apply and the rows of the one
 * FinishLoad that counts both end in Put, so the newer write sequence wins in whichever order they
 * arrive. Top and Around cut runs out of the tree through Slice and don't look at the state, so
 * callers check CurrentState first.
 */
#include "services/backend/store/LeaderboardOrder.h"

#include <mutex>

namespace backend {

LeaderboardOrder::State LeaderboardOrder::CurrentState() const {
    std::shared_lock lock(mutex_);
    return state_;
}

void LeaderboardOrder::Apply(const std::string& playerId, std::int32_t value,
                             std::int64_t writeSeq) {
    std::unique_lock lock(mutex_);
    if (state_ != State::kUnusable)
        Put(playerId, value, writeSeq);
}

void LeaderboardOrder::Put(const std::string& playerId, std::int32_t value, std::int64_t writeSeq) {
    auto [it, added] = held_.try_emplace(playerId, Held{value, writeSeq});
    if (!added) {
        // An equal sequence is dropped too: with 7 held, 6 and 7 change nothing and 8 replaces.
        if (it->second.writeSeq >= writeSeq)
            return;
        // The old key can only be rebuilt from the held value, so it is erased before that value
        // is overwritten; otherwise the player would stand in the tree twice.
        tree_.erase(Key{it->second.value, playerId});
        it->second = Held{value, writeSeq};
    }
    tree_.insert(Key{value, playerId});
}

void LeaderboardOrder::FinishLoad(const std::vector<StatisticChange>& rows, bool byteOrder) {
    std::unique_lock lock(mutex_);
    if (state_ != State::kLoading)
        return;
    const Ahead ahead;
    // The order is strict, so a repeated row also fails; zero or one row leaves byteOrder as
    // passed.
    for (std::size_t i = 1; i < rows.size() && byteOrder; ++i)
        byteOrder = ahead(Key{rows[i - 1].value, rows[i - 1].playerId},
                          Key{rows[i].value, rows[i].playerId});
    if (!byteOrder) {
        state_ = State::kUnusable;
        tree_.clear();
        held_.clear();
        return;
    }
    // Writes applied while the rows were read may be newer than the rows; Put keeps those.
    for (const auto& row : rows)
        Put(row.playerId, row.value, row.writeSeq);
    state_ = State::kReady;
}

std::vector<LeaderboardEntry> LeaderboardOrder::Slice(Tree::const_iterator from,
                                                      std::int64_t position,
                                                      std::int64_t count) const {
    std::vector<LeaderboardEntry> list;
    for (; from != tree_.end() && count > 0; ++from, --count)
        list.push_back(LeaderboardEntry{position++, {}, from->playerId, from->value});
    return list;
}

std::vector<LeaderboardEntry> LeaderboardOrder::Top(std::int64_t start, std::int64_t count) const {
    std::shared_lock lock(mutex_);
    if (start < 0 || static_cast<std::size_t>(start) >= tree_.size())
        return {};
    return Slice(tree_.find_by_order(static_cast<std::size_t>(start)), start, count);
}

std::vector<LeaderboardEntry> LeaderboardOrder::Around(const std::string& playerId,
                                                       std::int64_t count) const {
    std::shared_lock lock(mutex_);
    const auto held = held_.find(playerId);
    if (held == held_.end())
        return {};
    const Key key{held->second.value, playerId};
    // order_of_key counts the keys ahead, which is the zero-based position: with 50, 40 and 30,
    // the player at 30 gets 2.
    return Slice(tree_.find(key), static_cast<std::int64_t>(tree_.order_of_key(key)), count);
}

std::size_t LeaderboardOrder::Size() const {
    std::shared_lock lock(mutex_);
    return tree_.size();
}

}  // namespace backend
