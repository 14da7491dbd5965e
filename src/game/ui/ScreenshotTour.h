#pragma once
// ScreenshotTour: the screenshot mode. It walks through home, mode, lobby (with members and chat
// lines), a battle of six tanks and the result, each upright (750 x 1334) and on its side
// (1334 x 750), in Japanese and in English, writes one PNG per screen into a folder and an
// index.json that lists them:
//
//   {"shots": [{"file": "home-portrait-ja.png", "view": "home", "orientation": "portrait",
//               "language": "ja", "width": 750, "height": 1334}, ...]}
//
// Call it on the engine the window was opened on, after GameContent::Setup (and
// GeneratedAssets::Mount), instead of the sign-in: it makes the common objects itself when there
// are none, plays offline in a room of its own, and leaves the last screen up. It steps frames
// itself (1/30 s each on a manual clock, paced in real time otherwise).
//
//   std::string error;
//   if (!zephurra::ScreenshotTour::Run(*window, dir, error)) { /* error says why */ }
//
// The game layer does not link the window: Run is a template over what it needs of one
// (SetSize, renderer().SaveScreenshot, renderer().stats()), instantiated where the window is.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zephurra {

// What the tour asks of the window.
struct ScreenshotSurface {
    std::function<void(int width, int height)> resize;
    // Draws the current state and writes it as a PNG.
    std::function<bool(const std::filesystem::path&)> save;
    // GL errors since the window opened, and glyphs in the last drawn frame.
    std::function<int()> glErrors;
    std::function<int()> glyphs;
};

class ScreenshotTour {
  public:
    static constexpr int kShortSide = 750;
    static constexpr int kLongSide = 1334;

    struct Shot {
        std::string view;         // "home", "mode", "lobby", "battle", "result"
        std::string orientation;  // "portrait", "landscape"
        std::string language;     // "ja", "en"
        std::filesystem::path file;
        int width = 0;
        int height = 0;
        int glyphs = 0;
        // GL errors raised while this screen was drawn.
        int glErrors = 0;
    };
    // Called after each PNG is written, while its screen is still up.
    using ShotHook = std::function<void(const Shot&)>;

    template <typename Window>
    static bool Run(Window& window, const std::filesystem::path& dir, std::string& error,
                    ShotHook onShot = {}) {
        ScreenshotSurface surface;
        surface.resize = [&window](int width, int height) { window.SetSize(width, height); };
        surface.save = [&window](const std::filesystem::path& file) {
            return window.renderer().SaveScreenshot(file);
        };
        surface.glErrors = [&window] { return window.renderer().stats().glErrors; };
        surface.glyphs = [&window] { return window.renderer().stats().glyphs; };
        return RunOn(surface, dir, error, std::move(onShot));
    }

    // The same on any surface; the shots written, in order, in `shots` when given.
    static bool RunOn(const ScreenshotSurface& surface, const std::filesystem::path& dir,
                      std::string& error, ShotHook onShot = {}, std::vector<Shot>* shots = nullptr);
};

}  // namespace zephurra
