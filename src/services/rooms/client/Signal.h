#pragma once
// Signal<Args...>: a multicast report of the room client, run synchronously in the order the
// handlers were added. Several parts of the game listen to one report (the connection manager,
// the match, the networked objects), so each adds its own handler and removes it by its id.
//
//   auto id = client.onPlayerLeft.Add([](const RoomPlayer& p) { ... });
//   client.onPlayerLeft.Remove(id);
//
// A handler may add or remove handlers (itself included) while the signal runs; one added
// during a run is first called on the next run, one removed during a run is not called again.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace rooms {

using SignalHandlerId = std::uint64_t;

template <typename... Args>
class Signal {
  public:
    using Handler = std::function<void(Args...)>;

    SignalHandlerId Add(Handler handler) {
        const SignalHandlerId id = nextId_++;
        entries_.push_back(std::make_shared<Entry>(Entry{id, std::move(handler), true}));
        return id;
    }

    // False when no handler has that id.
    bool Remove(SignalHandlerId id) {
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
        for (auto& entry : entries_) {
            entry->alive = false;
        }
        entries_.clear();
    }

    bool HasHandlers() const { return !entries_.empty(); }
    std::size_t HandlerCount() const { return entries_.size(); }

    void Invoke(Args... args) {
        // A snapshot keeps the run stable when handlers change the list.
        const auto snapshot = entries_;
        for (const auto& entry : snapshot) {
            if (entry->alive && entry->handler) {
                entry->handler(args...);
            }
        }
    }
    void operator()(Args... args) { Invoke(std::forward<Args>(args)...); }

  private:
    struct Entry {
        SignalHandlerId id;
        Handler handler;
        bool alive;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
    SignalHandlerId nextId_ = 1;
};

// The handlers one listener added to signals, removed together: at the latest when the scope
// goes, so a listener that dies before the signals leaves no handler behind. The signals must
// outlive the scope (declare it after the client it listens to).
class SignalScope {
  public:
    SignalScope() = default;
    SignalScope(const SignalScope&) = delete;
    SignalScope& operator=(const SignalScope&) = delete;
    ~SignalScope() { RemoveAll(); }

    template <typename... Args, typename F>
    SignalHandlerId Add(Signal<Args...>& signal, F&& handler) {
        const SignalHandlerId id = signal.Add(std::forward<F>(handler));
        removers_.push_back([&signal, id] { signal.Remove(id); });
        return id;
    }

    void RemoveAll() {
        for (auto& remove : removers_) {
            remove();
        }
        removers_.clear();
    }

    bool Empty() const { return removers_.empty(); }

  private:
    std::vector<std::function<void()>> removers_;
};

}  // namespace rooms
