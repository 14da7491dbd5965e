#include "services/backend/store/LeaderboardOrders.h"

#include <mutex>

namespace backend {

std::shared_ptr<const LeaderboardOrder> LeaderboardOrders::Find(const std::string& name,
                                                                std::uint32_t version) {
    Id id{name, version};
    std::shared_ptr<LeaderboardOrder> order;
    {
        std::shared_lock lock(mutex_);
        if (auto it = orders_.find(id); it != orders_.end())
            order = it->second;
    }
    if (order)
        return order->CurrentState() == LeaderboardOrder::State::kReady ? order : nullptr;
    if (!loader_)
        return nullptr;
    {
        std::unique_lock lock(mutex_);
        auto [it, added] = orders_.try_emplace(id, nullptr);
        if (!added)
            return nullptr;
        it->second = std::make_shared<LeaderboardOrder>();
        order = it->second;
    }
    // The order is registered before the rows are read, so every write committed after the
    // read began reaches it through Apply; writes the read already saw are told apart by their
    // write sequence.
    auto loaded = loader_(name, version);
    // An empty board is not kept: any name a client asks for would otherwise stay in memory.
    // Its first write is then read by the next load instead.
    if (!loaded || loaded->rows.empty()) {
        std::unique_lock lock(mutex_);
        orders_.erase(id);
        return nullptr;
    }
    order->FinishLoad(loaded->rows, loaded->byteOrder);
    return order->CurrentState() == LeaderboardOrder::State::kReady ? order : nullptr;
}

void LeaderboardOrders::Apply(const std::vector<StatisticChange>& changes) {
    if (changes.empty())
        return;
    std::shared_lock lock(mutex_);
    for (const auto& change : changes)
        if (auto it = orders_.find(Id{change.name, change.version}); it != orders_.end())
            it->second->Apply(change.playerId, change.value, change.writeSeq);
}

}  // namespace backend
