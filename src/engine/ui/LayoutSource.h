#pragma once
// What a component tells layout groups and size fitters about its object's size. A negative
// value means "no opinion"; among the sources on one object the highest layoutPriority with an
// opinion wins, and equal priorities take the largest value (see LayoutUtility).

namespace engine {

class LayoutSource {
  public:
    virtual ~LayoutSource() = default;

    virtual float minWidth() const { return -1.0f; }
    virtual float preferredWidth() const { return -1.0f; }
    virtual float flexibleWidth() const { return -1.0f; }
    virtual float minHeight() const { return -1.0f; }
    virtual float preferredHeight() const { return -1.0f; }
    virtual float flexibleHeight() const { return -1.0f; }
    virtual int layoutPriority() const { return 0; }
};

}  // namespace engine
