/*
 * Keeps an element's anchored layout and its Transform's local x/y in step, and derives
 * rectangles, corners and hit tests from them. Values are worked out on demand: rect() climbs the
 * parents for their sizes, and Sync adopts an outside move before writing the anchored place.
 * Changes that can shift the pivot go through Modify, which syncs on both sides, while pure size
 * changes write sizeDelta_ alone. World-space reads sync the chain of parents first, since a stale
 * parent Transform would displace the result.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <vector>

namespace engine {

RectTransform* RectTransform::Of(GameObject& object) {
    if (auto* existing = object.GetComponent<RectTransform>())
        return existing;
    return object.AddComponent<RectTransform>();
}

RectTransform* RectTransform::Of(Component& component) {
    return Of(*component.gameObject());
}

RectTransform* RectTransform::parentRect() const {
    const Transform* parent = transform()->parent();
    return parent ? parent->gameObject()->GetComponent<RectTransform>() : nullptr;
}

Vector2 RectTransform::ParentSize() const {
    const RectTransform* parent = parentRect();
    return parent ? parent->rect().size() : Vector2::zero;
}

Rect RectTransform::rect() const {
    // In a parent 200 wide, anchors 0 and 1 with a sizeDelta of -20 give a width of 180. With
    // coinciding anchors the parent's size drops out and sizeDelta is the whole size.
    const Vector2 size = Vector2::Scale(ParentSize(), anchorMax_ - anchorMin_) + sizeDelta_;
    return Rect{-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Vector2 RectTransform::AnchorReference() const {
    const RectTransform* parent = parentRect();
    const Rect parentRect = parent ? parent->rect() : Rect{};
    // The parent's rectangle is in the parent's local space, the same space as this Transform's
    // local position. A parent 200 wide with pivot 0.5 spans -100 to 100; anchors 0 and 1 with an
    // own pivot of 0.25 put the reference at -50.
    const Vector2 low = parentRect.position() + Vector2::Scale(parentRect.size(), anchorMin_);
    const Vector2 high = parentRect.position() + Vector2::Scale(parentRect.size(), anchorMax_);
    return {low.x + (high.x - low.x) * pivot_.x, low.y + (high.y - low.y) * pivot_.y};
}

void RectTransform::Sync() const {
    Transform* t = transform();
    const Vector3 local = t->localPosition();
    const Vector2 reference = AnchorReference();
    // Exact comparison: any write other than ours counts as a move.
    if (local.x != written_.x || local.y != written_.y)
        anchoredPosition_ = Vector2{local.x, local.y} - reference;
    const Vector2 target = reference + anchoredPosition_;
    // After adopting a move, reference + (local - reference) can differ from local by rounding.
    // Writing the target back makes the Transform match written_ exactly, or the next Sync would
    // take the difference for another move.
    if (target.x != local.x || target.y != local.y)
        t->SetLocalPosition({target.x, target.y, local.z});
    written_ = target;
}

template <typename Change>
void RectTransform::Modify(Change change) {
    // An outside move must be worked back with the anchors and pivot it was made under, so this
    // comes before the change. The second Sync writes the new placement.
    Sync();
    change();
    Sync();
}

Vector2 RectTransform::anchoredPosition() const {
    Sync();
    return anchoredPosition_;
}

void RectTransform::SetAnchorMin(Vector2 value) {
    Modify([&] { anchorMin_ = value; });
}
void RectTransform::SetAnchorMax(Vector2 value) {
    Modify([&] { anchorMax_ = value; });
}
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    Modify([&] {
        anchorMin_ = min;
        anchorMax_ = max;
    });
}
void RectTransform::SetPivot(Vector2 value) {
    Modify([&] { pivot_ = value; });
}
void RectTransform::SetSizeDelta(Vector2 value) {
    // The element's own position does not depend on its size; children follow on their reads.
    sizeDelta_ = value;
}
void RectTransform::SetAnchoredPosition(Vector2 value) {
    Modify([&] { anchoredPosition_ = value; });
}

Vector2 RectTransform::offsetMin() const {
    return anchoredPosition() - Vector2::Scale(sizeDelta_, pivot_);
}
Vector2 RectTransform::offsetMax() const {
    return anchoredPosition() + Vector2::Scale(sizeDelta_, Vector2::one - pivot_);
}

void RectTransform::SetOffsetMin(Vector2 value) {
    const Vector2 offset = value - offsetMin();
    Modify([&] {
        sizeDelta_ -= offset;
        // Moving the pivot as well keeps the upper-right corner still: raising the offset by 10 at
        // pivot 0.5 shrinks the size by 10 and shifts the pivot by 5, so offsetMax is unchanged.
        anchoredPosition_ += Vector2::Scale(offset, Vector2::one - pivot_);
    });
}

void RectTransform::SetOffsetMax(Vector2 value) {
    const Vector2 offset = value - offsetMax();
    Modify([&] {
        sizeDelta_ += offset;
        anchoredPosition_ += Vector2::Scale(offset, pivot_);
    });
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = static_cast<int>(axis);
    // Solves the rect size formula for sizeDelta: for size 150 in a parent of 200 with anchors 0
    // and 0.5, the anchors give 100 and sizeDelta becomes 50.
    sizeDelta_[i] = size - ParentSize()[i] * (anchorMax_[i] - anchorMin_[i]);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    const int i = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    const bool fromEnd = edge == Edge::Top || edge == Edge::Right;
    Modify([&] {
        const float anchor = fromEnd ? 1.0f : 0.0f;
        anchorMin_[i] = anchor;
        anchorMax_[i] = anchor;
        sizeDelta_[i] = size;
        // Offsets from a top or right edge are negative: inset 10, size 40 and pivot 0.5 put the
        // pivot at -30, so the element covers 10 to 50 in from the edge. The other axis is left
        // alone.
        anchoredPosition_[i] =
            fromEnd ? -inset - size * (1.0f - pivot_[i]) : inset + size * pivot_[i];
    });
}

void RectTransform::SyncHierarchy() const {
    std::vector<const RectTransform*> chain;
    // The climb ends at the first parent without a RectTransform.
    for (const RectTransform* r = this; r != nullptr; r = r->parentRect())
        chain.push_back(r);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->Sync();
}

void RectTransform::SyncTree() const {
    Sync();
    const Transform* t = transform();
    for (int i = 0; i < t->childCount(); ++i) {
        if (const auto* child = t->GetChild(i)->gameObject()->GetComponent<RectTransform>())
            child->SyncTree();
    }
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    SyncHierarchy();
    const Rect r = rect();
    const Transform* t = transform();
    return {t->TransformPoint({r.xMin(), r.yMin(), 0.0f}),
            t->TransformPoint({r.xMin(), r.yMax(), 0.0f}),
            t->TransformPoint({r.xMax(), r.yMax(), 0.0f}),
            t->TransformPoint({r.xMax(), r.yMin(), 0.0f})};
}

Rect RectTransform::worldRect() const {
    const auto corners = GetWorldCorners();
    // Takes the extremes of all four corners because rotation can make any of them the outermost;
    // an unscaled 100 by 100 square turned 45 degrees has bounds about 141 wide.
    float xMin = corners[0].x, xMax = corners[0].x, yMin = corners[0].y, yMax = corners[0].y;
    for (const Vector3& c : corners) {
        xMin = std::min(xMin, c.x);
        xMax = std::max(xMax, c.x);
        yMin = std::min(yMin, c.y);
        yMax = std::max(yMax, c.y);
    }
    return Rect::MinMaxRect(xMin, yMin, xMax, yMax);
}

Vector2 RectTransform::WorldToLocal(Vector2 worldPoint) const {
    SyncHierarchy();
    const Vector3 local = transform()->InverseTransformPoint({worldPoint.x, worldPoint.y, 0.0f});
    return {local.x, local.y};
}

bool RectTransform::ContainsWorldPoint(Vector2 worldPoint) const {
    const Vector3 s = transform()->lossyScale();
    // A rectangle squashed to nothing along an axis has no inside to hit.
    if (s.x == 0.0f || s.y == 0.0f)
        return false;
    // Testing in the element's own space respects rotation, where the bounds from worldRect would
    // also accept points outside a turned rectangle.
    return rect().Contains(WorldToLocal(worldPoint));
}

}  // namespace engine
