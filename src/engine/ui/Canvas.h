#pragma once
// Canvas: the root of a tree of canvas elements, drawn over the screen (screen-space overlay).
// A root canvas spans the screen: its rectangle is the screen size divided by the scale factor,
// centred on the screen, so world positions under it are screen pixels from the lower-left
// corner. Every frame (LateUpdate) a root canvas applies its CanvasScaler, lays out its tree
// (layout groups, content size fitters) and writes the anchored placements into the Transforms;
// whatever reads the tree later in the frame (drawing, hit testing) calls ForceUpdateCanvases
// first, so it sees this frame's changes.
//
// Canvases draw, and take the pointer, in sortingOrder (higher on top; equal orders in the order
// they were enabled). A canvas inside another is part of it unless it has overrideSorting; a
// disabled Canvas component hides its whole tree.

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"

#include <vector>

namespace engine {

class Graphic;

class Canvas : public Component {
  public:
    int sortingOrder = 0;
    // For a canvas inside another: sort by its own sortingOrder instead of drawing in place.
    bool overrideSorting = false;
    // Screen pixels per canvas unit; a CanvasScaler on the canvas sets it.
    float scaleFactor = 1.0f;
    float referencePixelsPerUnit = 100.0f;

    // No enabled canvas above it.
    bool isRootCanvas() const;
    Canvas* rootCanvas();
    // Drawn and hit on its own: a root canvas, or a nested one with overrideSorting.
    bool sortsOnItsOwn() const { return overrideSorting || isRootCanvas(); }

    // Scaler, placement, layout and transforms of this canvas's tree now (root canvases only;
    // others are updated with their root).
    void ForceUpdate();
    static void ForceUpdateCanvases();

    // Canvases that sort on their own, bottom first, for drawing and hit testing.
    static std::vector<Canvas*> SortedCanvases();
    // Enabled graphics on active objects of this canvas in drawing order (parents before
    // children, siblings in order), without those of canvases that sort on their own.
    std::vector<Graphic*> GraphicsInDrawOrder() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
};

}  // namespace engine
