#pragma once
// ParentTask: a task that runs children. Composites take any number; decorators
// (Repeat, Inverter) exactly one. A parent runs a child with child.Run() and interrupts the
// children it leaves running when it finishes.

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/bt/Task.h"

namespace engine::bt {

class ParentTask : public Task {
  public:
    void AddChild(std::unique_ptr<Task> child) { children_.push_back(std::move(child)); }
    std::size_t childCount() const { return children_.size(); }
    Task& child(std::size_t index) const { return *children_[index]; }

    // The number of children the type takes; -1: no upper limit.
    virtual int minChildren() const { return 0; }
    virtual int maxChildren() const { return -1; }

  protected:
    void InterruptChildren() {
        for (const auto& child : children_)
            child->Interrupt();
    }

  private:
    void VisitChildren(const std::function<void(Task&)>& visit) override {
        for (const auto& child : children_)
            visit(*child);
    }

    std::vector<std::unique_ptr<Task>> children_;
};

}  // namespace engine::bt
