#pragma once
// GameClient: one run of the game. The real start-up (an engine on the real clock, or a faster
// one with --time-scale, at 30 frames a second; a window unless --headless, when a display
// allows one; the game's content; the home scene with the start-up object, which makes the
// common objects and signs in; then the home screen), the autopilot when asked for, and the
// results of each match on standard output.

#include <atomic>
#include <functional>
#include <optional>

#include "ClientOptions.h"

namespace engine {
class Engine;
class Window;
}  // namespace engine

namespace zephurra::app {

class AutoPlayer;
class Progress;

class GameClient {
  public:
    // Exit code of a run stopped by a signal.
    static constexpr int kInterrupted = 130;

    GameClient(ClientOptions options, const std::atomic<bool>& stopRequested)
        : options_(std::move(options)), stopRequested_(stopRequested) {}

    // The process's exit code.
    int Run();

  private:
    // The screenshot mode offline, in the window (nullptr: there is no display).
    int TakeScreenshots(engine::Window* window, Progress& progress);
    // The screenshot mode with the servers: runs the game until the autopilot has played its
    // match (or `ended`), photographing each screen on the way. An exit code when the pictures
    // failed, else nothing (the autopilot's code stands).
    std::optional<int> PlayForScreenshots(engine::Engine& engine, engine::Window& window,
                                          AutoPlayer& autoplayer, Progress& progress,
                                          const std::function<bool()>& ended);

    ClientOptions options_;
    const std::atomic<bool>& stopRequested_;
};

}  // namespace zephurra::app
