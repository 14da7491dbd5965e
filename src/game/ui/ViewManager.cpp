/*
 * Sizes the screen and puts views, dialogs and a loading overlay on one canvas. Init picks the
 * resolution and margins; Update then watches the orientation and starts UpdateView, which resets
 * the camera and canvas scaler before telling the subscribed views to lay themselves out. Views
 * and dialogs both go through Instantiate, which copies a template into the canvas's "container"
 * child. Views are remembered in nameList, made once and then shown or hidden, whereas a dialog is
 * made anew for each request. The canvas, container and overlay are found or built on first use.
 */
#include "game/ui/ViewManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "game/backend/BackendManager.h"
#include "game/common/LanguageHelper.h"
#include "game/tank/Tank.h"
#include "game/ui/InputDialog.h"
#include "game/ui/MessageDialog.h"
#include "game/ui/ViewTemplates.h"
#include "platform/Reachability.h"

namespace zephurra {
namespace {

using engine::DeviceOrientation;

constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;
constexpr float kPortraitHorizontalFov = 18.5625f;
constexpr float kLandscapeFov = 30.0f;

// One orientation's camera values, which UpdateView copies as a set into Tank's static fields.
struct CameraPose {
    float camY;
    float camZ;
    float camOffsetZ;
};
constexpr CameraPose kPortraitCamera{13.0f, 13.0f, 1.5f};
constexpr CameraPose kLandscapeCamera{7.15f, 7.15f, 1.0f};

const char* OrientationName(DeviceOrientation orientation) {
    switch (orientation) {
        case DeviceOrientation::Portrait:
            return "Portrait";
        case DeviceOrientation::PortraitUpsideDown:
            return "PortraitUpsideDown";
        case DeviceOrientation::LandscapeLeft:
            return "LandscapeLeft";
        case DeviceOrientation::LandscapeRight:
            return "LandscapeRight";
        case DeviceOrientation::FaceUp:
            return "FaceUp";
        case DeviceOrientation::FaceDown:
            return "FaceDown";
        case DeviceOrientation::Unknown:
            break;
    }
    return "Unknown";
}

// The overlay shown while the game waits on a server: a dim full-screen layer and a line.
engine::GameObject* BuildLoadingOverlay(engine::Transform* canvas) {
    engine::Image* layer = engine::UiFactory::CreateImage("Loading", canvas, engine::Vector2::zero,
                                                          {0.0f, 0.0f, 0.0f, 0.5f});
    engine::UiFactory::Stretch(*layer->rectTransform());
    // The text starts empty because SetOverlay fills it in each time the overlay is shown.
    engine::Text* text =
        engine::UiFactory::CreateText("txt", layer->transform(), "", 36, {600.0f, 80.0f});
    text->alignment = engine::TextAnchor::MiddleCenter;
    layer->gameObject()->SetActive(false);
    return layer->gameObject();
}

}  // namespace

void ViewManager::Init() {
    // A new manager owns a new canvas: nothing it made before exists for it.
    nameList.clear();
    // isPortrait and the margins are static, so values from an earlier manager would otherwise
    // carry over. Portrait is only a starting value until Update sees the real orientation.
    isPortrait = true;
    TopBottomMargin = 0.0f;
    LeftRightMargin = 0.0f;

    defaultScreenHeight = engine::Screen::height();
    defaultScreenWidth = engine::Screen::width();
    aspectRatio = static_cast<float>(defaultScreenWidth) / static_cast<float>(defaultScreenHeight);

    const bool portrait = engine::Screen::height() > engine::Screen::width();
    float s = 1.0f;
    if (portrait) {
        // Each branch scales one side to its reference length and has the canvas scaler match that
        // same side: 0 for width, 1 for height. A portrait screen at or below kPortraitAspect is
        // fitted by width, a wider one by height. If the width is twice kReferenceShort, s is 0.5
        // and both sides are halved.
        if (aspectRatio <= kPortraitAspect) {
            s = kReferenceShort / static_cast<float>(defaultScreenWidth);
            startMatchFactor = 0.0f;
        } else {
            s = kReferenceLong / static_cast<float>(defaultScreenHeight);
            startMatchFactor = 1.0f;
        }
    } else if (aspectRatio >= kLandscapeAspect) {
        s = kReferenceShort / static_cast<float>(defaultScreenHeight);
        startMatchFactor = 1.0f;
    } else {
        s = kReferenceLong / static_cast<float>(defaultScreenWidth);
        startMatchFactor = 0.0f;
    }
    // The resolution is only ever lowered.
    s = std::min(s, 1.0f);
    // Both sides use the same factor, which keeps the aspect ratio apart from the fraction the
    // casts cut off: 1079.6 becomes 1079.
    const int w = static_cast<int>(static_cast<float>(defaultScreenWidth) * s);
    const int h = static_cast<int>(static_cast<float>(defaultScreenHeight) * s);
    engine::Screen::SetResolution(w, h, true, 60);
    // A scaler that was already on the canvas has not received startMatchFactor from canvas(), so
    // it is set here as well.
    if (engine::CanvasScaler* scaler = canvasScaler())
        scaler->matchWidthOrHeight = startMatchFactor;

    // The margins are measured in the lowered resolution, so they use w and h and not the default
    // sizes. A long side 100 pixels over kMaxLongSide leaves 50 at each end. For the short side, a
    // 1536x2048 portrait result has a frame 2048 * 9 / 16 = 1152 wide, which leaves (1536 - 1152)
    // / 2 = 192 on each side.
    const float longSide = static_cast<float>(portrait ? h : w);
    if (longSide > kMaxLongSide)
        TopBottomMargin = (longSide - kMaxLongSide) * 0.5f;
    // The short-side room beyond a 9:16 frame, halved.
    if (portrait && aspectRatio > kPortraitAspect)
        LeftRightMargin = (static_cast<float>(w) - static_cast<float>(h) * 9.0f * 0.0625f) * 0.5f;
    else if (!portrait && aspectRatio < kLandscapeAspect)
        LeftRightMargin = (static_cast<float>(h) - static_cast<float>(w) * 9.0f * 0.0625f) * 0.5f;

    engine::Log::Infof(
        "ViewManager screen {}x{} -> {}x{} TopBottomMargin={} LeftRightMargin={} portrait={} "
        "orientation={}",
        defaultScreenWidth, defaultScreenHeight, w, h, TopBottomMargin, LeftRightMargin, portrait,
        OrientationName(engine::Screen::deviceOrientation()));
}

// --- the canvas

engine::Canvas* ViewManager::canvas() {
    if (canvas_)
        return canvas_.get();
    // With a parent, only that parent is searched for a canvas; without one, a root object named
    // "Canvas" is used. A new canvas is made only when the search finds nothing.
    engine::Transform* parent = transform()->parent();
    engine::Transform* found = nullptr;
    if (parent != nullptr) {
        found = parent->Find("Canvas");
    } else if (engine::GameObject* root = engine::GameObject::Find("/Canvas")) {
        found = root->transform();
    }
    engine::GameObject* object = found != nullptr ? found->gameObject() : nullptr;
    if (object == nullptr) {
        object = engine::UiFactory::CreateCanvas("Canvas");
        if (object == nullptr)
            return nullptr;
        if (parent != nullptr)
            object->transform()->SetParent(parent, false);
        else if (gameObject()->scene() == engine::SceneManager::GetDontDestroyOnLoadScene())
            // A manager that outlives scene loads keeps its screens across them too.
            engine::Object::DontDestroyOnLoad(object);
    }
    engine::Canvas* c = object->GetComponent<engine::Canvas>();
    if (c == nullptr)
        c = object->AddComponent<engine::Canvas>();
    // Stored before the children are set up, so later calls return at the top and the setup below
    // is not repeated.
    canvas_ = c;
    // The tanks' labels float under every view, above the battlefield.
    if (object->transform()->Find("userUI") == nullptr) {
        engine::GameObject* labels =
            engine::UiFactory::CreateElement("userUI", object->transform());
        engine::UiFactory::Stretch(*engine::RectTransform::Of(*labels));
        labels->transform()->SetAsFirstSibling();
    }
    // Pointer input reaches the canvas through an event system; one per engine.
    if (engine::EventSystem::current() == nullptr) {
        engine::GameObject* events = engine::GameObject::Create("EventSystem");
        // Beside the canvas, so that it lives as long (the common objects survive scene loads).
        if (engine::Transform* holder = object->transform()->parent())
            events->transform()->SetParent(holder, false);
        else if (object->scene() == engine::SceneManager::GetDontDestroyOnLoadScene())
            engine::Object::DontDestroyOnLoad(events);
        events->AddComponent<engine::EventSystem>();
    }
    if (object->GetComponent<engine::CanvasScaler>() == nullptr) {
        auto* scaler = object->AddComponent<engine::CanvasScaler>();
        scaler->uiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
        // This is the portrait reference whatever the screen's shape; UpdateView sets the pair
        // that fits the orientation each time it runs.
        scaler->referenceResolution = {kReferenceShort, kReferenceLong};
        scaler->matchWidthOrHeight = startMatchFactor;
    }
    return c;
}

engine::CanvasScaler* ViewManager::canvasScaler() {
    engine::Canvas* c = canvas();
    return c != nullptr ? c->GetComponent<engine::CanvasScaler>() : nullptr;
}

engine::Transform* ViewManager::viewContainer() {
    if (container)
        return container.get();
    engine::Canvas* c = canvas();
    if (c == nullptr)
        return nullptr;
    // SetOverlay needs only the canvas, so the overlay can exist before this container does. A
    // container added after it would cover it, which is why the overlay is moved to the end.
    engine::Transform* found = c->transform()->Find("container");
    if (found == nullptr) {
        engine::GameObject* made = engine::UiFactory::CreateElement("container", c->transform());
        engine::UiFactory::Stretch(*engine::RectTransform::Of(*made));
        found = made->transform();
        // The overlay stays above every view and dialog.
        if (engine::Transform* overlay = c->transform()->Find("Loading"))
            overlay->SetAsLastSibling();
    }
    container = found;
    return found;
}

// --- orientation

DeviceOrientation ViewManager::getOrientation() const {
    const DeviceOrientation orientation = engine::Screen::deviceOrientation();
    switch (orientation) {
        case DeviceOrientation::Portrait:
        case DeviceOrientation::LandscapeLeft:
        case DeviceOrientation::LandscapeRight:
            return orientation;
        // These readings do not select a layout, so the screen's shape decides: a width below the
        // height is portrait, and anything else, a square included, is LandscapeLeft.
        case DeviceOrientation::Unknown:
        case DeviceOrientation::PortraitUpsideDown:
        case DeviceOrientation::FaceUp:
        case DeviceOrientation::FaceDown:
            break;
    }
    return engine::Screen::width() < engine::Screen::height() ? DeviceOrientation::Portrait
                                                              : DeviceOrientation::LandscapeLeft;
}

void ViewManager::Update() {
    const DeviceOrientation orientation = getOrientation();
    if (orientation == PrevOrientation)
        return;
    // Recorded at once, so one turn starts one UpdateView and not one per frame. Turning from
    // LandscapeLeft to LandscapeRight also counts as a change, although isPortrait stays false.
    PrevOrientation = orientation;
    isPortrait = orientation == DeviceOrientation::Portrait;
    StartCoroutine(UpdateView());
}

engine::Routine ViewManager::UpdateView() {
    // Everything below runs a frame after the change and reads isPortrait and the screen size as
    // they are then. If the orientation changes again during the wait, this run already uses the
    // newer value.
    co_await engine::NextFrame{};
    const CameraPose& pose = isPortrait ? kPortraitCamera : kLandscapeCamera;
    Tank::camY = pose.camY;
    Tank::camZ = pose.camZ;
    Tank::camOffsetZ = pose.camOffsetZ;
    UpdateFov();

    const float aspect =
        static_cast<float>(engine::Screen::width()) / static_cast<float>(engine::Screen::height());
    const engine::Vector2 reference = isPortrait ? engine::Vector2{kReferenceShort, kReferenceLong}
                                                 : engine::Vector2{kReferenceLong, kReferenceShort};
    // The same choice of side as in Init, made again from the current screen size because a turn
    // swaps width and height.
    const float match = isPortrait ? (aspect <= kPortraitAspect ? 0.0f : 1.0f)
                                   : (aspect >= kLandscapeAspect ? 1.0f : 0.0f);
    if (engine::CanvasScaler* scaler = canvasScaler()) {
        scaler->referenceResolution = reference;
        scaler->matchWidthOrHeight = match;
        // Views lay themselves out against the new canvas size, not the last frame's.
        canvas()->ForceUpdate();
    }
    const engine::Vector2 size = canvasSize();
    engine::Log::Infof(
        "UpdateView canvas={}x{} screen={}x{} reference={}x{} match={} isPortrait={} "
        "orientation={} TopBottomMargin={}",
        size.x, size.y, engine::Screen::width(), engine::Screen::height(), reference.x, reference.y,
        match, isPortrait, OrientationName(PrevOrientation), TopBottomMargin);
    // Comes last because the handlers need the new camera values, reference resolution and canvas.
    // The margins are still those from Init; views swap the axes they apply them to.
    if (OnScreenRotation.HandlerCount() > 0)
        OnScreenRotation.Invoke();
}

// Portrait holds the horizontal angle at kPortraitHorizontalFov and derives the vertical one from
// the camera's aspect, so the visible width does not depend on the screen's height. Landscape uses
// a fixed angle.
void ViewManager::UpdateFov() {
    engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr)
        return;
    camera->fieldOfView =
        isPortrait ? calcVertivalFOV(kPortraitHorizontalFov, camera->aspect()) : kLandscapeFov;
    engine::Log::Infof("UpdateFov {}", camera->fieldOfView);
}

float ViewManager::calcVertivalFOV(float hFOVInDeg, float aspectRatio) {
    const float hFOVInRads = hFOVInDeg * kDegToRad;
    return 2.0f * std::atan(std::tan(hFOVInRads * 0.5f) / aspectRatio) * kRadToDeg;
}

// This is the screen size in pixels; the scaler's reference resolution plays no part in it.
engine::Vector2 ViewManager::canvasSize() {
    return {static_cast<float>(engine::Screen::width()),
            static_cast<float>(engine::Screen::height())};
}

// --- views

void ViewManager::changeView(VIEW view) {
    // Asking for the current view again does nothing: no request is recorded and the session is
    // not extended.
    if (view == currentView)
        return;
    const std::string name = ViewName(view);
    engine::Log::Info("change View " + name);
    currentView = view;
    // Request is filled by position: kind, view, message, yes text, no text, yesOnly, callback,
    // then transparentBG and alignment, which keep their defaults here. A new field in the middle
    // would shift every such list in this code.
    requests_.push_back({Request::Kind::ChangeView, view, {}, {}, {}, false, {}});

    if (engine::Transform* parent = viewContainer()) {
        engine::GameObject* shown = nullptr;
        // Dialogs are children too: a view change hides them (they are not destroyed).
        for (int i = 0; i < parent->childCount(); ++i) {
            engine::GameObject* child = parent->GetChild(i)->gameObject();
            if (child->name == name)
                shown = child;
            else
                child->SetActive(false);
        }
        // Turned on only after the loop, so the other children are already inactive when the
        // wanted view wakes up.
        if (shown != nullptr)
            shown->SetActive(true);
    }
    // On a first visit this builds the view. On later visits the name is in nameList, so the call
    // returns at once and the line above has done the work.
    if (view != VIEW::None)
        createView(view, true);
    BackendManager::ExtendSession();
}

// Makes a view at most once per manager. Passing false for activate builds it hidden, which is how
// ViewInstance gets hold of a view without showing it.
void ViewManager::createView(VIEW view, bool activate) {
    const std::string name = ViewName(view);
    if (view == VIEW::None || std::find(nameList.begin(), nameList.end(), name) != nameList.end())
        return;
    engine::Log::Info("CREATE View " + name);
    engine::GameObject* object = Instantiate("view/" + name, name);
    if (object == nullptr) {
        // The screen is not built yet: the game stays where it is.
        engine::Log::Error("createView: no view " + name);
        return;
    }
    // Only a view that was really made is listed, so a failed one is tried again on the next call.
    nameList.push_back(name);
    object->SetActive(activate);
}

// Answers whether the view exists or could be made, without making it. It may register the
// code-built templates as a side effect, just as Instantiate does.
bool ViewManager::hasView(VIEW view) {
    const std::string name = ViewName(view);
    if (std::find(nameList.begin(), nameList.end(), name) != nameList.end())
        return true;
    if (view == VIEW::None)
        return false;
    if (engine::Resources::Load<engine::Template>("view/" + name))
        return true;
    RegisterViewTemplates();
    return engine::Resources::Load<engine::Template>("view/" + name) != nullptr;
}

// Returns null when there is no canvas, no template or no copy, so callers must check. nameList is
// left to createView, which is why dialogs can be made again and again under the same name.
engine::GameObject* ViewManager::Instantiate(const std::string& resource, const std::string& name) {
    engine::Transform* parent = viewContainer();
    if (parent == nullptr)
        return nullptr;
    std::shared_ptr<engine::Template> original =
        engine::Resources::Load<engine::Template>(resource);
    if (!original) {
        // The game's own screens are built in code; they register on first need.
        RegisterViewTemplates();
        original = engine::Resources::Load<engine::Template>(resource);
    }
    if (!original)
        return nullptr;
    engine::GameObject* object = engine::Object::Instantiate(original, engine::Vector3::zero,
                                                             engine::Quaternion::identity, parent);
    if (object == nullptr)
        return nullptr;
    object->name = name;
    engine::RectTransform::Of(*object)->SetAnchoredPosition(engine::Vector2::zero);
    // Holds the latest object made, whether view or dialog.
    go = object;
    return object;
}

// --- overlay and dialogs

void ViewManager::ShowLoading(bool b, bool transparentBG) {
    (void)transparentBG;  // the overlay looks the same either way
    engine::Log::Info(b ? "ShowLoading on" : "ShowLoading off");
    requests_.push_back({b ? Request::Kind::ShowLoading : Request::Kind::HideLoading,
                         VIEW::None,
                         {},
                         {},
                         {},
                         false,
                         {}});
    SetOverlay(b);
}

// Switches the overlay without recording a request, so ShowMessageDialog can hide it without
// adding a HideLoading entry. The overlay is found or built on the first call, even when that call
// hides it.
void ViewManager::SetOverlay(bool b) {
    loadingShown_ = b;
    if (!loading) {
        if (engine::Canvas* c = canvas()) {
            engine::Transform* found = c->transform()->Find("Loading");
            loading = found != nullptr ? found->gameObject() : BuildLoadingOverlay(c->transform());
        }
    }
    engine::GameObject* overlay = loading.get();
    if (overlay == nullptr)
        return;
    overlay->SetActive(b);
    if (!b)
        return;
    // Read on each showing, so the text follows a language change.
    if (engine::Transform* txt = overlay->transform()->Find("txt"))
        if (auto* text = txt->gameObject()->GetComponent<engine::Text>())
            text->text = LanguageHelper::GetText(TextType::Loading);
}

void ViewManager::ShowMessageDialog(const std::string& message, std::function<void(bool)> callback,
                                    const std::string& yesText, const std::string& noText,
                                    bool yesOnly, bool transparentBG, int alignment) {
    // A dialog always takes the place of the loading overlay.
    SetOverlay(false);
    engine::Log::Info("ShowMessageDialog " + message);
    // The request gets a copy of the callback, because the original is moved into the dialog
    // below.
    requests_.push_back({Request::Kind::MessageDialog, VIEW::None, message, yesText, noText,
                         yesOnly, callback, transparentBG, alignment});
    engine::GameObject* object = Instantiate("view/MessageDialog", "MessageDialog");
    MessageDialog* dialog = object != nullptr ? object->GetComponent<MessageDialog>() : nullptr;
    // Covers both a failed copy and a template without a MessageDialog component. The callback is
    // not called in either case.
    if (dialog == nullptr) {
        engine::Log::Error("ShowMessageDialog: no dialog");
        return;
    }
    dialog->Init(message, std::move(callback), yesText, noText, yesOnly, transparentBG, alignment);
}

// Works like ShowMessageDialog, except that it leaves the loading overlay as it is.
void ViewManager::ShowInputDialog(const std::string& message,
                                  std::function<void(int, const std::string&)> callback,
                                  const std::string& yesText, const std::string& noText,
                                  bool yesOnly, bool transparentBG) {
    engine::Log::Info("ShowInputDialog " + message);
    // The callback slot stays empty: an input dialog's callback takes a number and a string, while
    // the message dialog's takes a bool.
    requests_.push_back({Request::Kind::InputDialog,
                         VIEW::None,
                         message,
                         yesText,
                         noText,
                         yesOnly,
                         {},
                         transparentBG,
                         kMiddleCenter});
    engine::GameObject* object = Instantiate("view/InputDialog", "InputDialog");
    InputDialog* dialog = object != nullptr ? object->GetComponent<InputDialog>() : nullptr;
    if (dialog == nullptr) {
        engine::Log::Error("ShowInputDialog: no dialog");
        return;
    }
    dialog->Init(message, std::move(callback), yesText, noText, yesOnly, transparentBG);
}

// A false result has already put a dialog with a single Close button on screen and hidden the
// loading overlay, so callers need not report the failure again. It returns without waiting for
// the player to close the dialog.
bool ViewManager::HasNetworkConnection() {
    if (platform::Reachability::IsReachable())
        return true;
    ShowMessageDialog(
        LanguageHelper::GetText(TextType::MessageUnableToConnect), [](bool) {},
        LanguageHelper::GetText(TextType::Close), "", true, true, kMiddleCenter);
    return false;
}

}  // namespace zephurra
