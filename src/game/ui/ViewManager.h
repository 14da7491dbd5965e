#pragma once
// ViewManager: owns the screens of the game. At start-up it fixes the render resolution and
// the canvas scaling; every frame it follows the device orientation and, on a change, re-sets
// the battle camera and the canvas and tells every screen to lay itself out again
// (OnScreenRotation). It switches the full-screen views (VIEW), creating each from its
// "view/<Name>" template the first time it is needed, and shows the shared modal pieces: the
// loading overlay, the message dialog and the text-input dialog.
//
// Scene: the canvas is the sibling object "Canvas" (a root object "Canvas" when the manager has
// no parent); views and dialogs live under its child "container", the overlay is
// "Canvas/Loading" with a text "txt". Missing pieces are made when first needed, so a bare
// manager works headless.
//
// Every request is also kept, in order, so flows that drive the screens can be checked
// without reading the trees.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Screen.h"
#include "engine/core/Vector2.h"
#include "game/match/SingletonComponent.h"
#include "game/ui/VIEW.h"

namespace engine {
class Canvas;
class CanvasScaler;
class GameObject;
class Transform;
}  // namespace engine

namespace zephurra {

class ViewManager : public SingletonComponent<ViewManager> {
  public:
    // The nine text anchors, row by row from upper-left.
    static constexpr int kMiddleLeft = 3;
    static constexpr int kMiddleCenter = 4;

    // The design frame of the canvas, portrait; landscape swaps it.
    static constexpr float kReferenceShort = 750.0f;
    static constexpr float kReferenceLong = 1334.0f;
    // Long sides beyond this get the TopBottomMargin inset.
    static constexpr float kMaxLongSide = 1488.0f;
    static constexpr float kPortraitAspect = 0.5625f;
    static constexpr float kLandscapeAspect = 1.7777778f;

    struct Request {
        enum class Kind { ChangeView, ShowLoading, HideLoading, MessageDialog, InputDialog };
        Kind kind;
        VIEW view = VIEW::None;  // ChangeView
        std::string message;     // dialogs
        std::string yesText;
        std::string noText;
        bool yesOnly = false;
        std::function<void(bool)> callback;  // MessageDialog; may be empty
        bool transparentBG = false;
        int alignment = kMiddleCenter;  // MessageDialog
    };

    // The view last switched to.
    static inline VIEW currentView = VIEW::None;
    // The views already created; each is created at most once per manager.
    static inline std::vector<std::string> nameList;
    static inline bool isPortrait = true;
    // Screen pixels: inset along the long side of very tall screens, and along the short side
    // of screens squarer than 9:16. Set at start-up only.
    static inline float TopBottomMargin = 0.0f;
    static inline float LeftRightMargin = 0.0f;
    // Start-up width / height.
    static inline float aspectRatio = 0.0f;

    engine::Ref<engine::Transform> container;
    // The object most recently made (view or dialog).
    engine::Ref<engine::GameObject> go;
    engine::Ref<engine::GameObject> loading;
    engine::Event<> OnScreenRotation;
    engine::DeviceOrientation PrevOrientation = engine::DeviceOrientation::Unknown;
    int defaultScreenHeight = 0;
    int defaultScreenWidth = 0;
    // The canvas match factor chosen at start-up (0 follows the width, 1 the height).
    float startMatchFactor = 0.0f;

    void Init() override;
    void Update() override;

    void changeView(VIEW view);
    void createView(VIEW view, bool activate);
    // Whether the view exists or can be made (its template is there).
    bool hasView(VIEW view);
    void ShowLoading(bool b, bool transparentBG = false);
    void ShowMessageDialog(const std::string& message, std::function<void(bool)> callback,
                           const std::string& yesText, const std::string& noText, bool yesOnly,
                           bool transparentBG = false, int alignment = kMiddleCenter);
    // Results: 0 yes and 1 no (with the typed text), 2 closed (with "").
    void ShowInputDialog(const std::string& message,
                         std::function<void(int result, const std::string& text)> callback,
                         const std::string& yesText, const std::string& noText, bool yesOnly,
                         bool transparentBG = false);
    // True when the device reports network reachability; otherwise opens the "unable to
    // connect" dialog (one "Close" button) and answers false.
    bool HasNetworkConnection();

    // The device orientation, with the flat and unknown ones read from the screen's shape.
    engine::DeviceOrientation getOrientation() const;
    // The main camera's vertical field of view for the current orientation.
    void UpdateFov();
    static float calcVertivalFOV(float hFOVInDeg, float aspectRatio);
    static engine::Vector2 canvasSize();

    // The canvas, its scaler and the container (made when missing); nullptr without an engine.
    engine::Canvas* canvas();
    engine::CanvasScaler* canvasScaler();
    engine::Transform* viewContainer();

    bool loadingShown() const { return loadingShown_; }
    const std::vector<Request>& requests() const { return requests_; }
    void ClearRequests() { requests_.clear(); }

  private:
    engine::Routine UpdateView();
    void SetOverlay(bool shown);
    engine::GameObject* Instantiate(const std::string& resource, const std::string& name);

    engine::Ref<engine::Canvas> canvas_;
    bool loadingShown_ = false;
    std::vector<Request> requests_;
};

}  // namespace zephurra
