/*
 * Moves work between threads through a mutex-guarded queue, emptied in whole batches.
 */
#include "engine/core/MainThreadDispatcher.h"

#include <exception>

#include "engine/core/Log.h"

namespace engine {

bool MainThreadDispatcher::Post(std::function<void()> fn) {
    if (!fn)
        return false;
    std::lock_guard lock(mutex_);
    // Checked under the same lock as the push, so nothing can be queued after Close.
    if (closed_)
        return false;
    queue_.push_back(std::move(fn));
    return true;
}

std::size_t MainThreadDispatcher::RunPending() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        // Taking the batch out lets functions run unlocked, so they can call Post themselves.
        batch.swap(queue_);
    }
    for (const auto& fn : batch) {
        try {
            fn();
        } catch (const std::exception& error) {
            Log::Errorf("exception in a posted function: {}", error.what());
        } catch (...) {
            Log::Error("exception in a posted function: unknown exception");
        }
    }
    return batch.size();
}

std::size_t MainThreadDispatcher::pendingCount() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void MainThreadDispatcher::Close() {
    // Declared before the lock, so the dropped functions are destroyed after the mutex is
    // released.
    std::vector<std::function<void()>> dropped;
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(queue_);
}

}  // namespace engine
