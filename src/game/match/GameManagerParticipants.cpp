// GameManager: the participants. Entering a room loads its stage (with the room's messages
// held until it stands) and creates the player's own tank; the master's closing of the seats
// splits the listed players into two teams and fills the free seats with bots; a human who
// leaves a running match is replaced by a bot; the member list, the room's mean rating and
// the lag allowance follow the room's members.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/content/Stage.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "game/bots/AI.h"
#include "game/common/LanguageHelper.h"
#include "game/match/GameManager.h"
#include "game/match/MatchPlayerData.h"
#include "game/match/NetworkManager.h"
#include "game/match/RoomValues.h"
#include "game/network/NetworkObjects.h"
#include "game/progression/DataManager.h"
#include "game/tank/Tank.h"
#include "game/ui/GameView.h"
#include "game/ui/ViewManager.h"
#include "services/rooms/client/Client.h"

namespace zephurra {
namespace {

constexpr const char* kTankTemplate = "Tank";
// Bot ids are the seat minus this: seat 4 gets -996. They are never 0, which the food keys use for
// no carrier.
constexpr int kFillerIdOffset = 1000;
// The local tank is created with this before the seats are settled; updateTeam then gives it side
// 0 or 1.
constexpr int kNoTeam = 2;
// Pings above this do not shorten the allowance.
constexpr int kAllowanceCap = 500;
// One frame at 30 frames per second, the unit of waitFrame.
constexpr float kFrameSeconds = 0.03333333f;

// The number after a prefix of an item id ("cat3" -> 3); nullopt when there is none.
std::optional<int> ItemNumber(const std::string& itemID, std::size_t prefixLength) {
    // An id that is only the prefix has no number, and one shorter than it would make substr
    // throw. The prefix itself is not compared, only skipped.
    if (itemID.size() <= prefixLength)
        return std::nullopt;
    return RoomValues::ParseInt(std::string_view(itemID).substr(prefixLength));
}

// Empty until the player has published a ping, so the member list shows nothing after "P=".
std::string PingText(const rooms::RoomPlayer& player) {
    const auto ping = RoomValues::Int(player.properties, "pn");
    return ping ? std::to_string(*ping) : std::string();
}

}  // namespace

// Ratings 1500 and 1501 average 1500.5 and give 1500, while 1501 and 1502 average 1501.5 and give
// 1502. An empty list gives 0 instead of a division by zero.
std::int32_t GameManager::MeanRating(const std::vector<float>& ratings) {
    if (ratings.empty())
        return 0;
    float sum = 0.0f;
    for (const float r : ratings)
        sum += r;
    // The default rounding mode sends halves to the even neighbour.
    return static_cast<std::int32_t>(std::nearbyint(sum / static_cast<float>(ratings.size())));
}

// 0.25 s is 7.5 frames, rounded up to 8, and the extra one makes 9. No allowance at all still
// gives 1.
int GameManager::WaitFrameFor(float seconds) {
    return static_cast<int>(std::ceil(seconds / kFrameSeconds)) + 1;
}

// The pointer leads into the room client's own player map. Use it right away and do not keep it
// across frames, as the entry can go when the player leaves.
const rooms::RoomPlayer* GameManager::FindPlayer(std::int64_t id) {
    if (!InRoom())
        return nullptr;
    const auto& players = RoomClient()->Room().players;
    const auto it = players.find(id);
    return it == players.end() ? nullptr : &it->second;
}

// --- entering and leaving

void GameManager::OnJoinedRoom() {
    rooms::Client* client = RoomClient();
    const rooms::ValueMap& room = client->Room().properties;
    // A room's mode comes with it; later changes of "C0" arrive as reports.
    if (const auto mode = RoomValues::Int(room, "C0");
        mode && *mode >= 0 && *mode <= static_cast<std::int64_t>(GameMode::BATTLE_ROYALE)) {
        // The cast is made only for numbers within the range of the modes; with a missing or
        // foreign value the previous mode stays.
        _currentGameMode = static_cast<GameMode>(*mode);
        NetworkManager::searchGameMode = _currentGameMode;
    }
    // Taken from the room so that a client joining late starts with the current scores. This and
    // the mode are set even when roomFlow is off.
    roomScore0 = static_cast<std::int32_t>(RoomValues::Int(room, "s0").value_or(0));
    roomScore1 = static_cast<std::int32_t>(RoomValues::Int(room, "s1").value_or(0));
    if (!roomFlow)
        return;

    const auto seating = room.find("li");
    engine::Log::Info(
        fmt::format("OnJoinedRoom actor={} nickName={} state={} C0={} li={}", client->LocalActor(),
                    NetworkManager::LocalNickName(), GameStateName(_currentGameState),
                    static_cast<int>(_currentGameMode),
                    seating != room.end() ? seating->second.ToString() : std::string("none")));
    // IsGameMember has already started the disconnect when it answers false, so there is nothing
    // to undo here.
    if (!IsGameMember())
        return;
    // Loading a stage destroys what is not kept across loads; the match flow must survive it.
    if (gameObject()->scene() != engine::SceneManager::GetDontDestroyOnLoadScene()) {
        engine::Log::Error(
            "OnJoinedRoom: the match flow is not kept across scene loads; "
            "no stage is loaded");
        return;
    }
    StartCoroutine(LoadStage());
}

bool GameManager::IsGameMember() {
    const rooms::ValueMap* room = RoomProperties();
    // Outside a room there is nobody to send home, so the answer is true and no disconnect is
    // started.
    if (room == nullptr)
        return true;
    const auto seating = RoomValues::IntArray(*room, "li");
    // Without a seating list the seats are still open and everyone may stay.
    if (!seating)
        return true;
    const std::int64_t me = RoomClient()->LocalActor();
    if (std::find(seating->begin(), seating->end(), me) != seating->end())
        return true;
    engine::Log::Warning(fmt::format("IsGameMember: actor {} is not seated here", me));
    // Stored before the disconnect, so that whatever reacts to it can already find the reason.
    NetworkManager::DisconnectMessage = LanguageHelper::GetText(TextType::MessageAlreadyBegun);
    NetworkManager::Disconnect(true);
    return false;
}

engine::Routine GameManager::LoadStage() {
    rooms::Client* client = RoomClient();
    // Nothing of the room may reach a half-loaded stage: its messages wait, in order.
    client->SetMessageQueueRunning(false);
    const float started = engine::Time::realtimeSinceStartup();
    // A room that names no stage gets stage 1.
    const int stageID =
        static_cast<int>(RoomValues::Int(client->Room().properties, "sg").value_or(1));
    engine::Log::Info(fmt::format("LoadStage stageID={}", stageID));
    const std::string scene = "stage" + std::to_string(stageID);
    const std::shared_ptr<engine::AsyncOperation> load = engine::SceneManager::LoadScene(scene);
    while (!load->isDone())
        co_await engine::NextFrame{};

    // Fetched again because frames have passed: the client may be gone or out of the room by now,
    // and the old pointer must not be used.
    client = RoomClient();
    if (client != nullptr && client->InRoom() && load->succeeded()) {
        // The render state keeps no ambient colour yet; stages are lit by the renderer's
        // default grey (104/255) until it does.
        engine::Log::Info(fmt::format("######## SCENE LOAD TIME ######### {}",
                                      engine::Time::realtimeSinceStartup() - started));
        // The stage's objects, the own tank and the member list are done while the messages are
        // still held, so the first message delivered finds a complete stage.
        SpawnStageBreakables(stageID);
        CreateLocalTank();
        UpdateMemberList();
    }

    // Runs after a failed load or a lost room too. Skipping it on any path would leave the
    // client's messages held for good.
    if (client != nullptr)
        client->SetMessageQueueRunning(true);
    // The lobby appears and the loading screen goes away whether or not the stage could be loaded,
    // so the player is not stuck behind it.
    ShowView(VIEW::LobbyView);
    if (ViewManager* views = ViewManager::instance())
        views->ShowLoading(false);
    UpdateCameraFov();
    ChangeBackgroundTimeout();
}

void GameManager::SpawnStageBreakables(int stageID) {
    // Once per room: the session refuses a second time and answers only the master.
    if (!NetworkObjects::IsMasterClient())
        return;
    std::vector<StageBreakable> breakables;
    // A stage that cannot be loaded as a resource leaves the list empty, and nothing is sent.
    if (auto stage = engine::Resources::Load<engine::Stage>("stage" + std::to_string(stageID))) {
        for (const engine::StagePlacement& p : stage->breakables)
            breakables.push_back({p.templateName, p.position, p.rotation});
    }
    if (!breakables.empty())
        NetworkObjects::SpawnStageBreakables(breakables);
}

void GameManager::CreateLocalTank() {
    const rooms::RoomState& room = RoomClient()->Room();
    // The digits after the three-letter prefix are the number, so "cat3" gives 3. An unreadable id
    // falls back to the first cat.
    const int catID = ItemNumber(DataManager::CurrentCatID(), 3).value_or(1);
    // Weapon items count from 1 but tanks count weapons from 0, so item 4 becomes 3 and the
    // fallback becomes 0.
    const int weaponID = ItemNumber(DataManager::CurrentGunID(), 3).value_or(1) - 1;
    const int decoID = ItemNumber(DataManager::CurrentDecoID(), 4).value_or(0);
    // The actor number serves as the tank's id, which is how the seating list and the food keys
    // find it. The index is provisional: the first player in the room gets 0, the second 1, until
    // updateTeam sets the real one.
    createTank(static_cast<int>(RoomClient()->LocalActor()), NetworkManager::LocalNickName(), false,
               kNoTeam, static_cast<int>(room.players.size()) - 1, catID, weaponID, decoID,
               DataManager::Perks().Serialize());
}

// All that describes the tank travels in the data array, read by position, so its order must stay
// in step with the reader. The tank is not returned; callers look it up later by its id.
void GameManager::createTank(int tankID, const std::string& nickName, bool isAI, int teamID,
                             int indexInTeam, int catID, int weaponID, int decoID,
                             const std::string& perks) {
    engine::Log::Info(fmt::format(
        "createTank isAI={} tankID={} nickName={} weaponID={} catID={} decoID={} perks={}", isAI,
        tankID, nickName, weaponID, catID, decoID, perks));
    // The weapon goes before the cat in the data.
    const rooms::Value data(
        rooms::ValueArray{rooms::Value(tankID), rooms::Value(nickName), rooms::Value(isAI),
                          rooms::Value(teamID), rooms::Value(indexInTeam), rooms::Value(weaponID),
                          rooms::Value(catID), rooms::Value(decoID), rooms::Value(perks)});
    // A bot belongs to the room, so it stays when its creator leaves.
    const bool sent =
        isAI ? NetworkObjects::InstantiateRoomObject(kTankTemplate, engine::Vector3::zero,
                                                     engine::Quaternion::identity, data)
             : NetworkObjects::Instantiate(kTankTemplate, engine::Vector3::zero,
                                           engine::Quaternion::identity, data);
    // A refused request is only logged and not repeated, so the tank is then simply absent.
    if (!sent)
        engine::Log::Warning(fmt::format("createTank: tank {} was not sent", tankID));
}

void GameManager::OnPlayerEntered(const rooms::RoomPlayer& player) {
    const auto rating = RoomValues::String(player.properties, "r");
    engine::Log::Info(fmt::format("OnPlayerEnteredRoom {} r={}", NetworkManager::NickName(player),
                                  rating != nullptr ? *rating : std::string()));
    UpdateMemberList();
    // One client is enough to publish the mean; the others stop after refreshing their list.
    rooms::Client* master = MasterClient();
    if (master == nullptr)
        return;
    // Players whose rating is not published yet do not count.
    std::vector<float> ratings;
    // The newcomer and the master themselves are among these players, so both count towards the
    // mean.
    for (const auto& [actor, member] : master->Room().players) {
        const std::string* text = RoomValues::String(member.properties, "r");
        if (const auto r = text != nullptr ? RoomValues::ParseFloat(*text) : std::nullopt)
            ratings.push_back(*r);
    }
    // With no rating known, the room keeps its earlier "C2" instead of getting a mean of 0.
    if (ratings.empty())
        return;
    const std::int32_t average = MeanRating(ratings);
    master->SetRoomProperties({{"C2", rooms::Value(average)}});
    engine::Log::Info(fmt::format("RATING average={}", average));
}

void GameManager::OnPlayerLeft(const rooms::RoomPlayer& player) {
    engine::Log::Info(fmt::format("OnPlayerLeftRoom {} actor={}", NetworkManager::NickName(player),
                                  player.actor));
    // Done before the state is checked, because the list and the lag allowance follow the members
    // in every state.
    UpdateMemberList();
    if (!roomFlow ||
        (_currentGameState != GameState::COUNTDOWN && _currentGameState != GameState::PLAYING))
        return;
    // The master puts a bot in the seat at once. If the leaver is the master itself, each
    // remaining client notes the seat, since none of them may act for the room yet.
    if (MasterClient() != nullptr) {
        ReplaceLeaver(LeaverOf(player));
    } else if (const rooms::Client* client = RoomClient();
               client != nullptr && player.actor == client->MasterClient()) {
        // Looks and perks are copied now, as the leaver's tank may no longer exist when a
        // successor is named.
        leftMasters_.push_back(LeaverOf(player));
    }
}

GameManager::Leaver GameManager::LeaverOf(const rooms::RoomPlayer& player) {
    Leaver leaver;
    leaver.id = static_cast<int>(player.actor);
    // Random looks serve only when the leaver's tank is not found here; the perks are then empty.
    leaver.catID = engine::Random::Range(1, 6);
    leaver.weaponID = engine::Random::Range(0, 6);
    leaver.decoID = engine::Random::Range(0, 4);
    leaver.name = NetworkManager::NickName(player);
    // The leaver's own looks and perks, while its tank is still here.
    if (const Tank* tank = Tank::FindById(leaver.id)) {
        leaver.catID = tank->catID;
        leaver.weaponID = tank->weaponID;
        leaver.decoID = tank->decoID;
        leaver.perks = tank->perks.Serialize();
    }
    return leaver;
}

void GameManager::ReplaceLeaver(const Leaver& leaver) {
    const int id = leaver.id;
    // The leaver's tank goes with it; the bot takes its id.
    const auto gone = std::find_if(Tank::tankList.begin(), Tank::tankList.end(),
                                   [id](const Tank* tank) { return tank->ID == id; });
    // The bot will carry the same id. If the old entry stayed in the list, a search by id could
    // still return the leaver's tank.
    if (gone != Tank::tankList.end()) {
        // A bot with this id means the seat was filled before, so a second call for the same
        // leaver creates no second bot.
        if ((*gone)->isAI)
            return;  // already taken over
        Tank::tankList.erase(gone);
    }
    // The record made by updateTeam holds the side and the index. A player without one was never
    // seated, so no bot is needed.
    const auto record = MatchPlayerData::FindById(id);
    if (record == nullptr)
        return;
    const std::string name = leaver.name.empty() ? record->nickName : leaver.name;
    // Taking over the id, side and index keeps the seating the same for everyone. A player called
    // "Ann" is followed by "Ann Bot".
    createTank(record->playerID, name + " Bot", true, record->teamID, record->IndexInTeam,
               leaver.catID, leaver.weaponID, leaver.decoID, leaver.perks);
}

void GameManager::OnLeftRoom() {
    // Once the client is out of the room this empties memberStr and sets waitSec to 0 and
    // waitFrame to 1.
    UpdateMemberList();
}

void GameManager::OnDisconnected() {
    // Only the lobby's list is cleared; memberStr and the lag allowance stay until the next
    // UpdateMemberList.
    ClearLobbyMembers();
}

// --- seating

void GameManager::updateTeam() {
    // Sides and indexes come from the room's list, not from the order of arrival on this client,
    // so that clients with the same tanks reach the same teams.
    const rooms::ValueMap* room = RoomProperties();
    const auto seating = room != nullptr ? RoomValues::IntArray(*room, "li") : std::nullopt;
    if (!seating || !IsGameMember())
        return;
    rooms::Client& client = *RoomClient();
    // The next free index on each side, shared by the humans here and the bots below.
    int counters[2] = {0, 0};
    std::uint64_t localRank = 0;
    std::uint64_t localLevel = 0;

    for (std::size_t i = 0; i < seating->size(); ++i) {
        const int id = static_cast<int>((*seating)[i]);
        Tank* tank = Tank::FindById(id);
        // A missing tank keeps its seat's side for the ones after it.
        if (tank == nullptr)
            continue;
        // Sides alternate along the list. Actors 5, 2 and 9 get side 0 index 0, side 1 index 0 and
        // side 0 index 1. If 2 has no tank, 9 is still on side 0.
        const int team = static_cast<int>(i % 2);
        const int index = counters[team];
        tank->setTeamID(team, index);

        std::uint64_t rank = 0;
        std::uint64_t level = 0;
        // These values stand for a player whose rating is missing or unreadable; bots are recorded
        // with the same ones.
        double rating = 1500.0;
        double deviation = 350.0;
        if (const rooms::RoomPlayer* player = FindPlayer(id)) {
            // Returns a view into the player's properties, or an empty one for a missing key,
            // which then fails to parse and leaves the default.
            const auto text = [&](const char* key) {
                const std::string* value = RoomValues::String(player->properties, key);
                return value != nullptr ? std::string_view(*value) : std::string_view();
            };
            rank = RoomValues::ParseUnsigned(text("rn")).value_or(0);
            level = RoomValues::ParseUnsigned(text("lv")).value_or(0);
            rating = RoomValues::ParseDouble(text("r")).value_or(1500.0);
            deviation = RoomValues::ParseDouble(text("d")).value_or(350.0);
        }
        const bool isLocal = tank->ID == client.LocalActor();
        MatchPlayerData::AddPlayerData(id, tank->NickName, 0, 0, team, index, isLocal, false, rank,
                                       level, rating, deviation);
        ++counters[team];
        if (isLocal) {
            playerID = static_cast<int>(client.LocalActor());
            playerTeamID = team;
            if (GameView* hud = GameView::instance())
                hud->updateTeamScore(team);
            // Kept for the bots' records below, so bots show the local player's rank and level,
            // and these may differ between clients.
            localRank = rank;
            localLevel = level;
        }
    }

    // Seeded by the room's name, so every client names the bots alike.
    AI::ShuffleName(client.Room().name);
    const bool master = client.IsMasterClient();
    // With three humans, seats 3, 4 and 5 go to bots on sides 1, 0 and 1. A list of six or more
    // leaves none.
    for (int seat = static_cast<int>(seating->size()); seat < SEATS; ++seat) {
        const std::string name = AI::GetRandomName(seat);
        const int team = seat % 2;
        const int index = counters[team];
        const int id = seat - kFillerIdOffset;
        // Only the master creates the bots' tanks, or each client would add its own set. The
        // random looks need not match across clients because they travel with the tank.
        if (master) {
            const int catID = engine::Random::Range(1, 15);
            const int weaponID = engine::Random::Range(0, 6);
            const int decoID = engine::Random::Range(0, 13);
            createTank(id, name, true, team, index, catID, weaponID, decoID, "");
        }
        // Every client records the bot, even where its tank has not arrived yet.
        MatchPlayerData::AddPlayerData(id, name, 0, 0, team, index, false, true, localRank,
                                       localLevel, 1500.0, 350.0);
        ++counters[team];
    }
}

// --- members

void GameManager::UpdateMemberList() {
    memberStr.clear();
    rooms::Client* client = RoomClient();
    const bool inRoom = client != nullptr && client->InRoom();
    const auto* players = inRoom ? &client->Room().players : nullptr;
    // With others present the search for the lowest ping starts at the cap, which stays if nobody
    // has published a lower one. Alone in the room there is nobody to wait for, so it starts at 0.
    int first = players != nullptr && players->size() >= 2 ? kAllowanceCap : 0;
    std::int64_t localPing = 0;
    if (players != nullptr) {
        for (const auto& [actor, player] : *players) {
            memberStr += fmt::format("{}: P={} ID{}\n", NetworkManager::NickName(player),
                                     PingText(player), actor);
            const auto ping = RoomValues::Int(player.properties, "pn");
            // The local ping is kept apart because it is added to the lowest of the others, not
            // compared with them. Until it is published it counts as 0.
            if (actor == client->LocalActor()) {
                localPing = ping.value_or(0);
            } else if (ping && *ping < first) {
                first = static_cast<int>(*ping);
            }
        }
    }
    // With a local ping of 40 and others at 80 and 200, the allowance is (80 + 40) / 1000 = 0.12
    // s. That is 3.6 frames, so waitFrame becomes 5.
    waitSec = static_cast<float>(first + localPing) / 1000.0f;
    waitFrame = WaitFrameFor(waitSec);
    engine::Log::Info(fmt::format("waitFrame={}", waitFrame));
    RefreshLobbyMembers();
}

}  // namespace zephurra
