/*
 * Combines the CanvasGroup settings that apply to an object by walking from it up to the root. The
 * three queries share that walk and differ in how they fold the groups: alphas multiply, flags
 * must all be true. With no group, the results are 1 and true.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

// Visits the enabled groups that apply to an object, nearest first.
template <typename Visit>
void ForEachGroup(const GameObject& object, Visit visit) {
    for (const Transform* t = object.transform(); t != nullptr; t = t->parent()) {
        bool stop = false;
        for (const CanvasGroup* group : t->gameObject()->GetComponents<CanvasGroup>()) {
            if (!group->enabled())
                continue;
            visit(*group);
            // The remaining groups on this object are still visited; only its parents are cut off.
            stop = stop || group->ignoreParentGroups;
        }
        if (stop)
            return;
    }
}

}  // namespace

float CanvasGroup::EffectiveAlpha(const GameObject& object) {
    float alpha = 1.0f;
    // Clamped before multiplying, so alphas 2 and 0.5 give 0.5, not 1.
    ForEachGroup(object, [&](const CanvasGroup& group) { alpha *= Mathf::Clamp01(group.alpha); });
    return alpha;
}

bool CanvasGroup::AllowsInteraction(const GameObject& object) {
    bool allows = true;
    ForEachGroup(object, [&](const CanvasGroup& group) { allows = allows && group.interactable; });
    return allows;
}

bool CanvasGroup::AllowsRaycasts(const GameObject& object) {
    bool allows = true;
    ForEachGroup(object,
                 [&](const CanvasGroup& group) { allows = allows && group.blocksRaycasts; });
    return allows;
}

}  // namespace engine
