/*
 * Checks which graphics lie under a screen point and in what order. Canvases are ranked first,
 * then the tree within each one, with later siblings and children on top. Graphics that are
 * inactive, disabled, clipped by a mask or let through by a group are left out. Each test builds
 * overlapping panels and compares the names that come back.
 */
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Text.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine::uitest {
namespace {

class HitTest : public CanvasFixture {
  protected:
    Image* Panel(const char* name, Transform* parent, float x, float y, float w, float h) {
        return Box(name, parent, x, y, w, h)->AddComponent<Image>();
    }

    // Gives the name of the topmost hit, or an empty string if nothing is hit.
    std::string Top(Vector2 point) {
        Graphic* hit = EventSystem::Raycast(point);
        return hit ? hit->gameObject()->name : "";
    }

    // Keeps the order of the raycast, topmost first, so the tests can compare the whole stack.
    std::vector<std::string> All(Vector2 point) {
        std::vector<std::string> names;
        for (Graphic* g : EventSystem::RaycastAll(point))
            names.push_back(g->gameObject()->name);
        return names;
    }

    Transform* root() { return canvasObject->transform(); }
};

TEST_F(HitTest, LaterSiblingsAndChildrenAreOnTop) {
    Image* back = Panel("back", root(), 0, 0, 400, 400);
    Panel("backChild", back->transform(), 50, 50, 100, 100);
    Panel("front", root(), 100, 100, 100, 100);
    EXPECT_EQ(All({120, 120}), (std::vector<std::string>{"front", "backChild", "back"}));
    EXPECT_EQ(Top({60, 60}), "backChild");
    EXPECT_EQ(Top({300, 300}), "back");
    EXPECT_EQ(Top({500, 500}), "");
    // Moving a sibling to the end brings it to the top.
    back->transform()->SetAsLastSibling();
    // The child moves along with its parent, so it now covers front; the point lies inside its
    // area of 50 to 150.
    EXPECT_EQ(Top({120, 120}), "backChild");
}

TEST_F(HitTest, CanvasesStackBySortingOrderThenEnableOrder) {
    // Made first, but sorted above the fixture's canvas (order 0).
    GameObject* dialogs = UiFactory::CreateCanvas("Dialogs", 5);
    Panel("dialog", dialogs->transform(), 0, 0, 200, 200);
    Panel("view", root(), 0, 0, 200, 200);
    GameObject* later = UiFactory::CreateCanvas("Later", 0);
    Panel("laterView", later->transform(), 0, 0, 100, 100);

    // The dialog wins by its order of 5. The other two canvases tie at 0, and there the one
    // enabled later lies on top.
    EXPECT_EQ(All({50, 50}), (std::vector<std::string>{"dialog", "laterView", "view"}));
    dialogs->GetComponent<Canvas>()->sortingOrder = -1;
    EXPECT_EQ(Top({50, 50}), "laterView");
    // A disabled canvas hides its tree from the pointer.
    later->GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_EQ(Top({50, 50}), "view");
}

// A nested canvas alone changes nothing: popup keeps its place among its siblings and cover, added
// after it, is on top. Its own sorting order counts only once overrideSorting is set.
TEST_F(HitTest, NestedCanvasOverridingSortingLeavesItsParentsOrder) {
    GameObject* popup = Box("popup", root(), 0, 0, 100, 100);
    popup->AddComponent<Image>();
    auto* nested = popup->AddComponent<Canvas>();
    Panel("cover", root(), 0, 0, 100, 100);
    EXPECT_EQ(Top({10, 10}), "cover");
    nested->overrideSorting = true;
    nested->sortingOrder = 1;
    EXPECT_EQ(Top({10, 10}), "popup");
}

TEST_F(HitTest, SkipsWhatCannotTakeThePointer) {
    Panel("under", root(), 0, 0, 300, 300);
    Image* inactive = Panel("inactive", root(), 0, 0, 100, 100);
    inactive->gameObject()->SetActive(false);
    Image* disabled = Panel("disabled", root(), 0, 0, 100, 100);
    disabled->SetEnabled(false);
    Image* decoration = Panel("decoration", root(), 0, 0, 100, 100);
    decoration->raycastTarget = false;
    GameObject* hidden = Box("hiddenParent", root(), 0, 0, 100, 100);
    // Active itself, but under an inactive parent, which is enough to leave it out.
    Panel("childOfHidden", hidden->transform(), 0, 0, 100, 100);
    hidden->SetActive(false);
    EXPECT_EQ(All({10, 10}), std::vector<std::string>{"under"});

    // A transparent image still takes the pointer.
    Image* invisible = Panel("invisible", root(), 0, 0, 100, 100);
    invisible->color = Color::clear;
    EXPECT_EQ(Top({10, 10}), "invisible");
}

TEST_F(HitTest, GroupsThatDoNotBlockLetThePointerThrough) {
    Panel("under", root(), 0, 0, 300, 300);
    GameObject* overlay = Box("overlay", root(), 0, 0, 300, 300);
    overlay->AddComponent<Image>();
    Panel("overlayButton", overlay->transform(), 0, 0, 50, 50);
    auto* group = overlay->AddComponent<CanvasGroup>();
    EXPECT_EQ(Top({10, 10}), "overlayButton");

    group->blocksRaycasts = false;
    // The group removes the overlay and the button below it, so the panel behind both is hit.
    EXPECT_EQ(All({10, 10}), std::vector<std::string>{"under"});
    // A group that ignores its parents decides for its own subtree.
    auto* own =
        overlay->transform()->Find("overlayButton")->gameObject()->AddComponent<CanvasGroup>();
    own->ignoreParentGroups = true;
    EXPECT_EQ(Top({10, 10}), "overlayButton");
    // A disabled group has no say, so the refusal of the overlay's group applies to the button
    // again.
    own->SetEnabled(false);
    EXPECT_EQ(Top({10, 10}), "under");
}

TEST_F(HitTest, MasksClipWhatLiesOutsideThem) {
    GameObject* viewport = Box("viewport", root(), 100, 100, 200, 200);
    viewport->AddComponent<RectMask2D>();
    // The row covers y 250 to 350 on screen and the viewport ends at 300. So 260 hits it, while
    // 320 is inside the row but outside the mask.
    Panel("row", viewport->transform(), 0, 150, 200, 100);  // the top half sticks out
    EXPECT_EQ(Top({150, 260}), "row");
    EXPECT_EQ(Top({150, 320}), "");
}

TEST_F(HitTest, FollowsScaleAndRotation) {
    Image* spinner = Panel("spinner", root(), 350, 250, 100, 100);
    // A quarter turn about the pivot at its lower-left corner swings it to the left.
    spinner->transform()->SetLocalRotation(Quaternion::Euler(0, 0, 90));
    // The square turns from x 350 to 450 into x 250 to 350, so 340 is now inside and 360 outside.
    EXPECT_EQ(Top({340, 260}), "spinner");
    EXPECT_EQ(Top({360, 260}), "");
    spinner->transform()->SetLocalRotation(Quaternion::identity);
    spinner->transform()->SetLocalScale({2, 2, 1});
    // Doubled from its corner at (350, 250), the square reaches (550, 450), which takes in this
    // point.
    EXPECT_EQ(Top({540, 440}), "spinner");
}

}  // namespace
}  // namespace engine::uitest
