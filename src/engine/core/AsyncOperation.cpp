/*
 * Settles an operation once and runs its waiters, each behind an exception guard, so a throwing
 * completion cannot keep later ones from running.
 */
#include "engine/core/AsyncOperation.h"

#include <exception>

#include "engine/core/Log.h"

namespace engine {
namespace {
void RunGuarded(const AsyncOperation::Completion& fn, AsyncOperation& operation) {
    try {
        fn(operation);
    } catch (const std::exception& error) {
        Log::Errorf("exception in an operation's completion: {}", error.what());
    } catch (...) {
        Log::Error("exception in an operation's completion: unknown exception");
    }
}
}  // namespace

void AsyncOperation::OnCompleted(Completion fn) {
    if (!fn)
        return;
    if (done_) {
        RunGuarded(fn, *this);
        return;
    }
    completions_.push_back(std::move(fn));
}

void AsyncOperation::Complete(std::string error) {
    if (done_)
        return;
    done_ = true;
    error_ = std::move(error);
    // The list is moved out before the calls, so a completion that registers another cannot
    // disturb this loop; done_ is already set, so the new one runs at once.
    const std::vector<Completion> pending = std::move(completions_);
    completions_.clear();
    for (const auto& fn : pending)
        RunGuarded(fn, *this);
}

}  // namespace engine
