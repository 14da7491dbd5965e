#pragma once
// A Dispatcher for programs without an engine loop (tools, tests, benchmarks): tasks wait in a
// queue until the owning thread drains it.

#include "services/backend/client/Dispatcher.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

namespace backend {

class QueueDispatcher : public Dispatcher {
  public:
    bool Post(std::function<void()> task) override;
    // Runs the tasks posted before this call on the calling thread; how many ran. A task that
    // throws is counted and skipped, so one bad callback cannot stop the others.
    std::size_t RunPending();
    // Waits up to timeout for at least one task, then runs what is pending; how many ran.
    std::size_t WaitAndRun(std::chrono::milliseconds timeout);
    std::size_t PendingCount() const;
    // Drops what is pending and refuses later posts.
    void Close();

  private:
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> queue_;
    bool closed_ = false;
};

}  // namespace backend
