/*
 * Opens an SDL window with its OpenGL context and ties it to the engine through an input hook and
 * a draw hook. The input hook settles the size and reads events; the draw hook matches the
 * renderer to the drawable, draws and swaps. The remembered screen size tells a size the game
 * asked for from one that came through SDL. Teardown runs in the reverse order of opening.
 */
#include "engine/window/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/window/SdlInput.h"

namespace engine {

std::unique_ptr<Window> Window::Open(const WindowSettings& settings, std::string& error) {
    Engine* engine = Engine::Current();
    if (engine == nullptr) {
        error = "no engine to draw";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return nullptr;
    }
    // Made only once SDL video has started, because the destructor quits that subsystem. From here
    // on an early return destroys the half-built window, whose null members the destructor skips.
    std::unique_ptr<Window> window(new Window());
    window->engine_ = engine;

    // The subset of OpenGL 3.3 core that OpenGL ES 3.0 also has; a phone build asks for ES 3.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    // These attributes must be set before the window and context are created; later changes would
    // not reach them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // Touches stand for themselves; the mouse does not make touches up.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= settings.resizable ? SDL_WINDOW_RESIZABLE : 0;
    flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    window->window_ =
        SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         settings.width, settings.height, flags);
    if (window->window_ == nullptr) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    window->context_ = SDL_GL_CreateContext(window->window_);
    if (window->context_ == nullptr) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(window->window_, window->context_);

    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(window->window_, &width, &height);
    window->renderer_ = Renderer::Create(width, height, error);
    if (window->renderer_ == nullptr)
        return nullptr;
    window->input_ = std::make_unique<SdlInput>(window->window_, settings.keyboardDriving);
    window->input_->PublishSize();
    // Remembered after PublishSize, so the first PumpEvents does not take the opening size for a
    // request by the game.
    window->screenWidth_ = Screen::width();
    window->screenHeight_ = Screen::height();

    // The hooks hold a raw pointer. It stays valid when the unique_ptr moves, and the destructor
    // unhooks it.
    Window* self = window.get();
    window->inputHook_ = engine->AddFrameHook(FramePhase::Input, [self] { self->PumpEvents(); });
    window->drawHook_ = engine->AddFrameHook(FramePhase::Draw, [self] { self->DrawAndPresent(); });
    Log::Infof("window: {}x{} pixels, {}", width, height,
               reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return window;
}

Window::~Window() {
    // Only the pointer is compared, so an engine that is no longer current is not touched.
    if (engine_ != nullptr && Engine::Current() == engine_) {
        engine_->RemoveFrameHook(inputHook_);
        engine_->RemoveFrameHook(drawHook_);
    }
    // The renderer goes while the context still exists, since freeing OpenGL objects needs it.
    input_.reset();
    renderer_.reset();
    if (context_ != nullptr)
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_ != nullptr)
        SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::closeRequested() const {
    return input_->closeRequested();
}

void Window::PumpEvents() {
    // The game asked for another size (Screen::SetResolution): the window follows.
    if (Screen::width() != screenWidth_ || Screen::height() != screenHeight_) {
        int width = 0;
        int height = 0;
        SDL_GL_GetDrawableSize(window_, &width, &height);
        if (Screen::width() != width || Screen::height() != height)
            SetSize(Screen::width(), Screen::height());
    }
    input_->Pump();
    // Stored after the events, so a resize by the user is not mistaken for a request by the game
    // in the next frame.
    screenWidth_ = Screen::width();
    screenHeight_ = Screen::height();
}

void Window::SetSize(int width, int height) {
    SDL_SetWindowSize(window_, width, height);
    // Published at once, so Screen is right before SDL's own resize event is read.
    input_->PublishSize();
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    renderer_->Resize(w, h);
    screenWidth_ = Screen::width();
    screenHeight_ = Screen::height();
}

void Window::DrawAndPresent() {
    // The interval is 0 or 1: a vSyncCount of 2 still waits for one refresh. swapInterval_ starts
    // at -1, so the first frame sets it.
    const int interval = engine_->vSyncCount() > 0 ? 1 : 0;
    if (interval != swapInterval_) {
        SDL_GL_SetSwapInterval(interval);
        swapInterval_ = interval;
    }
    int width = 0;
    int height = 0;
    // Read again each frame, so the renderer follows the drawable however its size changed.
    SDL_GL_GetDrawableSize(window_, &width, &height);
    if (width != renderer_->width() || height != renderer_->height())
        renderer_->Resize(width, height);
    renderer_->Draw();
    SDL_GL_SwapWindow(window_);
}

}  // namespace engine
