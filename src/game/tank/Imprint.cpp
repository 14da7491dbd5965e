/*
 * Fades a mark out with a tween that changes the alpha of a private material copy and leaves its
 * colour alone.
 */
#include "game/tank/Imprint.h"

#include "engine/core/Color.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace zephurra {

void Imprint::Start() {
    auto* renderer = GetComponent<engine::MeshRenderer>();
    if (renderer == nullptr || renderer->material() == nullptr)
        return;
    material_ = std::make_shared<engine::Material>(*renderer->material());
    renderer->SetMaterial(material_);
    material_->SetColorMain(engine::Color::white.WithAlpha(kStartAlpha));
    // The tween holds the material weakly, so it does not keep the copy alive, and a step that
    // comes after the release does nothing.
    std::weak_ptr<engine::Material> weak = material_;
    fade_ = engine::Tween::Value(kStartAlpha, 0.0f, kFadeSeconds,
                                 [weak](float alpha) {
                                     if (auto material = weak.lock())
                                         material->SetColorMain(material->color().WithAlpha(alpha));
                                 })
                .SetTarget(this)
                .SetDelay(kDelay);
}

void Imprint::OnDestroy() {
    fade_.Kill();
    material_.reset();
}

}  // namespace zephurra
