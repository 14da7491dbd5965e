#pragma once
// The trees of the menu screens and the shared dialogs, built in code: "view/HomeView",
// "view/ModeView", "view/FriendModeView", "view/LobbyView" (with its member row
// "view/LobbyMemberRow"), "view/MessageDialog" and "view/InputDialog". The artwork is plain
// rectangles until the art arrives; what binds is the child names the components look up.

namespace zephurra {

// Registers them, and the battle screen's templates, with the current engine's resources.
void RegisterViewTemplates();

}  // namespace zephurra
