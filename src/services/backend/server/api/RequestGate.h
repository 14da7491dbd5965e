#pragma once
// Lets a bounded number of requests do their work at once and the rest wait in arrival order.
// The server keeps one thread per open connection, so on few cores the threads would otherwise
// all be runnable together and the scheduler's time slices, not the work, would set the latency.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace backend {

class RequestGate {
  public:
    // 0: no bound.
    explicit RequestGate(std::size_t limit) : limit_(limit), admitted_(limit) {}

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
    void Leave();

    const std::size_t limit_;
    std::mutex mutex_;
    std::condition_variable turn_;
    // Tickets below admitted_ may go in; each leaver admits the next one.
    std::uint64_t nextTicket_ = 0;
    std::uint64_t admitted_;
};

}  // namespace backend
