#pragma once
// Main: the start-up step, on an object of the first scene. It runs once per process (the
// first time such an object wakes): it makes the common objects that carry the long-lived
// managers and keeps them across scene loads, fixes vSync from the display's refresh rate and
// the frame rate at 30, and starts the sign-in.

#include <functional>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Template.h"

namespace zephurra {

class Main : public engine::Component {
  public:
    explicit Main(std::shared_ptr<const engine::Template> commonObjects = nullptr)
        : commonObjectsTemplate(std::move(commonObjects)) {}

    // Set by the first start-up step of the process; later ones return at once.
    static inline bool inited = false;
    // The sign-in entry point (BackendManager.Login(isSilent)); the backend code sets it.
    static inline std::function<void(bool isSilent)> backendLogin;

    // The object tree holding the managers that live for the whole run.
    std::shared_ptr<const engine::Template> commonObjectsTemplate;

    // 30 Hz -> 1, 60 Hz -> 2, anything else -> 0 (no synchronisation).
    static int VSyncCountFor(int refreshRate);
    static constexpr int kTargetFrameRate = 30;

    // The start-up step: the engine runs it when the object first becomes active.
    void Awake() override;
};

}  // namespace zephurra
