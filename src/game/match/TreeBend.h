#pragma once
// TreeBend: feeds the stage's bush shader with where the tanks are, so bushes bend away from
// them. Six slots of tank objects; every frame their world positions (an empty slot or a
// destroyed object reads FarVec) go to the global shader values "_Positions" (six vectors)
// and "_PositionArray" (their count).

#include <array>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"

namespace zephurra {

class Tank;

class TreeBend : public engine::Component {
  public:
    static constexpr int kSlots = 6;
    static inline const engine::Vector3 FarVec{100.0f, 100.0f, 100.0f};

    std::array<engine::Ref<engine::GameObject>, kSlots> objects;
    std::array<engine::Vector4, kSlots> positions;

    // Empties the slots, then fills them with the first tanks of the list.
    void Init(const std::vector<Tank*>& list);
    void Clear();

    void Update() override;
};

}  // namespace zephurra
