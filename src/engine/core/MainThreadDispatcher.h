#pragma once
// MainThreadDispatcher: functions posted from any thread, run on the main thread in the next
// frame's dispatcher phase, in the order they were posted. A function posted while the queue
// runs waits for the next frame. An exception from a function is logged.

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadDispatcher {
  public:
    // Safe from any thread. Dropped (false) once the dispatcher is closed.
    bool Post(std::function<void()> fn);
    // Main thread: runs what was posted before this call; returns how many ran.
    std::size_t RunPending();
    std::size_t pendingCount() const;
    // Drops what is pending and every later post (the engine is going away).
    void Close();

  private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
    bool closed_ = false;
};

}  // namespace engine
