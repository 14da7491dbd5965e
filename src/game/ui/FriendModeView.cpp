/*
 * Runs the friend match screen, where a password typed by the player becomes the room name. The
 * new and enter buttons each open an input dialog, whose answer returns through the static
 * _instance to OnNewAnswer or OnEnterAnswer. These check the password, store the phase and room
 * name in GameManager's static fields and then connect. Awake wires the buttons and sets the first
 * layout, and OnScreenRotation places the same children again for either orientation.
 */
#include "game/ui/FriendModeView.h"

#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"
#include "game/common/AnalyticsManager.h"
#include "game/common/LanguageHelper.h"
#include "game/common/SoundManager.h"
#include "game/match/GameManager.h"
#include "game/match/NetworkManager.h"
#include "game/ui/MenuBanner.h"
#include "game/ui/ViewChildren.h"

namespace zephurra {
namespace {

std::string DialogMessage(TextType title, TextType description) {
    return "<size=40>【" + LanguageHelper::GetText(title) + "】</size>\n\n" +
           LanguageHelper::GetText(description);
}

void Connect() {
    if (NetworkManager* network = NetworkManager::instance())
        network->connect();
}

}  // namespace

void FriendModeView::Awake() {
    _instance = this;
    WakeView();
    view::OnClick(container, "btn_new", [this] { OnClickNew(); });
    view::OnClick(container, "btn_enter", [this] { OnClickEnter(); });
    view::OnClick(container, "btn_back", [this] { OnClickBack(); });
    OnScreenRotation();
}

void FriendModeView::OnEnable() {
    MenuBanner::Show(true);
    LocalizeText();
}

void FriendModeView::OnDisable() {
    MenuBanner::Show(false);
}

void FriendModeView::OnDestroy() {
    ViewBase::OnDestroy();
    // Clears the pointer only if it still refers to this view, so destroying an old view does not
    // unregister a newer one whose Awake has already replaced it.
    if (_instance.get() == this)
        _instance = nullptr;
}

void FriendModeView::LocalizeText() {
    // Enabling the view again in an unchanged language skips the text and the ornament placement
    // below.
    if (!LanguageChanged())
        return;
    view::SetText(container, "btn_back/Text", LanguageHelper::GetText(TextType::SettingBack));
    view::SetText(container, "txt", LanguageHelper::GetText(TextType::FriendDescription));
    view::SetText(container, "btn_new/Text", LanguageHelper::GetText(TextType::FriendCreateRoom));
    view::SetText(container, "btn_enter/Text", LanguageHelper::GetText(TextType::FriendJoinRoom));
    view::SetText(container, "header/Text", LanguageHelper::GetText(TextType::HomeFriendMatch));
    // The ornaments frame the title at either side.
    engine::Text* header = view::TextAt(container, "header/Text");
    // The width is read after the title has been set, since it depends on the new text. A title
    // 200 wide puts the ornaments at x -150 and 150, and without a header they stand at -50 and
    // 50.
    const float w = header != nullptr ? header->preferredWidth() : 0.0f;
    view::Place(container, "header/left", {-(w / 2.0f + 50.0f), -46.0f});
    view::Place(container, "header/right", {w / 2.0f + 50.0f, -46.0f});
}

void FriendModeView::OnClickNew() {
    SoundManager::Play(SoundType::click);
    if (ViewManager* views = ViewManager::instance())
        views->ShowInputDialog(
            DialogMessage(TextType::FriendCreateRoom, TextType::FriendCreateRoomDescription),
            [](int index, const std::string& text) {
                // The callback captures nothing and looks the view up when the answer arrives, so
                // an answer that comes after the view is destroyed is ignored.
                if (FriendModeView* view = _instance.get())
                    view->OnNewAnswer(index, text);
            },
            LanguageHelper::GetText(TextType::Mode1), LanguageHelper::GetText(TextType::Mode2),
            false);
    AnalyticsManager::Log("TapFriendModeNew");
}

void FriendModeView::OnNewAnswer(int index, const std::string& password) {
    // Index 0 creates a TEAM_MATCH room and 1 a FOOD_BRAWL room. Any other index ends here, before
    // the password check, so it brings up no length message.
    if (index != 0 && index != 1)
        return;
    if (!CheckPassword(password))
        return;
    // Phase, room name and mode are all written before Connect, so they are in place when
    // connecting begins. A refused password leaves them untouched.
    GameManager::friendMatch = FriendMatchPhase::CREATE_ROOM;
    GameManager::friendMatchRoomName = password;
    NetworkManager::searchGameMode = index == 0 ? GameMode::TEAM_MATCH : GameMode::FOOD_BRAWL;
    Connect();
    AnalyticsManager::Log("TapFriendModeCreated", "mode", index);
}

void FriendModeView::OnClickEnter() {
    SoundManager::Play(SoundType::click);
    if (ViewManager* views = ViewManager::instance())
        views->ShowInputDialog(
            DialogMessage(TextType::FriendJoinRoom, TextType::FriendJoinRoomDescription),
            [](int index, const std::string& text) {
                if (FriendModeView* view = _instance.get())
                    view->OnEnterAnswer(index, text);
            },
            "OK", "", true);
    AnalyticsManager::Log("TapFriendModeEnter");
}

// The index is tested first, so an answer other than 0 never triggers the length message. Unlike
// room creation, this path leaves searchGameMode as it was.
void FriendModeView::OnEnterAnswer(int index, const std::string& password) {
    if (index != 0 || !CheckPassword(password))
        return;
    GameManager::friendMatch = FriendMatchPhase::ENTER_ROOM;
    GameManager::friendMatchRoomName = password;
    Connect();
}

// Length is counted in characters, not bytes, so three Japanese characters pass although they take
// nine bytes in UTF-8. Both limits are inclusive.
bool FriendModeView::CheckPassword(const std::string& password) {
    const std::size_t length = engine::Utf8::Length(password);
    if (length >= kMinPassword && length <= kMaxPassword)
        return true;
    if (ViewManager* views = ViewManager::instance())
        views->ShowMessageDialog(LanguageHelper::GetText(TextType::PasswordLength), nullptr, "OK",
                                 "", true);
    return false;
}

void FriendModeView::OnClickBack() {
    SoundManager::Play(SoundType::click);
    if (ViewManager* views = ViewManager::instance())
        views->changeView(VIEW::HomeView);
    AnalyticsManager::Log("TapFriendModeBack");
}

// Returns true only when a shown view handled the request by going back; false tells the caller
// that nothing happened here.
bool FriendModeView::hide() {
    FriendModeView* view = _instance.get();
    return view != nullptr && view->CheckBack();
}

bool FriendModeView::CheckBack() {
    if (!isShown())
        return false;
    // Goes through the button's handler, so this route plays the same click and logs the same
    // event as a tap on Back.
    OnClickBack();
    return true;
}

// Portrait stacks the two buttons 190 units apart, at y 20 and -170; landscape sets them level at
// y -25, 280 units to either side of the centre.
void FriendModeView::OnScreenRotation() {
    InsetTopOrRight();
    const bool portrait = ViewManager::isPortrait;
    view::Place(container, "btn_back", {0.0f, portrait ? -425.0f : -130.0f});
    view::Place(container, "header", {0.0f, portrait ? 614.0f : 350.0f});
    view::Place(container, "txt", {0.0f, portrait ? 280.0f : 130.0f});
    // Side by side on the screen's side, under the description and clear of Back.
    view::Place(container, "btn_new",
                portrait ? engine::Vector2{0.0f, 20.0f} : engine::Vector2{-280.0f, -25.0f});
    view::Place(container, "btn_enter",
                portrait ? engine::Vector2{0.0f, -170.0f} : engine::Vector2{280.0f, -25.0f});
}

}  // namespace zephurra
