#pragma once
// A component that sets sizes or positions during a layout pass: first every controller sets
// widths (parents before children), then every one sets heights, so a height may depend on a
// width (wrapped text). Controllers of their own object's size run before the others on it.

namespace engine {

class LayoutController {
  public:
    virtual ~LayoutController() = default;

    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
    // True for controllers of their own rectangle (ContentSizeFitter).
    virtual bool controlsOwnSize() const { return false; }
};

}  // namespace engine
