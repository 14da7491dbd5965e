#pragma once
// Delivers the backend client's answers through the engine's main-thread queue, so every
// callback of BackendManager runs on the main thread inside a frame.

#include <functional>
#include <memory>

#include "engine/core/MainThreadDispatcher.h"
#include "services/backend/client/Dispatcher.h"

namespace zephurra {

class EngineDispatcher : public backend::Dispatcher {
  public:
    explicit EngineDispatcher(std::shared_ptr<engine::MainThreadDispatcher> queue)
        : queue_(std::move(queue)) {}

    // Dropped (false) when there is no engine or it is going away.
    bool Post(std::function<void()> task) override {
        return queue_ != nullptr && queue_->Post(std::move(task));
    }

  private:
    std::shared_ptr<engine::MainThreadDispatcher> queue_;
};

}  // namespace zephurra
