#pragma once
// LayoutElement: sizes set by hand for layout groups, over what the element's graphics say
// (priority 1). -1 leaves a size to the others; ignoreLayout takes the element out of its
// parent's layout group altogether.

#include "engine/core/Component.h"
#include "engine/ui/LayoutSource.h"

namespace engine {

class LayoutElement : public Component, public LayoutSource {
  public:
    bool ignoreLayout = false;
    float minWidthValue = -1.0f;
    float minHeightValue = -1.0f;
    float preferredWidthValue = -1.0f;
    float preferredHeightValue = -1.0f;
    float flexibleWidthValue = -1.0f;
    float flexibleHeightValue = -1.0f;
    int priority = 1;

    float minWidth() const override { return minWidthValue; }
    float preferredWidth() const override { return preferredWidthValue; }
    float flexibleWidth() const override { return flexibleWidthValue; }
    float minHeight() const override { return minHeightValue; }
    float preferredHeight() const override { return preferredHeightValue; }
    float flexibleHeight() const override { return flexibleHeightValue; }
    int layoutPriority() const override { return priority; }

    void Awake() override;
};

}  // namespace engine
