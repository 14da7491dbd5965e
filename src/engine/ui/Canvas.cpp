/*
 * Places root canvases on the screen, lays out their trees and gives the lists that drawing and
 * hit testing go through. Enabled canvases sit in the UiRegistry, from which the static methods
 * pick those they need. ForceUpdate works in a fixed order: scale factor, then placement and size,
 * then layout, then the sync of the tree, each step using the results of the ones before.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRegistry.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Walks depth first, adding an object's graphics before its children's, so children are drawn over
// their parents. An inactive object or a disabled canvas cuts off its whole branch. isStart is
// true just for the canvas asked about, which must not be skipped for its own overrideSorting.
void CollectGraphics(const Transform* t, bool isStart, std::vector<Graphic*>& out) {
    const GameObject* object = t->gameObject();
    if (!object->activeInHierarchy())
        return;
    if (const auto* canvas = object->GetComponent<Canvas>()) {
        if (!canvas->enabled() || (!isStart && canvas->overrideSorting))
            return;
    }
    for (Graphic* graphic : object->GetComponents<Graphic>()) {
        if (graphic->enabled())
            out.push_back(graphic);
    }
    for (int i = 0; i < t->childCount(); ++i)
        CollectGraphics(t->GetChild(i), false, out);
}

}  // namespace

bool Canvas::isRootCanvas() const {
    for (const Transform* t = transform()->parent(); t != nullptr; t = t->parent()) {
        for (const Canvas* canvas : t->gameObject()->GetComponents<Canvas>()) {
            if (canvas->enabled())
                return false;
        }
    }
    return true;
}

// Keeps overwriting the result on the way up, so the topmost enabled canvas wins: under A > B >
// this it returns A. With no enabled canvas above, it returns this one.
Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    for (const Transform* t = transform()->parent(); t != nullptr; t = t->parent()) {
        for (Canvas* canvas : t->gameObject()->GetComponents<Canvas>()) {
            if (canvas->enabled())
                root = canvas;
        }
    }
    return root;
}

void Canvas::Awake() {
    RectTransform::Of(*this);
}

void Canvas::OnEnable() {
    if (auto* registry = UiRegistry::Current())
        registry->Add(this);
}

void Canvas::OnDisable() {
    if (auto* registry = UiRegistry::Current())
        registry->Remove(this);
}

void Canvas::LateUpdate() {
    if (isRootCanvas())
        ForceUpdate();
}

void Canvas::ForceUpdate() {
    if (!isRootCanvas())
        return;
    const Vector2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    // Without an enabled scaler, scaleFactor keeps its last value, whether set by hand or by a
    // scaler earlier.
    if (const auto* scaler = GetComponent<CanvasScaler>(); scaler && scaler->enabled()) {
        scaleFactor = scaler->ScaleFactorFor(screen);
        referencePixelsPerUnit = scaler->referencePixelsPerUnit;
    }
    // The size below is divided by this factor, so zero, negative or non-finite values are
    // replaced by 1.
    if (!std::isfinite(scaleFactor) || scaleFactor <= 0.0f)
        scaleFactor = 1.0f;

    Transform* t = transform();
    t->SetPosition({screen.x * 0.5f, screen.y * 0.5f, 0.0f});
    t->SetRotation(Quaternion::identity);
    Vector3 parentScale = Vector3::one;
    if (const Transform* parent = t->parent())
        parentScale = parent->lossyScale();
    // Cancels the parent's scale so that the canvas ends up at scaleFactor in the world: factor 2
    // under a parent scaled by 4 gives a local 0.5. An axis with parent scale 0 is left undivided.
    const auto divide = [](float s, float by) { return by != 0.0f ? s / by : s; };
    t->SetLocalScale({divide(scaleFactor, parentScale.x), divide(scaleFactor, parentScale.y),
                      divide(1.0f, parentScale.z)});

    RectTransform* rt = RectTransform::Of(*this);
    // With both anchors on one point, the size delta is the full size. A 1920x1080 screen at
    // factor 2 gives 960x540 units, which the scale above brings back to 1920x1080 pixels.
    rt->SetAnchors(Vector2::zero, Vector2::zero);
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta(screen / scaleFactor);
    LayoutRebuilder::Rebuild(*rt);
    rt->SyncTree();
}

void Canvas::ForceUpdateCanvases() {
    auto* registry = UiRegistry::Current();
    if (!registry)
        return;
    // A copy: layout code may enable or disable canvases.
    const std::vector<Canvas*> canvases = registry->canvases();
    for (Canvas* canvas : canvases) {
        // Checked just before each update, since the layout of an earlier canvas may have disabled
        // this one or changed its root status.
        if (canvas->isActiveAndEnabled() && canvas->isRootCanvas())
            canvas->ForceUpdate();
    }
}

std::vector<Canvas*> Canvas::SortedCanvases() {
    std::vector<Canvas*> sorted;
    if (auto* registry = UiRegistry::Current()) {
        for (Canvas* canvas : registry->canvases()) {
            if (canvas->isActiveAndEnabled() && canvas->sortsOnItsOwn())
                sorted.push_back(canvas);
        }
    }
    // The sort must be stable to keep the registry's order among equals: orders 1, 0, 1 become the
    // 0, then the first 1, then the second.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    return sorted;
}

// The list is empty when this canvas is disabled or its object is inactive.
std::vector<Graphic*> Canvas::GraphicsInDrawOrder() const {
    std::vector<Graphic*> graphics;
    CollectGraphics(transform(), true, graphics);
    return graphics;
}

}  // namespace engine
