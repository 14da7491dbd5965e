/*
 * Hands tasks from posting threads to the thread that drains the queue, with one mutex guarding
 * both the queue and the closed flag.
 */
#include "services/backend/client/QueueDispatcher.h"

#include <exception>
#include <utility>

namespace backend {

bool QueueDispatcher::Post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        if (closed_ || !task)
            return false;
        queue_.push_back(std::move(task));
    }
    // Notified after the lock is released, so a woken thread can take the mutex at once.
    posted_.notify_all();
    return true;
}

std::size_t QueueDispatcher::RunPending() {
    std::deque<std::function<void()>> ready;
    {
        std::lock_guard lock(mutex_);
        // Taking the whole queue lets tasks run without the lock, so a task may call Post; what it
        // posts waits for the next drain.
        ready.swap(queue_);
    }
    for (auto& task : ready) {
        try {
            task();
        } catch (const std::exception&) {
            // The task's owner reports its own failures; the queue keeps going.
        } catch (...) {
        }
    }
    return ready.size();
}

std::size_t QueueDispatcher::WaitAndRun(std::chrono::milliseconds timeout) {
    {
        std::unique_lock lock(mutex_);
        // Close also ends the wait, so the result can be 0 before the timeout.
        posted_.wait_for(lock, timeout, [this] { return !queue_.empty() || closed_; });
    }
    return RunPending();
}

std::size_t QueueDispatcher::PendingCount() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void QueueDispatcher::Close() {
    // Declared outside the locked block so the dropped tasks are destroyed after the unlock; a
    // destructor that calls back into the queue would otherwise deadlock.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        dropped.swap(queue_);
    }
    posted_.notify_all();
}

}  // namespace backend
