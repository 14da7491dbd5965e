#include "services/backend/server/api/RequestGate.h"

namespace backend {

RequestGate::Pass RequestGate::Enter() {
    if (limit_ == 0)
        return Pass(nullptr);
    std::unique_lock lock(mutex_);
    const std::uint64_t ticket = nextTicket_++;
    turn_.wait(lock, [&] { return ticket < admitted_; });
    return Pass(this);
}

void RequestGate::Leave() {
    {
        std::lock_guard lock(mutex_);
        ++admitted_;
    }
    turn_.notify_all();
}

}  // namespace backend
