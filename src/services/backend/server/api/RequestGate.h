#pragma once
// Lets a bounded number of requests do their work at once and the rest wait in arrival order.
// Without a bound every thread that has a request would work at once, and on few cores the
// scheduler's time slices, not the work, would set the latency.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

namespace backend {

class RequestGate {
  public:
    // 0: no bound.
    explicit RequestGate(std::size_t limit) : limit_(limit) {}

    class Pass {
      public:
        explicit Pass(RequestGate* gate) : gate_(gate) {}
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        ~Pass() {
            if (gate_ != nullptr)
                gate_->Leave();
        }

      private:
        RequestGate* gate_;
    };

    // Waits for a turn; the turn ends with the pass.
    Pass Enter();
    std::size_t Limit() const { return limit_; }

  private:
    // Each waiter sleeps on its own condition, so a leaver wakes exactly the one it admits
    // instead of every waiter re-checking a shared one. Shared, so the leaver can signal after
    // releasing the lock even if the waiter has already gone.
    struct Waiter {
        std::condition_variable turn;
        bool admitted = false;
    };

    void Leave();

    const std::size_t limit_;
    std::mutex mutex_;
    std::size_t inside_ = 0;
    std::deque<std::shared_ptr<Waiter>> waiting_;
};

}  // namespace backend
