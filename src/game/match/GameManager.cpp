// GameManager: the match's states, timers and scores, the master role, the app's pause, the
// back key and the debug overlay.
#include "game/match/GameManager.h"

#include <fmt/format.h>

#include <limits>
#include <map>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/VirtualInput.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "game/backend/BackendManager.h"
#include "game/common/AnalyticsManager.h"
#include "game/common/GameLayers.h"
#include "game/match/MatchPlayerData.h"
#include "game/match/NetworkManager.h"
#include "game/match/RoomValues.h"
#include "game/match/TreeBend.h"
#include "game/progression/LevelUpDialog.h"
#include "game/storage/LocalDataManager.h"
#include "game/tank/Tank.h"
#include "game/ui/FriendModeView.h"
#include "game/ui/GameView.h"
#include "game/ui/InputDialog.h"
#include "game/ui/LobbyView.h"
#include "game/ui/MessageDialog.h"
#include "game/ui/ModeView.h"
#include "game/ui/RankDialog.h"
#include "game/ui/ResultView.h"
#include "game/ui/Stats.h"
#include "game/ui/ViewManager.h"
#include "services/rooms/client/Client.h"

namespace zephurra {
namespace {

constexpr const char* kFriendRoomPrefix = "FRIEND";

bool IsFriendRoom(const rooms::RoomState& room) {
    return room.name.rfind(kFriendRoomPrefix, 0) == 0;
}

GameView* Hud() {
    return GameView::instance();
}

float Now() {
    return engine::Time::realtimeSinceStartup();
}

template <typename... Args, typename F>
void AddReport(std::vector<std::function<void()>>& unlisten, rooms::Signal<Args...>& signal,
               F&& handler) {
    // The stored remover keeps a reference to the signal, not a copy, so it may run only while the
    // room client that owns the signal is alive; OnDestroy checks that first.
    const rooms::SignalHandlerId id = signal.Add(std::forward<F>(handler));
    unlisten.push_back([&signal, id] { signal.Remove(id); });
}

}  // namespace

const char* GameStateName(GameState state) {
    switch (state) {
        case GameState::WAIT:
            return "WAIT";
        case GameState::WAIT_END:
            return "WAIT_END";
        case GameState::COUNTDOWN:
            return "COUNTDOWN";
        case GameState::PLAYING:
            return "PLAYING";
        case GameState::END:
            return "END";
        case GameState::CONTINUE:
            return "CONTINUE";
        case GameState::NONE:
            return "NONE";
    }
    return "NONE";
}

const char* GameModeName(GameMode mode) {
    switch (mode) {
        case GameMode::TEAM_MATCH:
            return "TEAM_MATCH";
        case GameMode::FOOD_BRAWL:
            return "FOOD_BRAWL";
        case GameMode::BATTLE_ROYALE:
            return "BATTLE_ROYALE";
    }
    return "TEAM_MATCH";
}

const char* FriendMatchPhaseName(FriendMatchPhase phase) {
    switch (phase) {
        case FriendMatchPhase::NO:
            return "NO";
        case FriendMatchPhase::CREATE_ROOM:
            return "CREATE_ROOM";
        case FriendMatchPhase::ENTER_ROOM:
            return "ENTER_ROOM";
        case FriendMatchPhase::IN_ROOM:
            return "IN_ROOM";
    }
    return "NO";
}

void GameManager::Init() {
    layerMask = (1 << GameLayers::Default) | (1 << GameLayers::Food) | (1 << GameLayers::MapObj) |
                (1 << GameLayers::HiddenWall);
    treeBend = GetComponent<TreeBend>();
}

void GameManager::Start() {
    Listen();
}

void GameManager::Listen() {
    // The connection manager lives on the same common objects; it may be added after us.
    NetworkManager* network = Network();
    // A filled list means the handlers are already in place, so calling Listen again adds no
    // duplicates. When no manager is found the list stays empty and a later call can still
    // succeed.
    if (network == nullptr || !unlisten_.empty())
        return;
    rooms::Client& client = network->client();
    AddReport(unlisten_, client.onRoomPropertiesChanged,
              [this](const rooms::ValueMap& changed) { OnRoomPropertiesChanged(changed); });
    AddReport(unlisten_, client.onJoinedRoom, [this](const rooms::RoomState&) { OnJoinedRoom(); });
    AddReport(unlisten_, client.onPlayerEntered,
              [this](const rooms::RoomPlayer& player) { OnPlayerEntered(player); });
    AddReport(unlisten_, client.onPlayerLeft,
              [this](const rooms::RoomPlayer& player) { OnPlayerLeft(player); });
    AddReport(unlisten_, client.onLeftRoom, [this] { OnLeftRoom(); });
    AddReport(
        unlisten_, client.onDisconnected,
        [this](rooms::DisconnectCause, rooms::ErrorCode, const std::string&) { OnDisconnected(); });
    AddReport(unlisten_, client.onMasterSwitched,
              [this](std::int64_t master) { OnMasterClientSwitched(master); });
}

void GameManager::OnDestroy() {
    // The room client goes with its manager; once that is gone there is nothing to remove.
    if (network_)
        for (const auto& remove : unlisten_)
            remove();
    unlisten_.clear();
}

NetworkManager* GameManager::Network() {
    if (!network_)
        network_ = engine::Object::FindObjectOfType<NetworkManager>(true);
    return network_.get();
}

rooms::Client* GameManager::RoomClient() {
    NetworkManager* network = Network();
    return network != nullptr ? &network->client() : nullptr;
}

// Doubles as the permission check for writing to the room: a non-null result means this client is
// master at this moment, so ask again instead of keeping the pointer over frames.
rooms::Client* GameManager::MasterClient() {
    rooms::Client* client = RoomClient();
    return client != nullptr && client->IsMasterClient() ? client : nullptr;
}

bool GameManager::InRoom() {
    rooms::Client* client = RoomClient();
    return client != nullptr && client->InRoom();
}

const rooms::ValueMap* GameManager::RoomProperties() {
    return InRoom() ? &RoomClient()->Room().properties : nullptr;
}

// --- the frame

void GameManager::Update() {
    BackKey();
    UpdateDebugOverlay();
    // While a published state is on its way the master makes no further decisions;
    // OnRoomPropertiesChanged clears the flag once the state comes back from the room, and Reset
    // clears it too.
    if (!stateChanging && MasterClient() != nullptr)
        MasterUpdate();
}

// Needs this client to be master, as Update has just checked, because the client pointer is
// dereferenced without a test. It first handles the entry into a state once, then runs the checks
// that repeat every frame.
void GameManager::MasterUpdate() {
    rooms::Client& master = *MasterClient();
    const rooms::RoomState& room = master.Room();
    if (roomFlow && _prevGameState != _currentGameState) {
        // Recorded before the work so that the block runs once per state, not once per frame.
        // Reset puts NONE here, which makes the next WAIT count as newly entered.
        _prevGameState = _currentGameState;
        if (_currentGameState == GameState::WAIT_END) {
            // Seats are closed: a friend room leaves the lobby, a public one takes nobody more.
            if (IsFriendRoom(room))
                master.SetRoomOptions(room.maxPlayers, false, room.open);
            else
                master.SetRoomOptions(room.maxPlayers, room.visible, false);
            // The player with the best ping starts the match; the new master does the step.
            if (!changeMaster(false))
                changeState(GameState::COUNTDOWN);
            // In both cases the next step is already arranged: either COUNTDOWN was set here, or
            // the handover was requested and the new master sets it in OnMasterClientSwitched.
            return;
        }
        if (_currentGameState == GameState::WAIT)
            master.SetRoomOptions(room.maxPlayers, room.visible, true);
    }

    switch (_currentGameState) {
        case GameState::WAIT: {
            const auto players = static_cast<std::int64_t>(room.players.size());
            const bool ready = players == room.maxPlayers || waitEndFlag;
            // Every member also needs a tank. With 3 players in a room for 4, OnClickStart makes
            // ready true, but WAIT_END waits until tankList holds 3 tanks; the flag stays set
            // meanwhile.
            if (roomFlow && ready && static_cast<std::int64_t>(Tank::tankList.size()) == players) {
                waitEndFlag = false;
                changeState(GameState::WAIT_END);
            }
            break;
        }
        case GameState::PLAYING:
            if (_currentGameMode == GameMode::TEAM_MATCH) {
                // The test repeats every frame after the limit, so no separate sudden-death state
                // is needed: 4:4 leaves PLAYING in place, and the first frame that sees 5:4 goes
                // to END.
                if (roomFlow && Now() >= game_start_time + TIME_LIMIT) {
                    // A tie plays on until the next kill decides it.
                    if (roomScore0 == roomScore1) {
                        if (GameView* hud = Hud())
                            hud->VisibleSuddenDeath(true);
                    } else {
                        changeState(GameState::END);
                    }
                }
            } else if (_currentGameMode == GameMode::FOOD_BRAWL) {
                GameView* hud = Hud();
                // checkFoodEnd says that a team's score is FOOD_END_COUNT or more; END then waits
                // for the HUD's timer to stop, and without a HUD it comes at once.
                if (roomFlow && checkFoodEnd && (hud == nullptr || !hud->timerFlag))
                    changeState(GameState::END);
                CheckSpawnFood();
            }
            break;
        default:
            break;
    }
}

// --- states

bool GameManager::changeState(GameState newState) {
    // Returns whether the local state moved. States are compared by number, so the steps have to
    // stay consecutive in the enum: from COUNTDOWN, PLAYING is accepted, while END and COUNTDOWN
    // itself are refused. Clients that are not master use it as well, but change only their own
    // copy.
    const auto next = static_cast<std::int32_t>(newState);
    const auto current = static_cast<std::int32_t>(_currentGameState);
    if (newState == _currentGameState)
        return false;
    // WAIT and NONE are always taken; the others only as the next step.
    const bool stepState = next >= static_cast<std::int32_t>(GameState::WAIT_END) &&
                           next <= static_cast<std::int32_t>(GameState::CONTINUE);
    if (stepState && next != current + 1)
        return false;
    if (rooms::Client* master = MasterClient()) {
        stateChanging = true;
        rooms::ValueMap changes{{StateKey, rooms::Value(next)}};
        if (newState == GameState::WAIT_END) {
            // The list of actors travels in the same write as WAIT_END, so that
            // OnRoomPropertiesChanged can see both in one report and have OnStateEntered call
            // updateTeam.
            rooms::ValueArray seating;
            for (const auto& [actor, player] : master->Room().players)
                seating.emplace_back(actor);
            changes.emplace("li", rooms::Value(std::move(seating)));
        }
        master->SetRoomProperties(changes);
    }
    // Set at once instead of on the room's answer, so a repeated request is refused as already
    // current. The entry steps do not run here; they wait for the room's report to reach
    // OnStateEntered.
    _currentGameState = newState;
    return true;
}

void GameManager::OnRoomPropertiesChanged(const rooms::ValueMap& propertiesThatChanged) {
    const rooms::ValueMap* room = RoomProperties();
    if (room == nullptr)
        return;
    // The change set only tells which keys moved; values are read from the full room properties.
    // Mode comes before scores because OnScoresChanged branches on it, and state comes last so
    // that its entry steps see both updated.
    const auto changed = [&](const char* key) { return propertiesThatChanged.count(key) != 0; };

    if (changed("C0")) {
        if (const auto mode = RoomValues::Int(*room, "C0");
            mode && *mode >= 0 && *mode <= static_cast<std::int64_t>(GameMode::BATTLE_ROYALE)) {
            _currentGameMode = static_cast<GameMode>(*mode);
            NetworkManager::searchGameMode = _currentGameMode;
        }
    }

    CheckFoodProp(propertiesThatChanged);

    if (changed("s0") || changed("s1"))
        OnScoresChanged();

    if (changed(StateKey) && roomFlow) {
        const auto state = RoomValues::Int(*room, StateKey);
        // NONE's number is the upper bound, so it has to remain the highest of the states.
        // Anything outside the range leaves the current state as it was.
        if (!state || *state < 0 || *state > static_cast<std::int64_t>(GameState::NONE)) {
            engine::Log::Warning("OnRoomPropertiesChanged: no state in \"C1\"");
            return;
        }
        _currentGameState = static_cast<GameState>(*state);
        stateChanging = false;
        // Called even when the state equals the old one, since changeState has already stored it
        // on the client that asked for it and the entry steps still have to run there.
        OnStateEntered(_currentGameState, changed("li"));
    }
}

void GameManager::OnScoresChanged() {
    const rooms::ValueMap* room = RoomProperties();
    roomScore0 = static_cast<std::int32_t>(RoomValues::Int(*room, "s0").value_or(roomScore0));
    roomScore1 = static_cast<std::int32_t>(RoomValues::Int(*room, "s1").value_or(roomScore1));
    GameView* hud = Hud();
    if (hud != nullptr)
        hud->updateScore(roomScore0, roomScore1);
    if (_currentGameMode != GameMode::FOOD_BRAWL)
        return;
    // The duration shrinks only if startTimer returns true: 10 s becomes 8 s, and 7 s becomes
    // max(6, 5) = 6 s. Falling back below the threshold clears the timer but keeps the shortened
    // duration.
    if (roomScore0 >= FOOD_END_COUNT || roomScore1 >= FOOD_END_COUNT) {
        // Each new timer is 2 s shorter than the last, down to 6 s.
        if (hud != nullptr && hud->startTimer(foodTimerDuration))
            foodTimerDuration = std::max(FOOD_TIME_MIN, foodTimerDuration - 2.0f);
        checkFoodEnd = true;
    } else {
        if (hud != nullptr)
            hud->clearTimer();
        checkFoodEnd = false;
    }
}

void GameManager::OnStateEntered(GameState state, bool seat) {
    switch (state) {
        case GameState::WAIT_END:
            ShowView(VIEW::GameView);
            if (seat)
                updateTeam();
            // Loops over a copy of the list, so the loop stays valid should a reset add tanks to
            // or remove them from tankList.
            for (Tank* tank : std::vector<Tank*>(Tank::tankList))
                tank->Reset();
            break;
        case GameState::COUNTDOWN:
            if (GameView* hud = Hud())
                hud->ShowReady(COUNTDOWN_SECONDS);
            // Each client times its own countdown and moves to PLAYING by itself. Reset cancels
            // the pending call, so a match left during the countdown does not start afterwards.
            Invoke("OnEndCountdown", COUNTDOWN_SECONDS, [this] { OnEndCountdown(); });
            break;
        case GameState::END:
            OnMatchEnd();
            break;
        default:
            break;
    }
}

void GameManager::OnEndCountdown() {
    // The master's call also publishes PLAYING; on the others it moves only the local state. The
    // start time is taken on every client, so one that later becomes master can apply the time
    // limit itself.
    changeState(GameState::PLAYING);
    game_start_time = Now();
    if (_currentGameMode == GameMode::TEAM_MATCH) {
        if (GameView* hud = Hud())
            hud->startTimer(TIME_LIMIT);
    }
    LocalDataManager::gameStarted(true);
    // Only the master logs, which avoids one event per player. A seating list that cannot be read
    // is logged as 0 players.
    if (rooms::Client* master = MasterClient()) {
        const auto seating = RoomValues::IntArray(master->Room().properties, "li");
        AnalyticsManager::Log("MatchStart",
                              std::map<std::string, std::string>{
                                  {"friendMatch", FriendMatchPhaseName(friendMatch)},
                                  {"gameMode", GameModeName(_currentGameMode)},
                                  {"players", std::to_string(seating ? seating->size() : 0)},
                              });
    }
}

void GameManager::OnMatchEnd() {
    if (GameView* hud = Hud())
        hud->VisibleMatchOver(true);
    Invoke("ShowResult", RESULT_DELAY, [this] { ShowResult(); });
    if (MasterClient() != nullptr)
        AnalyticsManager::Log("MatchEnd");
}

void GameManager::ShowResult() {
    // Comes before the disconnect, because a master can publish CONTINUE only while it still has
    // the room.
    changeState(GameState::CONTINUE);
    // A friend room ends with its result; the connection's end keeps the result showing.
    if (rooms::Client* client = RoomClient();
        client != nullptr && client->InRoom() && IsFriendRoom(client->Room()))
        NetworkManager::Disconnect(false);
    ShowView(VIEW::ResultView);
    ShowResultScreen();
}

// --- scores

void GameManager::SendScores() {
    rooms::Client* master = MasterClient();
    if (master == nullptr)
        return;
    const rooms::ValueMap& room = master->Room().properties;
    if (RoomValues::Holds(room, "s0", localScore0) && RoomValues::Holds(room, "s1", localScore1))
        return;
    // Raised without waiting for the room's report, because AddScore counts from these. At 3:2,
    // two quick kills by team 0 give 4 and then 5; without this line the second could give 4
    // again.
    roomScore0 = localScore0;
    roomScore1 = localScore1;
    master->SetRoomProperties(
        {{"s0", rooms::Value(localScore0)}, {"s1", rooms::Value(localScore1)}});
}

void GameManager::AddScore(int TeamID) {
    if (_currentGameState != GameState::PLAYING)
        return;
    // Past the time limit only the deciding kill of a sudden death counts.
    const bool overTime = Now() >= game_start_time + TIME_LIMIT;
    // In a team match 5:5 past the limit lets one kill through; at 6:5 the scores differ and later
    // kills are dropped until MasterUpdate ends the match.
    if (overTime && _currentGameMode == GameMode::TEAM_MATCH && roomScore0 != roomScore1)
        return;
    // Any team number other than 0 counts for the second score. On a client that is not master
    // only the local number moves, ready for OnMasterClientSwitched to publish in a team match
    // should this client take over.
    if (TeamID == 0)
        localScore0 = roomScore0 + 1;
    else
        localScore1 = roomScore1 + 1;
    SendScores();
}

bool GameManager::IsAlmostWin(const Tank* myTank) const {
    if (myTank == nullptr)
        return false;
    const bool leads = myTank->teamID == 0 ? roomScore1 < roomScore0 : roomScore0 < roomScore1;
    switch (_currentGameMode) {
        case GameMode::TEAM_MATCH:
            // Covers the last tenth of the match: a limit of 100 s would make this hold from 90 s
            // on.
            return Now() >= game_start_time + TIME_LIMIT * 0.9f && leads;
        case GameMode::FOOD_BRAWL:
            return checkFoodEnd && leads && myTank->foodCount > 2;
        default:
            return false;
    }
}

// --- reset and buttons

void GameManager::Reset() {
    Tank::destroyAI();
    leftMasters_.clear();

    _prevGameState = GameState::NONE;
    _currentGameState = GameState::WAIT;
    stateChanging = false;
    waitEndFlag = false;
    CancelInvoke();

    localScore0 = 0;
    localScore1 = 0;
    SendScores();

    ResetFood();

    MatchPlayerData::ClearAll();
}

void GameManager::OnClickStart() {
    waitEndFlag = true;
}

void GameManager::OnClickContinue() {
    Reset();
    NetworkManager* network = Network();
    if (network == nullptr)
        return;
    // Leaving returns to the master server, which matches again.
    if (network->client().IsConnected())
        NetworkManager::LaeveRoom();
    else
        network->connect();
}

void GameManager::OnClickExit() {
    NetworkManager::Disconnect(true);
}

// --- the master role

bool GameManager::changeMaster(bool excludeCurrentMaster) {
    // Picks the player with the lowest published ping and returns true only if the handover
    // request was accepted by the client. With 80 here and 45 for another player, the other is
    // asked; if this client's is the lowest, or nobody has published one, the result is false and
    // the caller carries on itself.
    rooms::Client* client = RoomClient();
    if (client == nullptr || !client->InRoom())
        return false;
    const rooms::RoomState& room = client->Room();
    std::int64_t candidate = client->LocalActor();
    std::int64_t bestPing = std::numeric_limits<std::int32_t>::max();
    for (const auto& [actor, player] : room.players) {
        if (excludeCurrentMaster && actor == room.master)
            continue;
        const auto ping = RoomValues::Int(player.properties, "pn");
        // Ties keep the earlier player.
        if (ping && *ping < bestPing) {
            candidate = actor;
            bestPing = *ping;
        }
    }
    if (candidate == client->LocalActor())
        return false;
    engine::Log::Info(fmt::format("changeMaster to {} ping={}", candidate, bestPing));
    return client->SetMasterClient(candidate);
}

void GameManager::OnMasterClientSwitched(std::int64_t newMaster) {
    rooms::Client* client = RoomClient();
    if (client == nullptr)
        return;
    engine::Log::Info(fmt::format("OnMasterClientSwitched {}", newMaster));
    // Seats of a master that left: the new master gives them to bots.
    std::vector<Leaver> leftMasters = std::move(leftMasters_);
    // Emptied on every client, not just on the new master, so a later switch does not hand the
    // same seats out again.
    leftMasters_.clear();
    if (roomFlow && newMaster == client->LocalActor() && client->InRoom() &&
        (_currentGameState == GameState::COUNTDOWN || _currentGameState == GameState::PLAYING)) {
        for (const Leaver& leaver : leftMasters)
            ReplaceLeaver(leaver);
    }
    // The changeState call below accepts COUNTDOWN only from WAIT_END, the state in which
    // MasterUpdate hands over; in PLAYING or END the step rule refuses it, so a switch during the
    // match does not restart it.
    if (roomFlow && newMaster == client->LocalActor() && client->InRoom()) {
        // Continues a start that the old master handed over.
        changeState(GameState::COUNTDOWN);
        const rooms::ValueMap& room = client->Room().properties;
        // Compares what the room holds with what this client believes. A difference, such as a
        // last kill that the old master did not get to publish, leads to a new write from this
        // client.
        const bool same =
            RoomValues::Holds(room, StateKey, static_cast<std::int64_t>(_currentGameState)) &&
            RoomValues::Holds(room, "s0", localScore0) &&
            RoomValues::Holds(room, "s1", localScore1);
        if (!same) {
            stateChanging = true;
            rooms::ValueMap changes{
                {StateKey, rooms::Value(static_cast<std::int32_t>(_currentGameState))}};
            if (_currentGameMode == GameMode::TEAM_MATCH) {
                changes.emplace("s0", rooms::Value(localScore0));
                changes.emplace("s1", rooms::Value(localScore1));
                roomScore0 = localScore0;
                roomScore1 = localScore1;
            }
            client->SetRoomProperties(changes);
        }
    }
    // Outside the conditions above because it concerns both sides of a switch: the new master
    // takes the master's timeout and the old one returns to the ordinary one.
    ChangeBackgroundTimeout();
}

void GameManager::ChangeBackgroundTimeout() {
    if (rooms::Client* client = RoomClient())
        client->SetBackgroundTimeoutSeconds(client->IsMasterClient() ? MASTER_BACKGROUND_TIMEOUT
                                                                     : BACKGROUND_TIMEOUT);
}

void GameManager::OnApplicationPause(bool paused) {
    // The pausing master excludes itself even if its ping is the best. The result is ignored:
    // alone in the room, or with no other ping known, this client simply stays master.
    if (paused) {
        // The match goes on under another player.
        if (MasterClient() != nullptr && _currentGameState == GameState::PLAYING)
            changeMaster(true);
        return;
    }
    BackendManager::ExtendSession();
}

// --- back key and overlay

void GameManager::BackKey() {
    if (!engine::VirtualInput::GetButtonDown(BACK_BUTTON))
        return;
    if (HideOpenWindow())
        return;
    // On the home screen the back key quits; during a match it does nothing.
    if (engine::SceneManager::GetActiveScene().name() == HOME_SCENE) {
        if (engine::Engine* engine = engine::Engine::Current())
            engine->Quit();
    }
}

std::string GameManager::DebugText() {
    rooms::Client* client = RoomClient();
    const bool master = client != nullptr && client->IsMasterClient();
    const int ping = network_ ? network_->ping() : 0;
    return fmt::format("{}\nMEMBER\n{}\nWAIT_SEC={}\nMASTER={}\nPING={}",
                       GameStateName(_currentGameState), memberStr, waitSec,
                       master ? "True" : "False", ping);
}

void GameManager::UpdateDebugOverlay() {
    if (!Stats::DEBUG) {
        if (engine::Text* text = debugText_.get())
            text->gameObject()->SetActive(false);
        return;
    }
    // Built on the first frame with the flag on, and again if the text has been destroyed
    // meanwhile; switching the flag off only hides it.
    if (!debugText_) {
        engine::GameObject* canvas = engine::UiFactory::CreateCanvas("GameManagerDebug", 100);
        canvas->transform()->SetParent(transform(), false);
        engine::Text* text = engine::UiFactory::CreateText("txt", canvas->transform(), "", 14,
                                                           {DEBUG_AREA.width, DEBUG_AREA.height});
        // Anchored and pivoted at the top left corner with y negated, so DEBUG_AREA is measured
        // downwards from there: a y of 10 becomes -10.
        engine::UiFactory::Place(*text->rectTransform(), {0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f},
                                 {DEBUG_AREA.x, -DEBUG_AREA.y},
                                 {DEBUG_AREA.width, DEBUG_AREA.height});
        text->color = engine::Color::yellow;
        // Keeps the overlay from catching presses meant for the controls beneath it.
        text->raycastTarget = false;
        debugText_ = text;
    }
    engine::Text* text = debugText_.get();
    text->gameObject()->SetActive(true);
    text->text = DebugText();
}

// --- screens of other parts

void GameManager::ShowView(VIEW view) {
    // Without a view manager the switch is dropped, and the match's states and scores carry on.
    if (ViewManager* views = ViewManager::instance())
        views->changeView(view);
}

void GameManager::ShowResultScreen() {
    engine::Log::Info(
        fmt::format("ShowResult s0={} s1={} team={}", roomScore0, roomScore1, playerTeamID));
    if (ResultView* result = ResultView::instance())
        result->ShowResult(roomScore0, roomScore1, playerTeamID);
}

void GameManager::RefreshLobbyMembers() {
    if (LobbyView* lobby = LobbyView::existing())
        lobby->UpdateMemberList();
}

void GameManager::ClearLobbyMembers() {
    if (LobbyView* lobby = LobbyView::existing())
        lobby->ClearPlayerList();
}

bool GameManager::HideOpenWindow() {
    // In this order, stopping at the first that closes. The login bonus is shown in the
    // message dialog; the shop, customise, ranking and settings views join in their places
    // when they exist.
    return MessageDialog::hide() || InputDialog::hide() || LevelUpDialog::hide() ||
           RankDialog::hide() || ModeView::hide() || FriendModeView::hide() || ResultView::hide();
}

void GameManager::UpdateCameraFov() {
    if (ViewManager* views = ViewManager::instance())
        views->UpdateFov();
}

}  // namespace zephurra
