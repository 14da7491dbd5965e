#pragma once
// AsyncOperation: the progress of work that finishes in a later frame (a scene load). Waiters
// either register a completion function or poll isDone() (for example in a WaitUntil).

#include <functional>
#include <string>
#include <vector>

namespace engine {

class AsyncOperation {
  public:
    using Completion = std::function<void(AsyncOperation&)>;

    bool isDone() const { return done_; }
    float progress() const { return done_ ? 1.0f : 0.0f; }
    // Empty on success; what went wrong otherwise (the operation is then done as well).
    const std::string& error() const { return error_; }
    bool succeeded() const { return done_ && error_.empty(); }

    // Runs fn when the operation completes, or at once when it has completed already.
    // Completion functions run on success and on failure.
    void OnCompleted(Completion fn);

    // For the code that runs the operation: completes it once (later calls are ignored) and
    // runs the completion functions in the order they were added.
    void Complete(std::string error = {});

  private:
    std::vector<Completion> completions_;
    std::string error_;
    bool done_ = false;
};

}  // namespace engine
