#pragma once
// ComponentWithInit: a component with a one-time initialisation hook, run on first need rather
// than at a fixed point of the frame, so managers can be initialised by whoever reaches them
// first.

#include "engine/core/Component.h"

namespace zephurra {

class ComponentWithInit : public engine::Component {
  public:
    bool isInitialized = false;

    // The one-time set-up; empty unless overridden.
    virtual void Init() {}
    // The creation hook (run by the engine when the component is created); empty here.
    void Awake() override {}

    // Runs Init() once per object. The flag is set after Init returns, so Init must not reach
    // this object's own InitIfNeeded again.
    void InitIfNeeded();
};

}  // namespace zephurra
