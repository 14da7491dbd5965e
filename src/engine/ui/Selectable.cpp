/*
 * Works out whether a control can be used and tints its graphic to match. ApplyTint runs on every
 * LateUpdate as well as on a press, so changes to interactable, colors or a CanvasGroup show
 * without a notification.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Selectable::Awake() {
    RectTransform::Of(*this);
    if (!targetGraphic)
        targetGraphic = GetComponent<Graphic>();
}

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::AllowsInteraction(*gameObject());
}

Color Selectable::CurrentTint() const {
    // Disabled wins over pressed.
    const Color tint = !IsInteractable() ? colors.disabledColor
                       : pressed_        ? colors.pressedColor
                                         : colors.normalColor;
    return tint * colors.colorMultiplier;
}

void Selectable::SetPressed(bool pressed) {
    pressed_ = pressed;
    ApplyTint();
}

void Selectable::ApplyTint() {
    if (Graphic* graphic = targetGraphic.get())
        graphic->stateTint = transition == Transition::ColorTint ? CurrentTint() : Color::white;
}

void Selectable::OnDisable() {
    pressed_ = false;
    // Uses the normal colour directly, because CurrentTint gives the disabled one for a control
    // that is inactive or disabled.
    if (Graphic* graphic = targetGraphic.get())
        graphic->stateTint = transition == Transition::ColorTint
                                 ? colors.normalColor * colors.colorMultiplier
                                 : Color::white;
}

}  // namespace engine
