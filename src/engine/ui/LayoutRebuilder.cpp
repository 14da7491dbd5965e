/*
 * Walks a RectTransform tree twice, for widths and then for heights, running the controllers on an
 * object before going down to its children. Sizes therefore flow downwards: a nested group divides
 * a rectangle that its parent's group has already set.
 */
#include "engine/ui/LayoutRebuilder.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/LayoutController.h"
#include "engine/ui/RectTransform.h"

#include <vector>

namespace engine {
namespace {

void SetAlongAxis(const Transform* t, bool horizontal) {
    GameObject* object = t->gameObject();
    // Stopping here also leaves everything below this object out of the pass.
    if (!object->activeInHierarchy() || object->GetComponent<RectTransform>() == nullptr)
        return;
    std::vector<LayoutController*> ordered;
    const auto controllers = object->GetComponents<LayoutController>();
    // Pass 0 picks the controllers of their own size, so a group on the same object then divides
    // the fitted size.
    for (int pass = 0; pass < 2; ++pass) {
        for (LayoutController* controller : controllers) {
            const auto* component = dynamic_cast<const Component*>(controller);
            if (component && !component->enabled())
                continue;
            if (controller->controlsOwnSize() == (pass == 0))
                ordered.push_back(controller);
        }
    }
    for (LayoutController* controller : ordered) {
        if (horizontal)
            controller->SetLayoutHorizontal();
        else
            controller->SetLayoutVertical();
    }
    for (int i = 0; i < t->childCount(); ++i)
        SetAlongAxis(t->GetChild(i), horizontal);
}

}  // namespace

void LayoutRebuilder::Rebuild(RectTransform& root) {
    SetAlongAxis(root.transform(), true);
    SetAlongAxis(root.transform(), false);
}

}  // namespace engine
