/*
 * Checks how canvas groups on nested objects combine into one answer for a graphic below them.
 * Alpha is multiplied on the way up the parents, while interaction and raycasts need the consent
 * of each group passed. The walk ends at a group that ignores its parents.
 */
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace engine::uitest {
namespace {

// canvas / outer / middle / inner, each with a group; the image sits on inner.
class CanvasGroupTest : public CanvasFixture {
  protected:
    CanvasGroupTest() {
        GameObject* outerObject = UiFactory::CreateElement("outer", canvasObject->transform());
        GameObject* middleObject = UiFactory::CreateElement("middle", outerObject->transform());
        GameObject* innerObject = UiFactory::CreateElement("inner", middleObject->transform());
        outer = outerObject->AddComponent<CanvasGroup>();
        middle = middleObject->AddComponent<CanvasGroup>();
        inner = innerObject->AddComponent<CanvasGroup>();
        image = innerObject->AddComponent<Image>();
    }

    CanvasGroup* outer = nullptr;
    CanvasGroup* middle = nullptr;
    CanvasGroup* inner = nullptr;
    Image* image = nullptr;
};

TEST_F(CanvasGroupTest, AlphaMultipliesUpToAGroupIgnoringItsParents) {
    struct Case {
        const char* name;
        float outerAlpha, middleAlpha, innerAlpha;
        bool middleIgnoresParents, middleEnabled;
        float expected;
    };
    // The product is 0.5 * 0.5 * 0.8 = 0.2. Stopping at middle leaves 0.5 * 0.8 = 0.4, and
    // skipping a disabled middle leaves the outer 0.5 * 0.8 = 0.4. In the last case 2 counts as 1
    // and -1 as 0.
    const Case cases[] = {
        {"allOpaque", 1, 1, 1, false, true, 1},
        {"product", 0.5f, 0.5f, 0.8f, false, true, 0.2f},
        {"ignoringStopsAtMiddle", 0.5f, 0.5f, 0.8f, true, true, 0.4f},
        {"disabledGroupCountsForNothing", 0.5f, 0.1f, 0.8f, false, false, 0.4f},
        {"outOfRangeClamped", 2.0f, -1.0f, 1, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the same three groups, so each one sets every field it depends on;
        // otherwise values from the case before would leak in.
        outer->alpha = c.outerAlpha;
        middle->alpha = c.middleAlpha;
        inner->alpha = c.innerAlpha;
        middle->ignoreParentGroups = c.middleIgnoresParents;
        middle->SetEnabled(c.middleEnabled);
        EXPECT_NEAR(CanvasGroup::EffectiveAlpha(*image->gameObject()), c.expected, 1e-6f);
    }
}

TEST_F(CanvasGroupTest, DrawColourCombinesColourTintAndGroups) {
    outer->alpha = 0.5f;
    image->color = Color{1, 0.5f, 0.25f, 0.8f};
    image->stateTint = Color{0.5f, 1, 1, 1};
    // Channel by channel: red is 1 * 0.5, and alpha is 0.8 * 1 * 0.5 = 0.4 with the outer group.
    EXPECT_EQ(image->drawColor(), (Color{0.5f, 0.5f, 0.25f, 0.4f}));
}

TEST_F(CanvasGroupTest, InteractionAndRaycastsNeedEveryGroupToAllow) {
    EXPECT_TRUE(CanvasGroup::AllowsInteraction(*image->gameObject()));
    outer->interactable = false;
    EXPECT_FALSE(CanvasGroup::AllowsInteraction(*image->gameObject()));
    // Cuts the walk off at middle, so the refusal still set on outer no longer counts.
    middle->ignoreParentGroups = true;
    EXPECT_TRUE(CanvasGroup::AllowsInteraction(*image->gameObject()));
    inner->blocksRaycasts = false;
    EXPECT_FALSE(CanvasGroup::AllowsRaycasts(*image->gameObject()));
    // A group acts on its own object and those below it, so the parent of inner is not affected.
    EXPECT_TRUE(CanvasGroup::AllowsRaycasts(*middle->gameObject()));
}

}  // namespace
}  // namespace engine::uitest
