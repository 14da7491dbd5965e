/*
 * Keeps a waiting-room screen in step with the room it reads. Update polls the client each frame
 * for the Start button, region and ping, while member rows follow calls to UpdateMemberList and
 * chat lines arrive through the handler that Awake adds and OnDestroy removes. The button flags
 * form a chain: Start needs isVisibleBack, and Public needs isVisibleStart. OnEnable begins each
 * showing with Back hidden, a timer to bring it back and an empty log; OnDisable cancels that
 * timer and resets the flags.
 */
#include "game/ui/LobbyView.h"

#include <algorithm>
#include <cctype>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/common/AnalyticsManager.h"
#include "game/common/LanguageHelper.h"
#include "game/common/SoundManager.h"
#include "game/match/GameManager.h"
#include "game/match/NetworkManager.h"
#include "game/progression/DataManager.h"
#include "game/storage/LocalDataManager.h"
#include "game/tank/Tank.h"
#include "game/ui/ViewChildren.h"

namespace zephurra {
namespace {

// Looks for a manager object first, so instance() is asked only when one exists. Callers treat
// null as being in no room.
NetworkManager* Network() {
    return engine::Object::FindObjectOfType<NetworkManager>() != nullptr
               ? NetworkManager::instance()
               : nullptr;
}

// A missing key and a value that is not a string both give "", so callers need no check of their
// own.
std::string StringProperty(const rooms::ValueMap& properties, const char* key) {
    const auto it = properties.find(key);
    if (it == properties.end())
        return {};
    const std::string* text = it->second.AsString();
    return text != nullptr ? *text : std::string();
}

// Reads the digits of "rn" by hand: "120" goes 1, 12, 120. An empty text gives 0, and so does one
// with any other character in it, a sign or a space included.
std::uint64_t RankProperty(const rooms::ValueMap& properties) {
    const std::string text = StringProperty(properties, "rn");
    std::uint64_t rank = 0;
    for (const char c : text) {
        // The cast matters because isdigit is undefined for negative char values.
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return 0;
        rank = rank * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return rank;
}

std::string Upper(std::string text) {
    // The lambda takes unsigned char for the same reason as above: toupper is undefined for
    // negative values. Letters are changed byte by byte.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

}  // namespace

void LobbyView::Awake() {
    _instance = this;
    WakeView();
    statuText = view::TextAt(container, "statuText");
    RoomPlayersText = view::TextAt(container, "Image/RoomPlayersText");
    if (engine::GameObject* list = view::Child(container, "playersListContainer"))
        playersListContainer = list->transform();
    logText = view::TextAt(container, "logText");
    view::OnClick(container, "btn_start", [this] { OnClickStart(); });
    view::OnClick(container, "btn_back", [this] { OnClickBack(); });
    view::OnClick(container, "btn_public", [this] { OnClickPublic(); });
    // isVisibleStart begins as true, so this call gets past the early return in VisibleStartButton
    // and really hides the button.
    VisibleStartButton(false);
    VisibleBackButton(false);
    // The lambda holds this view's address, so the id is kept for OnDestroy to remove the handler
    // before the view is gone.
    chatHandler_ = Tank::onLobbyChat.Add(
        [this](const std::string& name, const std::string& message) { updateLog(name, message); });
    // Comes after the text lookups, because the log plate is placed from logText.
    OnScreenRotation();
}

void LobbyView::OnDestroy() {
    Tank::onLobbyChat.Remove(chatHandler_);
    ViewBase::OnDestroy();
    // Cleared only when it still names this view, so a newer lobby that has registered itself
    // stays reachable.
    if (_instance.get() == this)
        _instance = nullptr;
}

void LobbyView::OnEnable() {
    // A player cannot leave during the first seconds in a room.
    VisibleBackButton(false);
    // The name is what OnDisable cancels by. Without the cancel, a view hidden and shown again
    // within the delay would get Back early from the old timer.
    Invoke("ShowBackButton", kBackButtonDelay, [this] { ShowBackButton(); });
    lastLogRemoveTime = engine::Time::time();
    logList.clear();
    UpdateLogText();
    LocalizeText();
    if (LocalDataManager::bgm())
        SoundManager::startHomeBGM();
}

void LobbyView::OnDisable() {
    CancelInvoke("ShowBackButton");
    VisibleStartButton(false);
    VisibleBackButton(false);
    // Undoes a press of Public, so the next room can offer the button again.
    showPublicButton = true;
}

void LobbyView::Update() {
    const float now = engine::Time::time();
    // Drops at most one line per interval, counted from the latest arrival or removal. With lines
    // added at 0 and 15 seconds, the first goes just after 35 and the second just after 55.
    if (now - lastLogRemoveTime > kLogLineSeconds && !logList.empty()) {
        logList.pop_front();
        UpdateLogText();
        lastLogRemoveTime = now;
    }
    NetworkManager* network = Network();
    rooms::Client* client = network != nullptr ? &network->client() : nullptr;
    // Start depends on isVisibleBack too, so it stays away during the opening delay and after
    // Start or Back has been pressed, when that flag is false.
    VisibleStartButton(client != nullptr && client->IsMasterClient() && client->InRoom() &&
                       GameManager::currenGameState() == GameState::WAIT && isVisibleBack);
    if (statuText != nullptr) {
        const std::string region = client != nullptr ? client->Region() : std::string();
        const int ping = network != nullptr ? network->ping() : 0;
        statuText->text = "Server: " + Upper(region) + "  Ping: " + std::to_string(ping);
    }
}

void LobbyView::LocalizeText() {
    // The fixed labels are rewritten only after a language change. The password below is worked
    // out on each call, since the room can differ from one showing to the next.
    if (LanguageChanged()) {
        view::SetText(container, "btn_back/Text", LanguageHelper::GetText(TextType::SettingBack));
        view::SetText(container, "EmotionUI/chatBtn/Text",
                      LanguageHelper::GetText(TextType::GameChat) + " ▼");
        view::SetText(container, "btn_public/Text", LanguageHelper::GetText(TextType::LobbyPublic));
        view::SetText(container, "btn_public/TextD",
                      LanguageHelper::GetText(TextType::LobbyPublicDescription));
        view::SetText(container, "btn_start/Text", LanguageHelper::GetText(TextType::LobbyStart));
        view::SetText(container, "btn_start/TextD",
                      LanguageHelper::GetText(TextType::LobbyStartDescription));
    }
    NetworkManager* network = Network();
    std::string password;
    if (GameManager::friendMatch != FriendMatchPhase::NO && network != nullptr &&
        network->client().InRoom()) {
        // The password is the room name without its prefix: "FRIEND1234" shows 1234. The length
        // test gives "" for a shorter name, where substr could throw.
        const std::string& name = network->client().Room().name;
        password = LanguageHelper::Format(
            TextType::LobbyPassword,
            name.size() > kPasswordPrefixLength ? name.substr(kPasswordPrefixLength) : "");
    }
    // Outside a friend room the text is still empty here, which wipes a password left from an
    // earlier room.
    view::SetText(container, "Image/Password", password);
}

// --- buttons

bool LobbyView::PublicButtonShown() const {
    if (!isVisibleStart || !showPublicButton || GameManager::friendMatch == FriendMatchPhase::NO)
        return false;
    NetworkManager* network = Network();
    // With no room there is no visibility to look at, so the flags tested above decide alone.
    if (network == nullptr || !network->client().InRoom())
        return true;
    // A room that is already visible has nothing left to make public.
    return !network->client().Room().visible;
}

// Update calls this every frame, and the early return limits the work to real changes. The order
// below counts: PublicButtonShown reads isVisibleStart, and PlaceStartButtons reads whether
// btn_public was just shown.
void LobbyView::VisibleStartButton(bool b) {
    if (b == isVisibleStart)
        return;
    isVisibleStart = b;
    view::SetShown(container, "btn_start", b);
    view::SetShown(container, "btn_public", PublicButtonShown());
    PlaceStartButtons();
}

void LobbyView::PlaceStartButtons() {
    const float y = ViewManager::isPortrait ? -250.0f : -80.0f;
    engine::GameObject* publicButton = view::Child(container, "btn_public");
    const bool publicShown = publicButton != nullptr && publicButton->activeSelf();
    // Start sits to the right of Public when both are there and moves to the centre when it is
    // alone.
    view::Place(container, "btn_start", {publicShown ? 165.0f : 0.0f, y});
    view::Place(container, "btn_public", {-165.0f, y});
}

void LobbyView::VisibleBackButton(bool b) {
    // Update reads this flag, so changing it also decides whether Start may show on the next
    // frame.
    isVisibleBack = b;
    view::SetShown(container, "btn_back", b);
}

void LobbyView::ShowBackButton() {
    VisibleBackButton(true);
}

void LobbyView::OnClickStart() {
    SoundManager::Play(SoundType::click);
    VisibleStartButton(false);
    // Also keeps Start hidden: with isVisibleBack still true, Update could show it again on the
    // next frame.
    VisibleBackButton(false);
    if (GameManager* game = GameManager::instance())
        game->OnClickStart();
    AnalyticsManager::Log("TapLobbyStart");
}

void LobbyView::OnClickBack() {
    SoundManager::Play(SoundType::click);
    VisibleStartButton(false);
    VisibleBackButton(false);
    NetworkManager::Disconnect(true);
    AnalyticsManager::Log("TapLobbyBack");
}

void LobbyView::OnClickPublic() {
    SoundManager::Play(SoundType::click);
    view::SetShown(container, "btn_public", false);
    // Remembered so that the button stays hidden when VisibleStartButton next shows Start.
    showPublicButton = false;
    // Strangers' random joins can find the room from now on.
    if (NetworkManager* network = Network()) {
        // The limit and the open flag are passed back as the room has them, so the press changes
        // only its visibility.
        rooms::Client& client = network->client();
        if (client.InRoom())
            client.SetRoomOptions(client.Room().maxPlayers, true, client.Room().open);
    }
    // Public is hidden by now, so this moves Start to the centre.
    PlaceStartButtons();
    AnalyticsManager::Log("TapLobbyPublic");
}

// --- members

void LobbyView::UpdateMemberList() {
    NetworkManager* network = Network();
    const bool inRoom = network != nullptr && network->client().InRoom();
    // Gives the reference below something to bind to outside a room. Every row is then missing
    // from it, and the first loop removes them all.
    static const std::map<std::int64_t, rooms::RoomPlayer> kNobody;
    const auto& players = inRoom ? network->client().Room().players : kNobody;

    // Compares rows with the room by actor number instead of rebuilding the list: rows of members
    // who left go first, then newcomers get theirs. erase returns the next iterator, so the loop
    // advances by hand only in the other branch.
    for (auto it = playersDic.begin(); it != playersDic.end();) {
        if (players.count(it->first) == 0) {
            Destroy(it->second.get());
            it = playersDic.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& [actor, player] : players) {
        // A member who already has a row is skipped, so the row keeps the rank, level and name
        // written when it was made.
        if (playersDic.count(actor) != 0 || playersListContainer == nullptr)
            continue;
        engine::GameObject* row = engine::Object::Instantiate(
            engine::Resources::Load<engine::Template>(memberRowTemplate), playersListContainer);
        // A row that could not be made is not recorded, so the next call tries that member again.
        if (row == nullptr)
            continue;
        const std::string name = NetworkManager::NickName(player);
        view::SetText(row->transform(), "Text",
                      "<color=#A0FAFF>" +
                          DataManager::rankToString(RankProperty(player.properties)) + "  Lv." +
                          StringProperty(player.properties, "lv") + "</color>  " +
                          (name.empty() ? "No name" : name));
        playersDic[actor] = row;
    }
    // A room without a limit of its own (0) holds the match's seats.
    const std::int64_t roomMax = inRoom ? network->client().Room().maxPlayers : 0;
    const std::int64_t maxPlayers = roomMax > 0 ? roomMax : NetworkManager::kMaxPlayers;
    if (RoomPlayersText != nullptr)
        RoomPlayersText->text =
            LanguageHelper::Format(TextType::LobbyWaiting, players.size(), maxPlayers);
}

void LobbyView::ClearPlayerList() {
    if (RoomPlayersText != nullptr)
        RoomPlayersText->text.clear();
    for (auto& [actor, row] : playersDic)
        Destroy(row.get());
    // Emptied along with the rows, so the next UpdateMemberList makes a row for each member
    // afresh.
    playersDic.clear();
}

// --- chat

void LobbyView::updateLog(const std::string& NickName, const std::string& message) {
    // A new line restarts the removal interval, so the older lines stay longer as well.
    lastLogRemoveTime = engine::Time::time();
    logList.push_back("<color=#A0FAFF>" + (NickName.empty() ? std::string("No name") : NickName) +
                      "</color> : " + message);
    // Trimmed after the push, so an eleventh line pushes out the oldest one.
    while (logList.size() > kMaxLogLines)
        logList.pop_front();
    UpdateLogText();
}

void LobbyView::UpdateLogText() {
    if (logText == nullptr)
        return;
    std::string text;
    for (const std::string& line : logList)
        text += line + "\n";
    logText->text = std::move(text);
    // The plate covers the lines there are, and goes with the last one.
    if (engine::GameObject* plate = view::Child(container, "logPlate")) {
        plate->SetActive(!logList.empty());
        // One line counts as 1.2 times the font size. At size 20, three lines take 72, and with 8
        // of padding above and below the plate is 88 high; its width is kept.
        const float lineHeight = 1.2f * static_cast<float>(logText->fontSize);
        engine::RectTransform* rect = engine::RectTransform::Of(*plate);
        rect->SetSizeDelta({rect->sizeDelta().x, static_cast<float>(logList.size()) * lineHeight +
                                                     2.0f * kLogPlatePadding});
    }
}

void LobbyView::OnScreenRotation() {
    InsetTopOrRight();
    const bool portrait = ViewManager::isPortrait;
    view::Place(container, "btn_back", {0.0f, portrait ? -425.0f : -218.0f});
    PlaceStartButtons();
    // Upright everything stacks down the screen; on its side the members take the left half
    // and the room, chat and emoticons the right, all clear of the Start row and Back.
    struct Spot {
        const char* child;
        engine::Vector2 portrait;
        engine::Vector2 landscape;
    };
    const Spot spots[] = {
        {"statuText", {0.0f, 620.0f}, {340.0f, 350.0f}},
        {"Image", {0.0f, 480.0f}, {340.0f, 250.0f}},
        {"playersListContainer", {0.0f, 220.0f}, {-340.0f, 205.0f}},
        {"logText", {0.0f, -60.0f}, {340.0f, 20.0f}},
        {"EmotionUI", {0.0f, 0.0f}, {420.0f, -130.0f}},
    };
    for (const Spot& spot : spots)
        view::Place(container, spot.child, portrait ? spot.portrait : spot.landscape);
    // Must follow the loop, because it reads where logText has just been put. The point is half
    // the text box's height plus the padding above its position: with y at -60 and a box 240 high,
    // that is 68.
    if (logText != nullptr)
        view::Place(container, "logPlate",
                    {logText->transform()->localPosition().x,
                     logText->transform()->localPosition().y +
                         0.5f * logText->rectTransform()->sizeDelta().y + kLogPlatePadding});
}

}  // namespace zephurra
