#pragma once
// Imprint: a fading mark. When it starts its material turns white at half alpha, and after a
// short delay the alpha fades to 0. It draws with its own material copy.

#include <memory>

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"

namespace engine {
class Material;
}

namespace zephurra {

class Imprint : public engine::Component {
  public:
    static constexpr float kStartAlpha = 0.5f;
    static constexpr float kDelay = 0.1f;
    static constexpr float kFadeSeconds = 0.9f;

    void Start() override;
    void OnDestroy() override;

    const std::shared_ptr<engine::Material>& material() const { return material_; }

  private:
    std::shared_ptr<engine::Material> material_;
    engine::Tween fade_;
};

}  // namespace zephurra
