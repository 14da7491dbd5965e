/*
 * Checks the arithmetic that turns anchors, pivot, anchored position and size delta into a local
 * rectangle, a local position and a world rectangle. A table covers single placements under an
 * unscaled parent. The remaining tests change something afterwards, such as the parent's size, a
 * scale, the parent itself or the plain transform's position, and check which values hold and
 * which follow. Expected numbers can be worked out by hand from the parent's edges at x -200 and
 * 200 and y -150 and 150.
 */
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

namespace engine::uitest {
namespace {

// A 400 x 300 parent centred on the origin: its rectangle spans (-200, -150) to (200, 150).
class RectTransformTest : public ::testing::Test {
  protected:
    RectTransformTest() {
        parent = RectTransform::Of(*GameObject::Create("parent"));
        parent->SetSizeDelta({400, 300});
        child = RectTransform::Of(*GameObject::Create("child", parent->transform()));
    }

    // Constructed before the fixture's constructor body runs, so it already exists when the body
    // creates the first objects.
    Engine engine;
    RectTransform* parent = nullptr;
    RectTransform* child = nullptr;
};

// One placement and its expected results. The size is the anchor span plus sizeDelta. The parent
// is unscaled with its pivot at the origin, so worldRect is ownRect moved by localPosition.
struct PlacementCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores, as GoogleTest demands.
    const char* name;
    // These are the inputs, in the order in which Place takes them.
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    // Measured from the child's own pivot: with a pivot of 0.5 and a width of 100, x is -50.
    Rect ownRect;
    Vector2 localPosition;
    Rect worldRect;
};

// GoogleTest finds this function through the argument's namespace and prints the name in place of
// the raw bytes of the struct.
void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.name;
}

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class RectPlacement : public RectTransformTest,
                      public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(RectPlacement, FollowsAnchorsAndPivot) {
    const PlacementCase& c = GetParam();
    UiFactory::Place(*child, c.anchorMin, c.anchorMax, c.pivot, c.anchoredPosition, c.sizeDelta);
    ExpectRect(child->rect(), c.ownRect);
    ExpectRect(child->worldRect(), c.worldRect);
    const Vector3 local = child->transform()->localPosition();
    ExpectVector({local.x, local.y}, c.localPosition);
    // The anchored position must read back as it was set, even though the transform stores a
    // position relative to the parent's pivot.
    ExpectVector(child->anchoredPosition(), c.anchoredPosition);
}

// In upperLeftCorner the anchor is the parent's corner (-200, 150). Adding (20, -30) puts the
// pivot at (-180, 120), and since that pivot is the child's own upper left corner, the rectangle
// hangs down to y 70. In stretchRightHalfOffCentrePivot the anchors span x 0 to 200, so the width
// is 200 - 20 = 180, and the left-hand pivot sits at 0 + 10.
INSTANTIATE_TEST_SUITE_P(Cases, RectPlacement,
                         ::testing::Values(PlacementCase{"centrePoint",
                                                         {.5f, .5f},
                                                         {.5f, .5f},
                                                         {.5f, .5f},
                                                         {10, 20},
                                                         {100, 50},
                                                         {-50, -25, 100, 50},
                                                         {10, 20},
                                                         {-40, -5, 100, 50}},
                                           PlacementCase{"upperLeftCorner",
                                                         {0, 1},
                                                         {0, 1},
                                                         {0, 1},
                                                         {20, -30},
                                                         {100, 50},
                                                         {0, -50, 100, 50},
                                                         {-180, 120},
                                                         {-180, 70, 100, 50}},
                                           PlacementCase{"lowerRightCorner",
                                                         {1, 0},
                                                         {1, 0},
                                                         {1, 0},
                                                         {-5, 5},
                                                         {60, 40},
                                                         {-60, 0, 60, 40},
                                                         {195, -145},
                                                         {135, -145, 60, 40}},
                                           PlacementCase{"stretchBothWithInset",
                                                         {0, 0},
                                                         {1, 1},
                                                         {.5f, .5f},
                                                         {0, 0},
                                                         {-20, -40},
                                                         {-190, -130, 380, 260},
                                                         {0, 0},
                                                         {-190, -130, 380, 260}},
                                           // Split anchors put the reference point at the pivot's
                                           // fraction of the anchor span.
                                           PlacementCase{"stretchAlongBottom",
                                                         {0, 0},
                                                         {1, 0},
                                                         {.5f, 0},
                                                         {0, 10},
                                                         {0, 80},
                                                         {-200, 0, 400, 80},
                                                         {0, -140},
                                                         {-200, -140, 400, 80}},
                                           PlacementCase{"stretchRightHalfOffCentrePivot",
                                                         {.5f, 0},
                                                         {1, 1},
                                                         {0, .5f},
                                                         {10, 0},
                                                         {-20, 0},
                                                         {0, -150, 180, 300},
                                                         {10, 0},
                                                         {10, -150, 180, 300}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RectTransformTest, NestedScaledParentsComposeToWorld) {
    // The root is at (100, 50) scaled 2; the panel inside it is scaled back by half.
    parent->transform()->SetLocalPosition({100, 50, 0});
    parent->transform()->SetLocalScale({2, 2, 1});
    RectTransform* panel = child;
    UiFactory::Stretch(*panel);
    // With anchors at the parent's corners, the offsets act as insets: x runs from -200 + 10 to
    // 200 - 10, which gives the width of 380 expected below.
    panel->SetOffsetMin({10, 20});
    panel->SetOffsetMax({-10, -20});
    panel->transform()->SetLocalScale({0.5f, 0.5f, 1});
    RectTransform* button = RectTransform::Of(*GameObject::Create("button", panel->transform()));
    // The panel's upper right corner is (190, 130) in its own space, so the button's pivot, which
    // is also its upper right corner, lands at (180, 120).
    UiFactory::Place(*button, {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 30});

    ExpectRect(panel->rect(), {-190, -130, 380, 260});
    // In the panel: x 130..180, y 90..120; halved, then doubled and moved by the root.
    ExpectRect(button->worldRect(), {230, 140, 50, 30});
    // The button covers x 230 to 280 in the world, so this point and the next lie one unit to
    // either side of its left edge.
    EXPECT_TRUE(button->ContainsWorldPoint({231, 141}));
    EXPECT_FALSE(button->ContainsWorldPoint({229, 141}));
    EXPECT_FALSE(button->ContainsWorldPoint({280, 141}));  // the max edge is outside
}

TEST_F(RectTransformTest, ChildFollowsItsAnchorsWhenTheParentResizes) {
    UiFactory::Place(*child, {0, 1}, {0, 1}, {0, 1}, {20, -30}, {100, 50});
    // The parent grows around its centre, so its left edge moves from -200 to -300 and the child's
    // to -300 + 20 = -280. The height is unchanged, so y stays at 150 - 30 - 50 = 70.
    parent->SetSizeDelta({600, 300});
    ExpectRect(child->worldRect(), {-280, 70, 100, 50});
    ExpectVector(child->anchoredPosition(), {20, -30});
}

TEST_F(RectTransformTest, MovesMadeOnTheTransformAreAdopted) {
    UiFactory::Place(*child, {0, 1}, {0, 1}, {0, 1}, {20, -30}, {100, 50});
    child->transform()->SetLocalPosition({5, 6, 7});
    // The anchor is at (-200, 150) in the parent, so the new position (5, 6) lies (205, -144) away
    // from it.
    ExpectVector(child->anchoredPosition(), {205, -144});
    // The adopted position then holds relative to the anchors when the parent resizes.
    parent->SetSizeDelta({600, 300});
    // The next read goes to the plain transform rather than through RectTransform, so the
    // hierarchy is synchronised first.
    child->SyncHierarchy();
    const Vector3 local = child->transform()->localPosition();
    // The anchor has moved to x -300, and -300 + 205 = -95. Height and depth are untouched by a
    // wider parent, so y and z keep the values set by hand.
    EXPECT_NEAR(local.x, -95, 1e-3f);
    EXPECT_NEAR(local.y, 6, 1e-3f);
    EXPECT_FLOAT_EQ(local.z, 7);
}

TEST_F(RectTransformTest, ReparentingKeepsTheWorldRectangle) {
    UiFactory::Place(*child, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {10, 20}, {100, 50});
    RectTransform* other = RectTransform::Of(*GameObject::Create("other"));
    UiFactory::Place(*other, {.5f, .5f}, {.5f, .5f}, {0, 0}, {300, 0}, {50, 50});
    // Passing true asks for the world placement to be kept, so the anchored position has to change
    // instead.
    ASSERT_TRUE(child->transform()->SetParent(other->transform(), true));
    ExpectRect(child->worldRect(), {-40, -5, 100, 50});
    // The new parent spans (300, 0) to (350, 50), so the centre anchor is at (325, 25). The
    // child's pivot stays at (10, 20) in the world, which is (-315, -5) from there.
    ExpectVector(child->anchoredPosition(), {-315, -5});
}

TEST_F(RectTransformTest, OffsetsAndEdgeHelpers) {
    UiFactory::Stretch(*child);
    child->SetOffsetMin({10, 20});
    child->SetOffsetMax({-30, -40});
    ExpectVector(child->offsetMin(), {10, 20});
    ExpectVector(child->offsetMax(), {-30, -40});
    // The size delta is offsetMax minus offsetMin: -30 - 10 = -40 and -40 - 20 = -60.
    ExpectVector(child->sizeDelta(), {-40, -60});
    ExpectRect(child->worldRect(), {-190, -130, 360, 240});

    // The horizontal anchors still span the parent's 400, so a width of 100 needs a size delta of
    // -300; the argument is the final size, not the delta.
    child->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 100);
    EXPECT_FLOAT_EQ(child->rect().width, 100);

    // The inset is measured inwards from the parent's edge: the top comes to 150 - 10 = 140, and
    // below the left edge comes to -200 + 5 = -195.
    child->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 10, 50);
    const Rect world = child->worldRect();
    EXPECT_NEAR(world.yMax(), 140, 1e-3f);
    EXPECT_NEAR(world.height, 50, 1e-3f);
    child->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 5, 70);
    EXPECT_NEAR(child->worldRect().xMin(), -195, 1e-3f);
    EXPECT_NEAR(child->worldRect().width, 70, 1e-3f);
}

TEST_F(RectTransformTest, ZeroScaleIsNeverHit) {
    UiFactory::Place(*child, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100});
    EXPECT_TRUE(child->ContainsWorldPoint({0, 0}));
    // The same point was hit at full scale, so the miss comes from the scale alone. With no width
    // left there is no inverse to map the point back into the rectangle, and the answer must still
    // be a plain false.
    child->transform()->SetLocalScale({0, 1, 1});
    EXPECT_FALSE(child->ContainsWorldPoint({0, 0}));
}

}  // namespace
}  // namespace engine::uitest
