#pragma once
// ViewBase: what every menu screen of the view manager shares. On waking it finds its child
// "container" and subscribes its OnScreenRotation to the manager's event (removed again when
// it goes); LanguageChanged tells a view once per language change that its texts are stale.
//
// The views' static `instance` is ViewInstance: the view when it exists, else the manager is
// asked to create it (inactive) and the view's Awake fills the slot.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "game/ui/VIEW.h"
#include "game/ui/ViewManager.h"

namespace engine {
class Transform;
}

namespace zephurra {

class ViewBase : public engine::Component {
  public:
    engine::Transform* container = nullptr;
    std::string prevLanguage;

    // Re-places the widgets for ViewManager::isPortrait.
    virtual void OnScreenRotation() {}

    void OnDestroy() override;

  protected:
    // Finds "container" and subscribes to the rotation event.
    void WakeView();
    // True (once) when the language differs from the one the texts were last set in.
    bool LanguageChanged();
    // Both margins: the short-side one across, the long-side one along the screen.
    void InsetByBothMargins();
    // The long-side margin at the top in portrait and at the right in landscape.
    void InsetTopOrRight();
    // The back key's part of the convention: false when the view is not active.
    bool isShown() const;

  private:
    engine::Ref<ViewManager> manager_;
    engine::EventHandlerId rotationHandler_ = 0;
};

template <typename T>
T* ViewInstance(engine::Ref<T>& slot, VIEW view) {
    if (!slot) {
        if (ViewManager* views = ViewManager::instance())
            views->createView(view, false);
    }
    if (!slot)
        slot = engine::Object::FindObjectOfType<T>(true);
    return slot.get();
}

}  // namespace zephurra
