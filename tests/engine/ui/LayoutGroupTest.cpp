/*
 * Checks where layout groups put their children, how they share out room, and how a
 * ContentSizeFitter sizes an object to its content. Tests build a small tree under the canvas,
 * force a layout pass and then compare the resulting rectangles. World y grows upwards, so rows
 * stacked from the top have falling y values.
 */
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine::uitest {
namespace {

class LayoutGroupTest : public CanvasFixture {
  protected:
    // A 300 x 500 list at the screen's lower-left corner: padding 10 left/right, 20 top/bottom,
    // rows 5 apart.
    VerticalLayoutGroup* List(std::vector<float> heights) {
        list = Box("list", canvasObject->transform(), 0, 0, 300, 500);
        auto* group = list->AddComponent<VerticalLayoutGroup>();
        group->padding = {10, 10, 20, 20};
        group->spacing = 5;
        // An empty vector gives a list without rows, for a test that adds its own children. The
        // rows are 100 wide, much narrower than the 280 inside the padding, which leaves room to
        // see horizontal alignment.
        for (float h : heights)
            rows.push_back(
                RectTransform::Of(*UiFactory::CreateElement("row", list->transform(), {100, h})));
        return group;
    }

    // Runs the layout pass at once, so that rectangles can be read without stepping the engine.
    void Layout() { canvas->ForceUpdate(); }

    GameObject* list = nullptr;
    std::vector<RectTransform*> rows;
};

TEST_F(LayoutGroupTest, StacksRowsFromTheTopByAlignment) {
    struct Case {
        TextAnchor alignment;
        // Across, 280 - 100 = 180 is spare, so x is 10, 10 + 90 or 10 + 180. Down, 460 - 190 = 270
        // is spare, so the first top is 480, 480 - 135 = 345 or 480 - 270 = 210.
        float firstX, firstTop;
    };
    // Rows 50, 60 and 70 high take 190 of the 460 inside the padding.
    const Case cases[] = {
        {TextAnchor::UpperLeft, 10, 480},
        {TextAnchor::UpperCenter, 100, 480},
        {TextAnchor::MiddleCenter, 100, 345},
        {TextAnchor::LowerRight, 190, 210},
    };
    VerticalLayoutGroup* group = List({50, 60, 70});
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        group->childAlignment = c.alignment;
        Layout();
        // A rectangle's y is its bottom edge. Counted down from the first top, the bottoms are at
        // 50, then 50 + 5 + 60 = 115, then 115 + 5 + 70 = 190.
        ExpectRect(rows[0]->worldRect(), {c.firstX, c.firstTop - 50, 100, 50});
        ExpectRect(rows[1]->worldRect(), {c.firstX, c.firstTop - 115, 100, 60});
        ExpectRect(rows[2]->worldRect(), {c.firstX, c.firstTop - 190, 100, 70});
    }
}

TEST_F(LayoutGroupTest, ControlledRowsTakeTheirPreferredSizeAndFillTheWidth) {
    VerticalLayoutGroup* group = List({});
    group->childControlHeight = true;
    group->childControlWidth = true;
    group->childForceExpandWidth = true;
    Text* a = UiFactory::CreateText("a", list->transform(), "one line", 20);
    Text* b = UiFactory::CreateText("b", list->transform(), "two\nlines", 20);
    auto* fixed =
        UiFactory::CreateElement("fixed", list->transform())->AddComponent<LayoutElement>();
    fixed->preferredHeightValue = 40;
    Layout();
    // A line of size 20 is 24 high, so the two texts need 24 and 48. From the inner top at 480 the
    // bottoms are 480 - 24 = 456, 456 - 5 - 48 = 403 and 403 - 5 - 40 = 358.
    ExpectRect(a->rectTransform()->worldRect(), {10, 456, 280, 24});
    ExpectRect(b->rectTransform()->worldRect(), {10, 403, 280, 48});
    ExpectRect(RectTransform::Of(*fixed->gameObject())->worldRect(), {10, 358, 280, 40});
    // The preferred height is 162, built from the children, gaps and padding; the list's actual
    // height of 500 plays no part.
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredHeight(*RectTransform::Of(*list)),
                    20 + 24 + 5 + 48 + 5 + 40 + 20);
}

TEST_F(LayoutGroupTest, ContentSizeFitterSizesTheListToItsRows) {
    List({50, 60, 70});
    // An inactive row gives up its gap as well as its height. With all three rows the list would
    // be 230 high.
    rows[1]->gameObject()->SetActive(false);
    GameObject* extra = UiFactory::CreateElement("extra", list->transform(), {100, 30});
    // If this child were counted, it would add 30 and another gap of 5.
    extra->AddComponent<LayoutElement>()->ignoreLayout = true;
    auto* fitter = list->AddComponent<ContentSizeFitter>();
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    Layout();
    // Only rows 0 and 2 count: 20 + 50 + 5 + 70 + 20.
    EXPECT_FLOAT_EQ(RectTransform::Of(*list)->rect().height, 165);
}

TEST_F(LayoutGroupTest, RowSharesRoomByMinPreferredAndFlexible) {
    GameObject* bar = Box("bar", canvasObject->transform(), 0, 0, 300, 50);
    auto* group = bar->AddComponent<HorizontalLayoutGroup>();
    group->childControlWidth = true;
    std::vector<LayoutElement*> cells;
    for (int i = 0; i < 3; ++i) {
        cells.push_back(
            UiFactory::CreateElement("cell", bar->transform())->AddComponent<LayoutElement>());
        cells.back()->minWidthValue = 20;
        cells.back()->preferredWidthValue = 50;
    }
    // The cells prefer 150 of the bar's 300. The spare 150 goes to this one, which becomes 50 +
    // 150 = 200 wide.
    cells[1]->flexibleWidthValue = 1;
    // Forces a new pass on each call, so the widths match the bar's current size.
    const auto widths = [&] {
        canvas->ForceUpdate();
        std::vector<float> w;
        for (LayoutElement* cell : cells)
            w.push_back(RectTransform::Of(*cell->gameObject())->rect().width);
        return w;
    };
    // Room left over goes to the flexible cell.
    EXPECT_EQ(widths(), (std::vector<float>{50, 200, 50}));
    EXPECT_FLOAT_EQ(RectTransform::Of(*cells[2]->gameObject())->worldRect().x, 250);
    // Too little room: every cell shrinks evenly from preferred towards minimum.
    RectTransform::Of(*bar)->SetSizeDelta({100, 50});
    const auto squeezed = widths();
    // The minimums take 60 of the 100, which leaves 40 for the 90 that the cells would still like.
    // Each gets 40/90 of its own 30, about 33.3 in all, and the flexible cell gets no extra.
    for (float w : squeezed)
        EXPECT_NEAR(w, 20 + 30 * (40.0f / 90.0f), 1e-3f);
}

TEST_F(LayoutGroupTest, FitterSizesATextToItsPreferredWidth) {
    Text* label =
        UiFactory::CreateText("label", canvasObject->transform(), "<size=40>AB</size>c", 20);
    auto* fitter = label->gameObject()->AddComponent<ContentSizeFitter>();
    fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    Layout();
    // At size 40 a narrow character is 22 wide, so AB takes 44, and c adds 11 at size 20. The tags
    // take no width. The height of 48 is that of the largest size on the line.
    EXPECT_FLOAT_EQ(label->rectTransform()->rect().width, 44 + 11);
    EXPECT_FLOAT_EQ(label->rectTransform()->rect().height, 48);
}

}  // namespace
}  // namespace engine::uitest
