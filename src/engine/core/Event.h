#pragma once
// Event<Args...>: a multicast list of handlers, run synchronously in the order they were added.
//
//   Event<int, int> changed;
//   auto id = changed.Add([](int before, int after) { ... });
//   changed(1, 2);          // runs every handler
//   changed.Remove(id);
//
// A handler may add or remove handlers (itself included) while the event runs; a handler added
// during a run is first called on the next run, one removed during a run is not called again.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

using EventHandlerId = std::uint64_t;

template <typename... Args>
class Event {
  public:
    using Handler = std::function<void(Args...)>;

    EventHandlerId Add(Handler handler) {
        const EventHandlerId id = nextId_++;
        entries_.push_back(std::make_shared<Entry>(Entry{id, std::move(handler), true}));
        return id;
    }

    // Returns false when no handler has that id.
    bool Remove(EventHandlerId id) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if ((*it)->id == id) {
                (*it)->alive = false;
                entries_.erase(it);
                return true;
            }
        }
        return false;
    }

    void Clear() {
        for (auto& entry : entries_)
            entry->alive = false;
        entries_.clear();
    }

    bool HasHandlers() const { return !entries_.empty(); }
    std::size_t HandlerCount() const { return entries_.size(); }

    void Invoke(Args... args) {
        // A snapshot keeps the run stable when handlers change the list.
        const auto snapshot = entries_;
        for (const auto& entry : snapshot) {
            if (entry->alive)
                entry->handler(args...);
        }
    }
    void operator()(Args... args) { Invoke(std::forward<Args>(args)...); }

  private:
    struct Entry {
        EventHandlerId id;
        Handler handler;
        bool alive;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
    EventHandlerId nextId_ = 1;
};

}  // namespace engine
