#pragma once
// LayoutGroup: places its active children in a row (HorizontalLayoutGroup) or a column
// (VerticalLayoutGroup), first child at the left or top, inside the padding, `spacing` apart.
//
// Along the row each child takes a size between its minimum and preferred size (by how much
// room there is), plus a share of any room left by its flexible size; when nothing is flexible
// the row is placed by childAlignment. Across the row each child fills the inner size within its
// minimum and (unless flexible) preferred size. With childControl off along an axis a child
// keeps its own size there and is only positioned (aligned inside its cell);
// childForceExpand counts every child as at least 1 flexible.
//
// As a LayoutSource the group reports the totals, so a ContentSizeFitter on it (a scroll
// view's content) sizes it to its children.

#include "engine/core/Component.h"
#include "engine/ui/LayoutController.h"
#include "engine/ui/LayoutSource.h"
#include "engine/ui/RectOffset.h"
#include "engine/ui/TextAnchor.h"

#include <vector>

namespace engine {

class RectTransform;

class LayoutGroup : public Component, public LayoutSource, public LayoutController {
  public:
    RectOffset padding;
    float spacing = 0.0f;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = false;
    bool childForceExpandHeight = false;

    bool isVertical() const { return vertical_; }
    // The children the group places: active, with a RectTransform, not ignoring layout.
    std::vector<RectTransform*> rectChildren() const;

    float minWidth() const override { return Totals(0).min; }
    float preferredWidth() const override { return Totals(0).preferred; }
    float flexibleWidth() const override { return Totals(0).flexible; }
    float minHeight() const override { return Totals(1).min; }
    float preferredHeight() const override { return Totals(1).preferred; }
    float flexibleHeight() const override { return Totals(1).flexible; }

    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1); }

    void Awake() override;

  protected:
    explicit LayoutGroup(bool vertical) : vertical_(vertical) {}

  private:
    struct Sizes {
        float min = 0.0f;
        float preferred = 0.0f;
        float flexible = 0.0f;
    };

    Sizes Totals(int axis) const;
    Sizes ChildSizes(const RectTransform& child, int axis) const;
    float StartOffset(int axis, float requiredWithoutPadding) const;
    float AlignmentOnAxis(int axis) const;
    void SetChildrenAlongAxis(int axis);

    bool vertical_;
};

}  // namespace engine
