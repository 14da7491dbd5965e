/*
 * Registers a factory that turns a template entry into a BehaviorTree component on the given
 * object. The entry is checked before the component is added, so a bad one adds nothing.
 */
#include "engine/bt/BehaviorTreeContent.h"

#include <nlohmann/json.hpp>

#include "engine/bt/BehaviorTree.h"
#include "engine/content/ComponentTypes.h"
#include "engine/content/ContentFields.h"
#include "engine/core/GameObject.h"

namespace engine::bt {

void BehaviorTreeContent::Register() {
    ComponentTypes::Register("BehaviorTree",
                             [](GameObject& object, const nlohmann::json& entry) -> Component* {
                                 const ContentFields fields(entry);
                                 std::string tree = fields.GetString("tree");
                                 // Emptiness is tested only while the fields are good, so a value
                                 // that already failed is not reported again as a missing name.
                                 if (fields.ok() && tree.empty())
                                     fields.Fail("tree", "names the tree to run");
                                 if (!fields.ok())
                                     return nullptr;
                                 auto* behavior = object.AddComponent<BehaviorTree>();
                                 behavior->treeName = std::move(tree);
                                 return behavior;
                             });
}

}  // namespace engine::bt
