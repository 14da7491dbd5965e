#pragma once
// ContentSizeFitter: sizes its own rectangle to what its LayoutSources ask for (a text's
// preferred size, a layout group's totals), per axis, keeping its anchors.

#include "engine/core/Component.h"
#include "engine/ui/LayoutController.h"

namespace engine {

class ContentSizeFitter : public Component, public LayoutController {
  public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };

    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void SetLayoutHorizontal() override { Fit(0); }
    void SetLayoutVertical() override { Fit(1); }
    bool controlsOwnSize() const override { return true; }

    void Awake() override;

  private:
    void Fit(int axis);
};

}  // namespace engine
