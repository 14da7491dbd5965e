#include "services/backend/server/api/RequestGate.h"

namespace backend {

RequestGate::Pass RequestGate::Enter() {
    if (limit_ == 0)
        return Pass(nullptr);
    std::unique_lock lock(mutex_);
    if (waiting_.empty() && inside_ < limit_) {
        ++inside_;
        return Pass(this);
    }
    const auto me = std::make_shared<Waiter>();
    waiting_.push_back(me);
    me->turn.wait(lock, [&] { return me->admitted; });
    return Pass(this);
}

void RequestGate::Leave() {
    std::shared_ptr<Waiter> next;
    {
        std::lock_guard lock(mutex_);
        if (waiting_.empty()) {
            --inside_;
            return;
        }
        // The slot passes straight to the longest waiter.
        next = std::move(waiting_.front());
        waiting_.pop_front();
        next->admitted = true;
    }
    // Outside the lock, so the woken thread does not run into it.
    next->turn.notify_one();
}

}  // namespace backend
