#pragma once
// BehaviorTree: the component that runs a tree on its object, one tick per frame in Update
// while it is enabled on an active object. It is switched like any component: SetEnabled
// (a template starts it switched off with "enabled": false). Switching it off interrupts the
// running branch (OnEnd, deepest task first); switched on again it starts afresh at the root,
// every task entered anew (OnAwake ran once, the first time the tree ran). A tree whose root
// finished stays finished until the component is switched off and on again; put a Repeat at
// the root to run it for ever.
//
//   auto* behavior = tank->AddComponent<engine::bt::BehaviorTree>("BotTree");  // assets/bots
//   behavior->SetVariableValue("myTank", engine::Ref<Tank>(tank));
//   behavior->SetEnabled(isMaster);
//
// The tree is built (one instance per component, with its own variables) when first needed:
// in Awake, or by a variable access before it.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/bt/SharedVariable.h"
#include "engine/bt/TaskStatus.h"
#include "engine/bt/Tree.h"
#include "engine/core/Component.h"

namespace engine::bt {

class TreeDefinition;

class BehaviorTree : public Component {
  public:
    explicit BehaviorTree(std::string tree = {}) : treeName(std::move(tree)) {}

    // The tree's name in TreeLibrary; read when the tree is first built (none while empty).
    std::string treeName;

    // Runs this instead of treeName's tree (code-built trees, tests). Replacing a running tree
    // interrupts it first.
    void SetTree(std::unique_ptr<Tree> tree);
    // nullptr while there is no tree name, or when the tree cannot be built (logged once).
    Tree* tree();
    // The last tick's answer; Running before the first.
    TaskStatus status() const { return status_; }

    // False (logged) when the tree has no variable of that name and type.
    template <typename T>
    bool SetVariableValue(std::string_view name, T value) {
        Tree* built = tree();
        if (built != nullptr && built->variables().SetValue(name, std::move(value)))
            return true;
        WarnVariable(name);
        return false;
    }
    Variable* GetVariable(std::string_view name) {
        Tree* built = tree();
        return built != nullptr ? built->variables().Find(name) : nullptr;
    }
    template <typename T>
    std::optional<SharedVariable<T>> GetVariable(std::string_view name) {
        Tree* built = tree();
        return built != nullptr ? built->variables().Get<T>(name) : std::nullopt;
    }

    void Awake() override;
    void Update() override;
    void OnDisable() override;

  private:
    void WarnVariable(std::string_view name) const;

    std::unique_ptr<Tree> tree_;
    bool buildFailed_ = false;
    bool finished_ = false;
    TaskStatus status_ = TaskStatus::Running;
};

}  // namespace engine::bt
