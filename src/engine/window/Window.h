#pragma once
// Window: the game's window on the desktop (SDL2 with an OpenGL 3.3 core context through
// libepoxy). Opening it plugs two hooks into the current engine's frame: the input phase reads
// SDL's events (SdlInput), the draw phase draws the frame (Renderer) and presents it. Headless
// runs never open one, so they never touch SDL video.
//
//   engine::Engine engine(std::make_unique<engine::RealClock>());
//   std::string error;
//   auto window = engine::Window::Open({.title = "Zephurra", .width = 750, .height = 1334}, error);
//   if (!window) { /* no display: run headless */ }
//   engine.Run();                                   // until the window is closed
//   window->renderer().SaveScreenshot("home.png");
//
// Close the window (destroy it) before its engine.

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/window/Renderer.h"

struct SDL_Window;

namespace engine {

class SdlInput;

struct WindowSettings {
    std::string title = "Zephurra";
    // Window points (the drawable may have more pixels on a high-density display).
    int width = 750;
    int height = 1334;
    bool resizable = true;
    // Not shown on screen (screenshots of a desktop session); drawing and reading back work.
    bool hidden = false;
    // WASD / arrows drive, Space fires (KeyboardDriving).
    bool keyboardDriving = true;
};

class Window {
  public:
    // nullptr with a reason when there is no engine, no display, or no OpenGL 3.3 core.
    static std::unique_ptr<Window> Open(const WindowSettings& settings, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    Renderer& renderer() { return *renderer_; }
    // The window's close button (or the system) asked to quit; the engine was told to.
    bool closeRequested() const;

    // What the hooks run each frame, for callers that drive frames themselves.
    void PumpEvents();
    void DrawAndPresent();

    // The window's size in points; Screen follows the drawable size on its own.
    void SetSize(int width, int height);

  private:
    Window() = default;

    Engine* engine_ = nullptr;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<SdlInput> input_;
    FrameHookId inputHook_ = 0;
    FrameHookId drawHook_ = 0;
    int swapInterval_ = -1;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
};

}  // namespace engine
