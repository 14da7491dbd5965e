/*
 * Measures a group's children and places them along one axis per call. Each measuring or placing
 * call gathers the children afresh, so no sizes are kept between the width and height passes.
 * Totals serves both the LayoutSource getters, through which an enclosing group or fitter sizes
 * this one, and the placement along the row. Placement reads the group's own current rectangle, so
 * that must be set before SetChildrenAlongAxis runs.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Transform.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine {

void LayoutGroup::Awake() {
    RectTransform::Of(*this);
}

std::vector<RectTransform*> LayoutGroup::rectChildren() const {
    std::vector<RectTransform*> children;
    const Transform* t = transform();
    for (int i = 0; i < t->childCount(); ++i) {
        GameObject* child = t->GetChild(i)->gameObject();
        if (!child->activeInHierarchy())
            continue;
        auto* rect = child->GetComponent<RectTransform>();
        if (rect == nullptr)
            continue;
        const auto* element = child->GetComponent<LayoutElement>();
        // A disabled LayoutElement does not take its child out of the group.
        if (element && element->enabled() && element->ignoreLayout)
            continue;
        children.push_back(rect);
    }
    return children;
}

float LayoutGroup::AlignmentOnAxis(int axis) const {
    return axis == 0 ? HorizontalFraction(childAlignment) : VerticalFraction(childAlignment);
}

LayoutGroup::Sizes LayoutGroup::ChildSizes(const RectTransform& child, int axis) const {
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    Sizes sizes;
    if (control) {
        sizes.min = LayoutUtility::GetMinSize(child, axis);
        sizes.preferred = LayoutUtility::GetPreferredSize(child, axis);
        sizes.flexible = LayoutUtility::GetFlexibleSize(child, axis);
    } else {
        // For an uncontrolled child sizeDelta stands for both minimum and preferred size. It
        // equals the real length only while the child's anchors coincide on this axis, which
        // placing the child brings about.
        sizes.min = child.sizeDelta()[axis];
        sizes.preferred = sizes.min;
    }
    if (forceExpand)
        sizes.flexible = std::max(sizes.flexible, 1.0f);
    return sizes;
}

LayoutGroup::Sizes LayoutGroup::Totals(int axis) const {
    const float combinedPadding = axis == 0 ? padding.horizontal() : padding.vertical();
    // True for a column's widths (axis 0) and a row's heights (axis 1), where the largest child
    // decides the total instead of the sum.
    const bool acrossRow = vertical_ != (axis == 1);
    Sizes total{combinedPadding, combinedPadding, 0.0f};
    const auto children = rectChildren();
    for (const RectTransform* child : children) {
        const Sizes sizes = ChildSizes(*child, axis);
        if (acrossRow) {
            total.min = std::max(total.min, sizes.min + combinedPadding);
            total.preferred = std::max(total.preferred, sizes.preferred + combinedPadding);
            total.flexible = std::max(total.flexible, sizes.flexible);
        } else {
            total.min += sizes.min + spacing;
            total.preferred += sizes.preferred + spacing;
            total.flexible += sizes.flexible;
        }
    }
    // The loop adds one spacing per child, one more than there are gaps: three children of 10 with
    // spacing 5 add up to 45, and this makes it 40.
    if (!acrossRow && !children.empty()) {
        total.min -= spacing;
        total.preferred -= spacing;
    }
    total.preferred = std::max(total.min, total.preferred);
    return total;
}

float LayoutGroup::StartOffset(int axis, float requiredWithoutPadding) const {
    const float required =
        requiredWithoutPadding + (axis == 0 ? padding.horizontal() : padding.vertical());
    const float available = RectTransform::Of(*gameObject())->rect().size()[axis];
    // With size 100, padding 10 on both sides and 40 required, the surplus is 40; an alignment
    // fraction of 0.5 starts the content at 30. When the content is too big the surplus is
    // negative, and that same fraction lets it overflow both ends equally.
    const float surplus = available - required;
    return (axis == 0 ? padding.left : padding.top) + surplus * AlignmentOnAxis(axis);
}

void LayoutGroup::SetChildrenAlongAxis(int axis) {
    const float size = RectTransform::Of(*this)->rect().size()[axis];
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const float alignment = AlignmentOnAxis(axis);
    const auto edge = axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top;
    // The position is an inset from the left or top edge, so larger values run down a column. An
    // uncontrolled child keeps its length and takes its share of the slack: 30 long in a cell of
    // 50 at position 20, with fraction 0.5, it lands at 30.
    const auto place = [&](RectTransform& child, float position, float childSize) {
        if (control) {
            child.SetInsetAndSizeFromParentEdge(edge, position, childSize);
        } else {
            const float own = child.sizeDelta()[axis];
            child.SetInsetAndSizeFromParentEdge(edge, position + (childSize - own) * alignment,
                                                own);
        }
    };
    const auto children = rectChildren();

    if (vertical_ != (axis == 1)) {
        const float inner = size - (axis == 0 ? padding.horizontal() : padding.vertical());
        for (RectTransform* child : children) {
            const Sizes sizes = ChildSizes(*child, axis);
            // With an inner size of 80, a child of minimum 20 and preferred 50 gets 50, or 80 if
            // it is flexible.
            const float required =
                Mathf::Clamp(inner, sizes.min, sizes.flexible > 0.0f ? size : sizes.preferred);
            place(*child, StartOffset(axis, required), required);
        }
        return;
    }

    const Sizes total = Totals(axis);
    float position = axis == 0 ? padding.left : padding.top;
    float flexibleMultiplier = 0.0f;
    const float surplus = size - total.preferred;
    if (surplus > 0.0f) {
        if (total.flexible == 0.0f) {
            // StartOffset adds the padding itself, so it is taken out of the total here to avoid
            // counting it twice.
            position = StartOffset(
                axis, total.preferred - (axis == 0 ? padding.horizontal() : padding.vertical()));
        } else {
            // A size of 200 against a preferred total of 140 leaves 60; with 3 flexible in all, a
            // child of flexible 2 gains 40.
            flexibleMultiplier = surplus / total.flexible;
        }
    }
    float minToPreferred = 0.0f;
    // Equal totals would divide by zero, and then no child has a range to interpolate anyway. For
    // size 100 between totals 80 and 120 the fraction is 0.5, so a child ranging from 20 to 40
    // gets 30. Below the minimum total it stays 0 and the row overflows.
    if (total.min != total.preferred)
        minToPreferred = Mathf::Clamp01((size - total.min) / (total.preferred - total.min));
    for (RectTransform* child : children) {
        const Sizes sizes = ChildSizes(*child, axis);
        const float childSize = Mathf::Lerp(sizes.min, sizes.preferred, minToPreferred) +
                                sizes.flexible * flexibleMultiplier;
        place(*child, position, childSize);
        position += childSize + spacing;
    }
}

}  // namespace engine
