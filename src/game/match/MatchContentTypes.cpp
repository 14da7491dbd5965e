// The match's component types for content files.

#include <nlohmann/json.hpp>

#include "engine/content/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "game/match/Explosion.h"
#include "game/match/Food.h"
#include "game/match/TreeBend.h"

namespace zephurra {
namespace {

// Creates a T on the given object and ignores the JSON, so settings in a content file have no
// effect on these types.
template <typename T>
engine::Component* Make(engine::GameObject& object, const nlohmann::json&) {
    return object.AddComponent<T>();
}

}  // namespace

// The strings are the lookup names, so they must match the content files.
void RegisterMatchContentTypes() {
    engine::ComponentTypes::Register("Food", Make<Food>);
    engine::ComponentTypes::Register("TreeBend", Make<TreeBend>);
    engine::ComponentTypes::Register("Explosion", Make<Explosion>);
}

}  // namespace zephurra
