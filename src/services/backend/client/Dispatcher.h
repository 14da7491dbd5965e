#pragma once
// Where the client delivers its answers. The game hands over the engine's main-thread queue, so
// every callback runs on the main thread; tools without an engine use QueueDispatcher.

#include <functional>

namespace backend {

class Dispatcher {
  public:
    virtual ~Dispatcher() = default;
    // Called from the client's worker threads. false when the task was dropped (the queue is
    // closed); the client then forgets the answer.
    virtual bool Post(std::function<void()> task) = 0;
};

}  // namespace backend
