/*
 * Builds a component's tree on demand and ticks it until it finishes. Awake, Update and the
 * variable accessors all go through tree(), which loads the definition by name, instantiates it
 * and hands the result to SetTree. SetTree, Update and OnDisable share finished_, which holds back
 * further ticks once the root is done.
 */
#include "engine/bt/BehaviorTree.h"

#include "engine/bt/TreeDefinition.h"
#include "engine/bt/TreeLibrary.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine::bt {

void BehaviorTree::SetTree(std::unique_ptr<Tree> tree) {
    if (tree_ != nullptr)
        tree_->Stop();
    tree_ = std::move(tree);
    buildFailed_ = false;
    finished_ = false;
    status_ = TaskStatus::Running;
    if (tree_ != nullptr)
        tree_->SetGameObject(gameObject());
}

Tree* BehaviorTree::tree() {
    if (tree_ != nullptr || buildFailed_ || treeName.empty())
        return tree_.get();
    // Set before loading, so both failing returns below leave it set and later calls neither retry
    // nor log again; SetTree clears it on success.
    buildFailed_ = true;
    const std::shared_ptr<const TreeDefinition> definition = TreeLibrary::Load(treeName);
    if (definition == nullptr) {
        Log::Errorf("{}: BehaviorTree: no tree \"{}\"", name(), treeName);
        return nullptr;
    }
    std::string error;
    std::unique_ptr<Tree> built = definition->Instantiate(&error);
    if (built == nullptr) {
        Log::Errorf("{}: BehaviorTree: {}", name(), error);
        return nullptr;
    }
    SetTree(std::move(built));
    return tree_.get();
}

void BehaviorTree::Awake() {
    tree();
}

void BehaviorTree::Update() {
    if (finished_)
        return;
    Tree* running = tree();
    if (running == nullptr)
        return;
    status_ = running->Tick();
    finished_ = status_ != TaskStatus::Running;
}

void BehaviorTree::OnDisable() {
    if (tree_ != nullptr)
        tree_->Stop();
    // Lets the next Update tick again; status_ keeps the last answer until then.
    finished_ = false;
}

void BehaviorTree::WarnVariable(std::string_view variable) const {
    Log::Warningf("{}: BehaviorTree \"{}\": no variable \"{}\" of that type", name(), treeName,
                  variable);
}

}  // namespace engine::bt
