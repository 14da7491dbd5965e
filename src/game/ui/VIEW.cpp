/*
 * Turns a view into its name by indexing a table kept in enum order; negative values wrap to a
 * huge index and read "None".
 */
#include "game/ui/VIEW.h"

#include <array>

namespace zephurra {

std::string ViewName(VIEW view) {
    static const std::array<const char*, 12> names = {
        "HomeView", "ModeView",       "LobbyView",   "GameView",     "ResultView",  "CustomizeView",
        "ShopView", "FriendModeView", "SettingView", "TutorialView", "RankingView", "None"};
    const auto index = static_cast<std::size_t>(view);
    return index < names.size() ? names[index] : "None";
}

}  // namespace zephurra
