#pragma once
// A task that answers a script of statuses and writes each step into a journal, so a test can
// read a frame's run as one line: "a+" start, "a:R" / "a:S" / "a:F" update, "a-" end,
// "a*" awake.

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/bt/Task.h"

namespace bt_test {

using engine::bt::TaskStatus;
constexpr TaskStatus R = TaskStatus::Running;
constexpr TaskStatus S = TaskStatus::Success;
constexpr TaskStatus F = TaskStatus::Failure;

class Journal {
  public:
    void Add(std::string entry) { entries_.push_back(std::move(entry)); }
    // What was written since the last call, space-separated.
    std::string Take() {
        std::string line;
        for (const std::string& entry : entries_)
            line += (line.empty() ? "" : " ") + entry;
        entries_.clear();
        return line;
    }

  private:
    std::vector<std::string> entries_;
};

// Answers the script's statuses in turn, across runs; the last one repeats.
class Probe : public engine::bt::Task {
  public:
    Probe(Journal& journal, std::string name, std::vector<TaskStatus> script)
        : journal_(journal), script_(std::move(script)) {
        SetName(std::move(name));
    }
    void OnAwake() override { journal_.Add(name() + "*"); }
    void OnStart() override { journal_.Add(name() + "+"); }
    TaskStatus OnUpdate() override {
        const TaskStatus status = script_[std::min(next_, script_.size() - 1)];
        ++next_;
        journal_.Add(name() + ":" + (status == R ? "R" : status == S ? "S" : "F"));
        return status;
    }
    void OnEnd() override { journal_.Add(name() + "-"); }

  private:
    Journal& journal_;
    std::vector<TaskStatus> script_;
    std::size_t next_ = 0;
};

inline std::unique_ptr<Probe> MakeProbe(Journal& journal, std::string name,
                                        std::vector<TaskStatus> script) {
    return std::make_unique<Probe>(journal, std::move(name), std::move(script));
}

// A parent with the given children, in order.
template <typename Parent, typename... Children>
std::unique_ptr<Parent> With(std::unique_ptr<Parent> parent,
                             std::unique_ptr<Children>... children) {
    (parent->AddChild(std::move(children)), ...);
    return parent;
}

template <typename Parent, typename... Children>
std::unique_ptr<Parent> Make(std::unique_ptr<Children>... children) {
    return With(std::make_unique<Parent>(), std::move(children)...);
}

}  // namespace bt_test
