/*
 * Reads and changes the display description held in the current engine's state. Getters go through
 * Read(), which falls back to a default ScreenState when there is no engine, while setters go
 * through Write(), which then yields null. Values are checked before Write() is called, so a
 * refused value is logged even without an engine.
 */
#include "engine/core/Screen.h"

#include "engine/core/EngineState.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
const EngineState::ScreenState& Read() {
    // Static because a reference to it is returned.
    static const EngineState::ScreenState defaults;
    const EngineState* s = EngineState::Current();
    return s != nullptr ? s->screen : defaults;
}

EngineState::ScreenState* Write() {
    EngineState* s = EngineState::Current();
    return s != nullptr ? &s->screen : nullptr;
}
}  // namespace

int Screen::width() {
    return Read().width;
}

int Screen::height() {
    return Read().height;
}

float Screen::dpi() {
    return Read().dpi;
}

bool Screen::fullScreen() {
    return Read().fullScreen;
}

Resolution Screen::currentResolution() {
    const auto& screen = Read();
    return {screen.width, screen.height, screen.refreshRate};
}

ScreenOrientation Screen::orientation() {
    return Read().orientation;
}

DeviceOrientation Screen::deviceOrientation() {
    return Read().deviceOrientation;
}

void Screen::SetResolution(int width, int height, bool fullScreen, int preferredRefreshRate) {
    (void)preferredRefreshRate;
    // Goes through SetSize so that the game's request meets the same size limits as the window's.
    SetSize(width, height);
    if (auto* screen = Write())
        screen->fullScreen = fullScreen;
}

void Screen::SetSize(int width, int height) {
    // Width and height are accepted or refused as a pair: 0 x 720 changes neither.
    if (width < 1 || height < 1) {
        Log::Errorf("screen size {} x {} refused", width, height);
        return;
    }
    if (auto* screen = Write()) {
        screen->width = width;
        screen->height = height;
    }
}

void Screen::SetDpi(float dpi) {
    // Written as a negated comparison so that NaN, for which every ordering comparison is false,
    // is refused too.
    if (!(dpi > 0.0f)) {
        Log::Errorf("screen dpi {} refused", dpi);
        return;
    }
    if (auto* screen = Write())
        screen->dpi = dpi;
}

void Screen::SetRefreshRate(int hertz) {
    // Zero is accepted here, unlike for sizes and dpi.
    if (hertz < 0) {
        Log::Errorf("refresh rate {} refused", hertz);
        return;
    }
    if (auto* screen = Write())
        screen->refreshRate = hertz;
}

void Screen::SetOrientation(ScreenOrientation orientation) {
    if (auto* screen = Write())
        screen->orientation = orientation;
}

void Screen::SetDeviceOrientation(DeviceOrientation orientation) {
    if (auto* screen = Write())
        screen->deviceOrientation = orientation;
}

}  // namespace engine
