/*
 * Hands up to six tank positions to global shader values each frame. Init fills the slots and
 * Update reads them afresh, so a tank destroyed in between falls back to FarVec.
 */
#include "game/match/TreeBend.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/render/Shader.h"
#include "game/tank/Tank.h"

namespace zephurra {

void TreeBend::Clear() {
    for (auto& object : objects)
        object = nullptr;
}

void TreeBend::Init(const std::vector<Tank*>& list) {
    Clear();
    const std::size_t count = std::min<std::size_t>(kSlots, list.size());
    // A null tank keeps its slot empty, so later tanks are not moved forward.
    for (std::size_t i = 0; i < count; ++i)
        objects[i] = list[i] != nullptr ? list[i]->gameObject() : nullptr;
}

void TreeBend::Update() {
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const engine::GameObject* object = objects[i].get();
        const engine::Vector3 p = object != nullptr ? object->transform()->position() : FarVec;
        positions[i] = {p.x, p.y, p.z, 0.0f};
    }
    // The count stays 6 however few slots are filled.
    engine::Shader::SetGlobalFloat("_PositionArray", static_cast<float>(kSlots));
    engine::Shader::SetGlobalVectorArray("_Positions", {positions.begin(), positions.end()});
}

}  // namespace zephurra
