/*
 * Animates a currency icon in two chained tweens and then destroys it. Init puts the icon at the
 * screen centre and starts the burst; its completion starts the flight to the header, whose
 * completion removes the object. Nothing moves until Init is called, since Awake only sets a first
 * position.
 */
#include "game/ui/IconMove.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/ViewManager.h"

namespace zephurra {

void IconMove::Awake() {
    engine::RectTransform::Of(*gameObject())->SetAnchoredPosition(engine::Vector2::zero);
}

void IconMove::Init(float x, float y, float wait) {
    posX = x;
    posY = y;
    delay = wait;
    const engine::Vector3 centre{engine::Screen::width() * 0.5f, engine::Screen::height() * 0.5f,
                                 0.0f};
    transform()->SetPosition(centre);
    const engine::Vector3 burst =
        centre + engine::Vector3{engine::Random::Range(-kBurstRadius, kBurstRadius),
                                 engine::Random::Range(-kBurstRadius, kBurstRadius), 0.0f};
    engine::Tween::Move(transform(), burst, kBurstSeconds)
        .SetDelay(delay)
        .SetEase(engine::Ease::OutCubic)
        .OnComplete([self = engine::Ref<IconMove>(this)] {
            // The reference is checked because the icon may be gone by the time the tween
            // completes.
            if (IconMove* icon = self.get())
                icon->MoveToHeader();
        });
}

// On a landscape screen 1080 high, with margin 60 and offset (100, -50), the result is (160,
// 1030). In portrait, 1920 high, the margin is taken from the top instead: (100, 1810).
engine::Vector3 IconMove::HeaderPoint() const {
    const float height = static_cast<float>(engine::Screen::height());
    const float margin = ViewManager::TopBottomMargin;
    return ViewManager::isPortrait ? engine::Vector3{posX, posY + height - margin, 0.0f}
                                   : engine::Vector3{posX + margin, posY + height, 0.0f};
}

// The target is computed once here, after the burst, so a later rotation does not redirect a
// flight under way.
void IconMove::MoveToHeader() {
    engine::Transform* t = transform();
    engine::Tween::To([t] { return t->position(); },
                      // Whole pixels, so the icon lands crisp.
                      [t](engine::Vector3 p) {
                          t->SetPosition({std::round(p.x), std::round(p.y), p.z});
                      },
                      HeaderPoint(), kFlySeconds)
        .SetTarget(t)
        .SetEase(engine::Ease::OutCubic)
        .OnComplete([self = engine::Ref<IconMove>(this)] {
            if (IconMove* icon = self.get())
                icon->Kill();
        });
}

void IconMove::Kill() {
    Destroy(gameObject());
}

}  // namespace zephurra
