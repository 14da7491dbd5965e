#pragma once
// ScreenshotTour: the screenshot mode. It walks through home, mode, lobby (with members and chat
// lines), a battle of six tanks and the result, each upright (750 x 1334) and on its side
// (1334 x 750), in Japanese and in English, writes one PNG per screen into a folder and an
// index.json that lists them:
//
//   {"shots": [{"file": "home-portrait-ja.png", "view": "home", "orientation": "portrait",
//               "language": "ja", "width": 750, "height": 1334}, ...]}
//
// Call Run on the engine the window was opened on, after GameContent::Setup (and
// GeneratedAssets::Mount), instead of the sign-in: it makes the common objects itself when there
// are none, plays offline in a room of its own, and leaves the last screen up. It steps frames
// itself (1/30 s each on a manual clock, paced in real time otherwise).
//
//   std::string error;
//   if (!zephurra::ScreenshotTour::Run(*window, dir, error)) { /* error says why */ }
//
// A game that plays for real (signed in, in a room of the room server) is photographed with a
// Session instead: whoever drives the game brings each screen up and calls Shoot while it is
// there, then WriteIndex.
//
//   ScreenshotTour::Session session(ScreenshotTour::SurfaceOf(*window), dir);
//   session.Shoot("home", [] { ScreenshotTour::ShowAgain(VIEW::HomeView); }, error);
//
// The game layer does not link the window: Run is a template over what it needs of one
// (SetSize, renderer().SaveScreenshot, renderer().stats()), instantiated where the window is.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/ui/VIEW.h"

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
    static ScreenshotSurface SurfaceOf(Window& window) {
        ScreenshotSurface surface;
        surface.resize = [&window](int width, int height) { window.SetSize(width, height); };
        surface.save = [&window](const std::filesystem::path& file) {
            return window.renderer().SaveScreenshot(file);
        };
        surface.glErrors = [&window] { return window.renderer().stats().glErrors; };
        surface.glyphs = [&window] { return window.renderer().stats().glyphs; };
        return surface;
    }

    template <typename Window>
    static bool Run(Window& window, const std::filesystem::path& dir, std::string& error,
                    ShotHook onShot = {}) {
        return RunOn(SurfaceOf(window), dir, error, std::move(onShot));
    }

    // The same on any surface; the shots written, in order, in `shots` when given.
    static bool RunOn(const ScreenshotSurface& surface, const std::filesystem::path& dir,
                      std::string& error, ShotHook onShot = {}, std::vector<Shot>* shots = nullptr);

    // The shots of one tour into a folder. It gives the player's language back when it ends.
    class Session {
      public:
        Session(ScreenshotSurface surface, std::filesystem::path dir, ShotHook onShot = {});
        ~Session();
        Session(const Session&) = delete;
        Session& operator=(const Session&) = delete;

        // The screen that is up, in each language and orientation: after each change, show()
        // brings it up again (views translate their texts when they are shown) and the views'
        // tweens settle before the picture. Then the player's language is back, the screen
        // shown once more in it, in the last orientation. The folder is made first when missing.
        bool Shoot(const std::string& view, const std::function<void()>& show, std::string& error);
        // index.json of the shots so far.
        bool WriteIndex(std::string& error) const;
        const std::vector<Shot>& shots() const { return shots_; }

      private:
        ScreenshotSurface surface_;
        std::filesystem::path dir_;
        ShotHook onShot_;
        std::string language_;
        std::vector<Shot> shots_;
    };

    // Shows the view; when it is up already, hides and shows it again, so it translates itself.
    static void ShowAgain(VIEW view);
    // Frames on the current engine: 1/30 s each on a manual clock, paced in real time otherwise.
    static void Frames(int count);
};

}  // namespace zephurra
