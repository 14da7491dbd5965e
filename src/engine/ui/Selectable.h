#pragma once
// Selectable: base of the controls (Button, Toggle, InputField). A control works only while it
// is interactable itself and every CanvasGroup above it allows interaction; its target graphic
// is tinted for the normal, pressed and disabled states.

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class Graphic;

class Selectable : public Component {
  public:
    enum class Transition { None, ColorTint };
    struct ColorBlock {
        Color normalColor = Color::white;
        Color pressedColor{0.784f, 0.784f, 0.784f, 1.0f};
        Color disabledColor{0.784f, 0.784f, 0.784f, 0.502f};
        float colorMultiplier = 1.0f;
    };

    bool interactable = true;
    // The graphic that shows the state; the object's own graphic when left empty.
    Ref<Graphic> targetGraphic;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;

    // Interactable itself and allowed by every CanvasGroup above; false while inactive or
    // disabled.
    bool IsInteractable() const;
    bool IsPressed() const { return pressed_; }
    // The tint of the current state.
    Color CurrentTint() const;

    // The EventSystem's selection moved to or from this control.
    virtual void OnSelect() {}
    virtual void OnDeselect() {}

    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override { ApplyTint(); }

  protected:
    void SetPressed(bool pressed);
    void ApplyTint();

  private:
    bool pressed_ = false;
};

}  // namespace engine
