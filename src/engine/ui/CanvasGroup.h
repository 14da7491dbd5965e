#pragma once
// CanvasGroup: alpha, interactability and pointer blocking for a whole subtree. Enabled groups
// on an object and above it combine (alpha multiplies, the flags must all allow) up to and
// including the first group that ignores its parent groups.

#include "engine/core/Component.h"

namespace engine {

class GameObject;

class CanvasGroup : public Component {
  public:
    float alpha = 1.0f;
    bool interactable = true;
    // False lets the pointer pass through the group's graphics to what lies below.
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // For an element on `object`, through its groups and those above.
    static float EffectiveAlpha(const GameObject& object);
    static bool AllowsInteraction(const GameObject& object);
    static bool AllowsRaycasts(const GameObject& object);
};

}  // namespace engine
