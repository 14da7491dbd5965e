#pragma once
// Task: a node of a behaviour tree. Game tasks derive from it and override the steps they need:
//
//   OnAwake    once per tree, the first time the tree runs, before any task starts (look up
//              components of the tree's object here: they may be added after the tree is built)
//   OnStart    each time the task is entered
//   OnUpdate   right after OnStart and then once a frame while it answers Running
//   OnEnd      when it has answered Success or Failure, and when it is interrupted while
//              running (its parent finished first, or the tree was switched off)
//
// A condition is a task with only OnUpdate. Tasks belong to one tree instance; their fields
// keep their values between runs.

#include <functional>
#include <string>

#include "engine/bt/TaskStatus.h"
#include "engine/core/GameObject.h"

namespace engine {
class Transform;
}

namespace engine::bt {

class Tree;

class Task {
  public:
    virtual ~Task() = default;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    virtual void OnAwake() {}
    virtual void OnStart() {}
    virtual TaskStatus OnUpdate() { return TaskStatus::Success; }
    virtual void OnEnd() {}

    // The name the tree file gives (its type's name by default).
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    // Between OnStart and OnEnd.
    bool isRunning() const { return running_; }

    // The tree and the object it runs on (nullptr for a tree run by hand with no object).
    Tree* tree() const { return tree_; }
    GameObject* gameObject() const;
    Transform* transform() const;
    template <typename T>
    T* GetComponent() const {
        GameObject* object = gameObject();
        return object != nullptr ? object->GetComponent<T>() : nullptr;
    }

    // Enters the task if it is not running, updates it once, ends it when it is done. Parents
    // run their children through this.
    TaskStatus Run();
    // Ends the task, and first its running children, if it is running.
    void Interrupt();

  protected:
    Task() = default;

  private:
    friend class Tree;
    // Children of a parent task, for interrupts and the tree's walks.
    virtual void VisitChildren(const std::function<void(Task&)>& visit) { (void)visit; }

    Tree* tree_ = nullptr;
    std::string name_;
    bool running_ = false;
};

}  // namespace engine::bt
