/*
 * Moves a content rectangle inside a view rectangle and keeps it within the edges when movement is
 * clamped. Dragging, the wheel and the glide each work out a wanted anchored position, correct it
 * with CalculateOffset and hand it to SetContentAnchoredPosition, which applies it and raises
 * onValueChanged. Normalized setters use the same last step but clamp the value instead.
 * LateUpdate measures the speed during a drag and spends it as a glide afterwards, so it relies on
 * previousPosition_ being refreshed at its end.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace engine {
namespace {
// In viewport units. Smaller gaps count as touching, so rounding does not cause corrections or a
// division by a tiny hidden length.
constexpr float kEdgeTolerance = 0.001f;
}

void ScrollRect::Awake() {
    RectTransform::Of(*this);
}

RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = viewport.get())
        return v;
    return RectTransform::Of(*gameObject());
}

Rect ScrollRect::ViewBounds() const {
    return viewRect()->rect();
}

ScrollRect::Bounds ScrollRect::ContentBounds() const {
    const RectTransform* c = content.get();
    if (c == nullptr)
        return {};
    const RectTransform* viewSpace = viewRect();
    const auto corners = c->GetWorldCorners();
    Bounds bounds;
    // Starting from a real corner rather than zero keeps the viewport's origin out of the box when
    // the content lies away from it.
    bounds.min = bounds.max = viewSpace->WorldToLocal({corners[0].x, corners[0].y});
    for (const Vector3& corner : corners) {
        const Vector2 local = viewSpace->WorldToLocal({corner.x, corner.y});
        bounds.min = Vector2::Min(bounds.min, local);
        bounds.max = Vector2::Max(bounds.max, local);
    }
    // Content smaller than the view behaves as view-sized, placed by its pivot.
    const Rect view = ViewBounds();
    const Vector2 pivot = c->pivot();
    for (int axis = 0; axis < 2; ++axis) {
        // In a view 100 high, content 60 high with pivot y 1 has an excess of 40, all of it added
        // below; with pivot 0.5 each side gets 20.
        const float excess = view.size()[axis] - bounds.size()[axis];
        if (excess > 0.0f) {
            bounds.min[axis] -= excess * pivot[axis];
            bounds.max[axis] += excess * (1.0f - pivot[axis]);
        }
    }
    return bounds;
}

Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset;
    if (movementType == MovementType::Unrestricted || content.get() == nullptr)
        return offset;
    const Rect view = ViewBounds();
    const Bounds bounds = ContentBounds();
    const bool enabled[2] = {horizontal, vertical};
    const float viewMin[2] = {view.xMin(), view.yMin()};
    const float viewMax[2] = {view.xMax(), view.yMax()};
    for (int axis = 0; axis < 2; ++axis) {
        if (!enabled[axis])
            continue;
        // The bounds are those of the current position, so delta must be measured from there. With
        // a view from 0 to 100 and content from -50 to 150, a delta of 70 puts the left edge at
        // 20, and the offset is -20.
        const float min = bounds.min[axis] + delta[axis];
        const float max = bounds.max[axis] + delta[axis];
        const float maxOffset = viewMax[axis] - max;
        const float minOffset = viewMin[axis] - min;
        // Horizontally the left edge wins when both are off; vertically the top edge.
        if (axis == 0) {
            if (minOffset < -kEdgeTolerance)
                offset[axis] = minOffset;
            else if (maxOffset > kEdgeTolerance)
                offset[axis] = maxOffset;
        } else {
            if (maxOffset > kEdgeTolerance)
                offset[axis] = maxOffset;
            else if (minOffset < -kEdgeTolerance)
                offset[axis] = minOffset;
        }
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    RectTransform* c = content.get();
    if (c == nullptr)
        return;
    const Vector2 current = c->anchoredPosition();
    if (!horizontal)
        position.x = current.x;
    if (!vertical)
        position.y = current.y;
    // An unchanged position raises no event, which lets LateUpdate call this even when the content
    // rests.
    if (position.x == current.x && position.y == current.y)
        return;
    c->SetAnchoredPosition(position);
    const Vector2 normalized = normalizedPosition();
    // The content has already moved when the handlers run. Catching here lets the caller finish
    // its own work, such as clearing the velocity or storing previousPosition_.
    try {
        onValueChanged(normalized);
    } catch (const std::exception& error) {
        Log::Errorf("scroll handler of {} failed: {}", name(), error.what());
    } catch (...) {
        Log::Errorf("scroll handler of {} failed", name());
    }
}

void ScrollRect::ScrollBy(Vector2 delta) {
    RectTransform* c = content.get();
    if (c == nullptr)
        return;
    Vector2 position = c->anchoredPosition() + delta;
    position += CalculateOffset(position - c->anchoredPosition());
    SetContentAnchoredPosition(position);
}

float ScrollRect::NormalizedPosition(int axis) const {
    if (content.get() == nullptr)
        return 0.0f;
    const Rect view = ViewBounds();
    const Bounds bounds = ContentBounds();
    const float viewMin = axis == 0 ? view.xMin() : view.yMin();
    const float hidden = bounds.size()[axis] - view.size()[axis];
    // Nothing is hidden, so there is no length to divide by; the answer is one end or the other,
    // depending on whether the content starts before the view.
    if (hidden <= kEdgeTolerance)
        return viewMin > bounds.min[axis] + kEdgeTolerance ? 1.0f : 0.0f;
    // With a view from 0 to 100 and content from -50 to 150, 100 units are hidden and 50 of them
    // lie before the view, giving 0.5.
    return (viewMin - bounds.min[axis]) / hidden;
}

Vector2 ScrollRect::normalizedPosition() const {
    return {NormalizedPosition(0), NormalizedPosition(1)};
}

void ScrollRect::SetNormalizedPosition(float value, int axis) {
    RectTransform* c = content.get();
    if (c == nullptr)
        return;
    if (movementType == MovementType::Clamped)
        value = Mathf::Clamp01(value);
    const Rect view = ViewBounds();
    const Bounds bounds = ContentBounds();
    const float viewMin = axis == 0 ? view.xMin() : view.yMin();
    const float hidden = bounds.size()[axis] - view.size()[axis];
    // The inverse of NormalizedPosition: with 100 units hidden and the view starting at 0, a value
    // of 0.25 puts the content's lower edge at -25.
    const float targetMin = viewMin - value * hidden;
    Vector2 position = c->anchoredPosition();
    position[axis] += targetMin - bounds.min[axis];
    SetContentAnchoredPosition(position);
    // Without this a glide still under way would carry the content off the position just set.
    velocity_[axis] = 0.0f;
}

void ScrollRect::SetNormalizedPosition(Vector2 value) {
    // The axes are set one after the other, so onValueChanged can fire twice, the first time with
    // only x updated.
    SetNormalizedPosition(value.x, 0);
    SetNormalizedPosition(value.y, 1);
}

Vector2 ScrollRect::LocalCursor(Vector2 screenPoint) const {
    // The screen point is used as a world position without conversion, so the two must share
    // coordinates.
    return viewRect()->WorldToLocal(screenPoint);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
    // Stops a running glide before any drag has begun.
    velocity_ = Vector2::zero;
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    if (content.get() == nullptr)
        return;
    pointerStartCursor_ = LocalCursor(data.position);
    contentStartPosition_ = content->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
    RectTransform* c = content.get();
    if (!dragging_ || c == nullptr)
        return;
    // Measured from the start of the drag, not the last event, so clamped movement is not lost:
    // after pulling 30 units past an edge, the cursor must come back 30 before the content
    // follows.
    Vector2 position = contentStartPosition_ + (LocalCursor(data.position) - pointerStartCursor_);
    position += CalculateOffset(position - c->anchoredPosition());
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    // The velocity is kept, as LateUpdate turns it into the glide.
    dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& data) {
    Vector2 delta = data.scrollDelta;
    // The wheel turned away from the user moves the view up, so the content goes down.
    delta.y = -delta.y;
    // With a single enabled axis the larger wheel component drives it, so a sideways wheel also
    // scrolls a vertical list.
    if (vertical && !horizontal) {
        if (std::abs(delta.x) > std::abs(delta.y))
            delta.y = delta.x;
        delta.x = 0.0f;
    }
    if (horizontal && !vertical) {
        if (std::abs(delta.y) > std::abs(delta.x))
            delta.x = delta.y;
        delta.y = 0.0f;
    }
    ScrollBy(delta * scrollSensitivity);
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.get();
    if (c == nullptr)
        return;
    const float dt = Time::unscaledDeltaTime();
    const Vector2 position = c->anchoredPosition();
    if (dragging_) {
        if (inertia && dt > 0.0f) {
            const Vector2 newVelocity = (position - previousPosition_) / dt;
            // Blends in the latest speed, about a sixth of it at 60 frames per second. Holding the
            // pointer still therefore drains the velocity, and a release after a pause hardly
            // glides.
            velocity_ = Vector2::Lerp(velocity_, newVelocity, dt * 10.0f);
        }
    } else {
        Vector2 next = position;
        if (inertia && dt > 0.0f) {
            for (int axis = 0; axis < 2; ++axis) {
                // The power makes the slowdown independent of the frame rate: at 0.135, a speed of
                // 1000 falls to 135 after one second, whatever the number of frames.
                velocity_[axis] *= std::pow(decelerationRate, dt);
                if (std::abs(velocity_[axis]) < 1.0f)
                    velocity_[axis] = 0.0f;
                next[axis] += velocity_[axis] * dt;
            }
        } else {
            velocity_ = Vector2::zero;
        }
        // Content that shrank or glided past an edge comes back inside and stops there.
        const Vector2 offset = CalculateOffset(next - position);
        for (int axis = 0; axis < 2; ++axis) {
            if (offset[axis] != 0.0f) {
                next[axis] += offset[axis];
                velocity_[axis] = 0.0f;
            }
        }
        SetContentAnchoredPosition(next);
    }
    // Stored outside drags too, so that the first frame of a drag measures only its own movement.
    previousPosition_ = c->anchoredPosition();
}

}  // namespace engine
