#pragma once
// The full-screen views. A value's name is also its resource name ("view/" + name) and the
// name of its object in the scene.

#include <cstdint>
#include <string>

namespace zephurra {

enum class VIEW : std::int32_t {
    HomeView = 0,
    ModeView = 1,
    LobbyView = 2,
    GameView = 3,
    ResultView = 4,
    CustomizeView = 5,
    ShopView = 6,
    FriendModeView = 7,
    SettingView = 8,
    TutorialView = 9,
    RankingView = 10,
    None = 11,
};

// "HomeView", ...; an out-of-range value reads "None".
std::string ViewName(VIEW view);

}  // namespace zephurra
