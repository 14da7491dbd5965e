/*
 * Drains SDL's event queue and routes each event by its type to the engine: pointers, wheel and
 * text to the current EventSystem, keys to Input, sizes to Screen. Pointer positions are first
 * turned into drawable pixels with y running up. The finger map is the state that finger events
 * share: a press adds an entry, a move looks it up and a release removes it. Keyboard driving runs
 * after the drain.
 */
#include "engine/window/SdlInput.h"

#include <algorithm>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"

namespace engine {

namespace {

// Finger ids start from 0 as well, so the mouse and the first finger down report as the same
// pointer.
constexpr int kMousePointer = 0;

// A key missing here gives nullopt, and Handle then ignores both its press and its release.
std::optional<KeyCode> KeyFor(SDL_Scancode code) {
    switch (code) {
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_AC_BACK:
            return KeyCode::Escape;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return KeyCode::Return;
        case SDL_SCANCODE_SPACE:
            return KeyCode::Space;
        case SDL_SCANCODE_BACKSPACE:
            return KeyCode::Backspace;
        case SDL_SCANCODE_TAB:
            return KeyCode::Tab;
        case SDL_SCANCODE_UP:
            return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN:
            return KeyCode::DownArrow;
        case SDL_SCANCODE_LEFT:
            return KeyCode::LeftArrow;
        case SDL_SCANCODE_RIGHT:
            return KeyCode::RightArrow;
        // Scancodes name places on the keyboard, so WASD drives on every layout.
        case SDL_SCANCODE_W:
            return KeyCode::W;
        case SDL_SCANCODE_A:
            return KeyCode::A;
        case SDL_SCANCODE_S:
            return KeyCode::S;
        case SDL_SCANCODE_D:
            return KeyCode::D;
        case SDL_SCANCODE_F12:
            return KeyCode::F12;
        default:
            return std::nullopt;
    }
}

}  // namespace

// Driving comes last so that the key changes of this call have already reached Input.
void SdlInput::Pump() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
        Handle(event);
    if (keyboardDriving_)
        driving_.Apply();
}

// A zero or negative size is dropped, so Screen keeps its last usable one. A square window, say
// 800x800, counts as landscape.
void SdlInput::PublishSize() {
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    if (width <= 0 || height <= 0)
        return;
    Screen::SetSize(width, height);
    Screen::SetOrientation(height > width ? ScreenOrientation::Portrait
                                          : ScreenOrientation::LandscapeLeft);
}

// With a window of 750x1334 points and a drawable of 1500x2668 the scale is 2, so a click at (100,
// 34) becomes (200, 2668 - 68) = (200, 2600).
Vector2 SdlInput::FromWindow(float x, float y) const {
    int windowWidth = 1;
    int windowHeight = 1;
    SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    // A window without extent would divide by zero; the scale stays 1 then.
    const float sx = windowWidth > 0 ? static_cast<float>(width) / windowWidth : 1.0f;
    const float sy = windowHeight > 0 ? static_cast<float>(height) / windowHeight : 1.0f;
    return {x * sx, static_cast<float>(height) - y * sy};
}

// SDL gives touches as fractions of the window, so no point size is needed: (0.5, 0.25) on
// 1000x2000 pixels becomes (500, 1500).
Vector2 SdlInput::FromFinger(float x, float y) const {
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    return {x * static_cast<float>(width), static_cast<float>(height) * (1.0f - y)};
}

int SdlInput::FingerPointer(SDL_FingerID finger, bool allocate) {
    if (const auto found = fingers_.find(finger); found != fingers_.end())
        return found->second;
    // A move or release whose press was not seen gets -1, which Handle drops.
    if (!allocate)
        return -1;
    // Ids of lifted fingers are used again: with 0 and 2 held, the next finger gets 1.
    int id = 0;
    while (std::any_of(fingers_.begin(), fingers_.end(),
                       [id](const auto& held) { return held.second == id; }))
        ++id;
    fingers_[finger] = id;
    return id;
}

void SdlInput::Handle(const SDL_Event& event) {
    EventSystem* events = EventSystem::current();
    switch (event.type) {
        case SDL_QUIT:
            closeRequested_ = true;
            if (Engine* engine = Engine::Current())
                engine->Quit();
            break;
        case SDL_WINDOWEVENT:
            // On lost focus the key releases may go to another window, so held keys are let go
            // here; otherwise they would stay pressed.
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                PublishSize();
            else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                Input::ReleaseAllKeys();
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT ||
                events == nullptr)
                break;
            if (event.type == SDL_MOUSEBUTTONDOWN)
                events->PointerDown(FromWindow(static_cast<float>(event.button.x),
                                               static_cast<float>(event.button.y)),
                                    kMousePointer);
            else
                events->PointerUp(FromWindow(static_cast<float>(event.button.x),
                                             static_cast<float>(event.button.y)),
                                  kMousePointer);
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID && events != nullptr)
                events->PointerMove(FromWindow(static_cast<float>(event.motion.x),
                                               static_cast<float>(event.motion.y)),
                                    kMousePointer);
            break;
        case SDL_MOUSEWHEEL:
            if (event.wheel.which != SDL_TOUCH_MOUSEID && events != nullptr) {
                int x = 0;
                int y = 0;
                SDL_GetMouseState(&x, &y);
                // SDL marks a reversed wheel as flipped; the sign turns it back so that both
                // settings scroll alike.
                const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                events->Scroll(FromWindow(static_cast<float>(x), static_cast<float>(y)),
                               {flip * event.wheel.preciseX, flip * event.wheel.preciseY});
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID)
                break;
            // Only a press may take a new id; moves and releases must find the one their press
            // took.
            const int pointer = FingerPointer(event.tfinger.fingerId, event.type == SDL_FINGERDOWN);
            if (pointer < 0)
                break;
            const Vector2 at = FromFinger(event.tfinger.x, event.tfinger.y);
            // The entry goes before the null check, so the id is freed even without an
            // EventSystem. The local copy still names the pointer for PointerUp.
            if (event.type == SDL_FINGERUP)
                fingers_.erase(event.tfinger.fingerId);
            if (events == nullptr)
                break;
            if (event.type == SDL_FINGERDOWN)
                events->PointerDown(at, pointer);
            else if (event.type == SDL_FINGERMOTION)
                events->PointerMove(at, pointer);
            else
                events->PointerUp(at, pointer);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const std::optional<KeyCode> key = KeyFor(event.key.keysym.scancode);
            if (!key)
                break;
            if (event.type == SDL_KEYUP) {
                Input::ReleaseKey(*key);
                break;
            }
            // Held keys repeat; the text field takes the repeats, the key state only the press.
            if (*key == KeyCode::Backspace && events != nullptr)
                events->Backspace();
            // Repeats are left out because a held key would otherwise count as pressed again and
            // again.
            if (event.key.repeat == 0)
                Input::PressKey(*key);
            break;
        }
        // Text arrives apart from key events, with layout and shift already applied, so it is not
        // built from KeyFor.
        case SDL_TEXTINPUT:
            if (events != nullptr)
                events->TypeText(event.text.text);
            break;
        default:
            break;
    }
}

}  // namespace engine
