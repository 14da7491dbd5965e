#pragma once
// Tree: one running behaviour tree: its tasks, its shared variables and the object it runs
// on. Made from a TreeDefinition (one instance per object), or by code from a root task.
//
// Tick runs one step: the first tick calls OnAwake of every task (parents before children),
// then the root runs once (entered afresh when it had finished or was stopped). Stop
// interrupts the running branch, deepest task first, so the next tick starts at the root.

#include <memory>

#include "engine/bt/Task.h"
#include "engine/bt/TaskStatus.h"
#include "engine/bt/VariableTable.h"

namespace engine {
class GameObject;
}

namespace engine::bt {

class Tree {
  public:
    explicit Tree(std::unique_ptr<Task> root, VariableTable variables = {});
    ~Tree();
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    Task& root() const { return *root_; }
    VariableTable& variables() { return variables_; }
    const VariableTable& variables() const { return variables_; }
    GameObject* gameObject() const { return object_; }
    void SetGameObject(GameObject* object) { object_ = object; }

    TaskStatus Tick();
    void Stop();
    // The root is between its start and its end.
    bool isRunning() const { return root_->isRunning(); }

  private:
    std::unique_ptr<Task> root_;
    VariableTable variables_;
    GameObject* object_ = nullptr;
    bool awoken_ = false;
};

}  // namespace engine::bt
