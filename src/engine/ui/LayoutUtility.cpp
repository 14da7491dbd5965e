/*
 * Finds the size an object asks for by putting one property, passed as a lambda, to the enabled
 * LayoutSources on it. Axis 0 means width and any other value height. A layout group among the
 * sources measures its own children when asked, so a query can descend through nested groups.
 */
#include "engine/ui/LayoutUtility.h"

#include "engine/core/GameObject.h"
#include "engine/ui/LayoutSource.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <climits>

namespace engine {
namespace {

template <typename Property>
float GetProperty(const RectTransform& rect, Property property) {
    float best = 0.0f;
    int bestPriority = INT_MIN;
    for (const LayoutSource* source : rect.gameObject()->GetComponents<LayoutSource>()) {
        const auto* component = dynamic_cast<const Component*>(source);
        if (component && !component->enabled())
            continue;
        const float value = property(*source);
        // Skipped before priorities are compared: a source at priority 1 giving 50 beats one at
        // priority 0 giving 80, but if it gives -1 the 80 stands.
        if (value < 0.0f)
            continue;
        const int priority = source->layoutPriority();
        if (priority > bestPriority) {
            best = value;
            bestPriority = priority;
        } else if (priority == bestPriority) {
            best = std::max(best, value);
        }
    }
    return best;
}

}  // namespace

float LayoutUtility::GetMinSize(const RectTransform& rect, int axis) {
    return axis == 0 ? GetProperty(rect, [](const LayoutSource& s) { return s.minWidth(); })
                     : GetProperty(rect, [](const LayoutSource& s) { return s.minHeight(); });
}

float LayoutUtility::GetPreferredSize(const RectTransform& rect, int axis) {
    const float preferred =
        axis == 0 ? GetProperty(rect, [](const LayoutSource& s) { return s.preferredWidth(); })
                  : GetProperty(rect, [](const LayoutSource& s) { return s.preferredHeight(); });
    // The two sizes may come from different sources: a minimum of 60 lifts a preferred 40 to 60.
    return std::max(GetMinSize(rect, axis), preferred);
}

float LayoutUtility::GetFlexibleSize(const RectTransform& rect, int axis) {
    return axis == 0 ? GetProperty(rect, [](const LayoutSource& s) { return s.flexibleWidth(); })
                     : GetProperty(rect, [](const LayoutSource& s) { return s.flexibleHeight(); });
}

}  // namespace engine
