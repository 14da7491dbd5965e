#pragma once
// OnlineScreenshots: the screenshot mode with the servers. The game signs in to the real
// backend and the autopilot plays one match in a room of the real room server (bots in the
// free seats); each of home, mode, lobby, battle and result is photographed in every
// orientation and language when it is up and settled, while the autopilot holds its presses on
// that screen (it still answers dialogs). The drive loop asks Due() before each frame and
// calls ShootDue() when it answers true.

#include <optional>
#include <string>

#include "game/ui/ScreenshotTour.h"

namespace zephurra::app {

class OnlineScreenshots {
  public:
    explicit OnlineScreenshots(ScreenshotTour::Session& session) : session_(session) {}

    // A screen is up, settled and not yet photographed.
    bool Due() { return DueScreen().has_value(); }
    // Photographs it; false, with error, when a picture could not be written.
    bool ShootDue(std::string& error);
    // The autopilot keeps its fingers off the menus of a screen still to be photographed.
    bool HoldsCurrentView() const;
    // Every screen was photographed.
    bool done() const { return next_ == kScreens; }

  private:
    static constexpr int kScreens = 5;
    // The index into the screens (home, mode, lobby, battle, result) that is up and ready.
    std::optional<int> DueScreen();

    ScreenshotTour::Session& session_;
    // Screens are photographed in the order a match passes them.
    int next_ = 0;
    float playingSince_ = -1.0f;
};

}  // namespace zephurra::app
