/*
 * Answers queries on a scene handle; root objects are not stored per scene but found by scanning
 * all the engine's objects on each call.
 */
#include "engine/core/Scene.h"

#include "engine/core/EngineState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

const std::string& Scene::name() const {
    // Static, so the returned reference outlives the call.
    static const std::string empty;
    return data_ != nullptr ? data_->name : empty;
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> roots;
    const EngineState* state = EngineState::Current();
    if (state == nullptr || data_ == nullptr)
        return roots;
    for (const auto& object : state->objects) {
        // Null slots and objects no longer alive are skipped.
        if (object != nullptr && object->IsAlive() && object->scene() == *this &&
            object->transform()->parent() == nullptr)
            roots.push_back(object.get());
    }
    return roots;
}

}  // namespace engine
