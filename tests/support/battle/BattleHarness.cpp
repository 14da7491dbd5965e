/*
 * Runs one match client around an engine that moves only when it is stepped. The constructor puts
 * the process-wide match state back to its start, and Start then mounts content, makes the
 * managers, loads the stage and enters a room, in that order. Creating and finding tanks comes
 * after that, since it goes through the room. Waiting is done by stepping frames until a condition
 * holds, so game time stands still between calls. The message counts come from a subscription that
 * lives in reports_.
 */
#include "battle/BattleHarness.h"

#include <thread>

#include "engine/content/Stage.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/GameContent.h"
#include "game/common/AssetDirectory.h"
#include "game/match/GameManager.h"
#include "game/match/MatchPlayerData.h"
#include "game/match/NetworkManager.h"
#include "game/network/NetworkObjects.h"
#include "game/progression/DataManager.h"
#include "game/storage/LocalDataManager.h"
#include "game/tank/Tank.h"
#include "game/ui/GameView.h"
#include "game/ui/ViewManager.h"
#include "platform/MemorySaveStore.h"
#include "services/rooms/client/Client.h"

namespace zephurra::test {

// The array carries no field names, so position alone gives each value its meaning: id at index 0,
// isAI at 2, perks at 8. Reordering or inserting an entry here changes what the reader of the
// array gets.
rooms::Value TankSpec::CreationData() const {
    return rooms::Value(rooms::ValueArray{rooms::Value(id), rooms::Value(name), rooms::Value(isAI),
                                          rooms::Value(team), rooms::Value(indexInTeam),
                                          rooms::Value(weaponID), rooms::Value(catID),
                                          rooms::Value(decoID), rooms::Value(perks)});
}

BattleHarness::BattleHarness(Options options) : options_(std::move(options)) {
    if (options_.assetsDir.empty())
        options_.assetsDir = AssetDirectory::Get();

    // Every process-wide value of the match code back at its start.
    NetworkManager::searchGameMode = options_.mode;
    NetworkManager::DisconnectMessage.clear();
    GameManager::friendMatch = FriendMatchPhase::NO;
    GameManager::friendMatchRoomName.clear();
    GameManager::SetGameStateForTests(GameState::WAIT);
    GameManager::playerTeamID = 0;
    GameManager::waitFrame = 0;
    GameManager::SetGameModeForTests(options_.mode);
    ViewManager::currentView = VIEW::None;
    MatchPlayerData::ClearAll();
    DataManager::ResetForTests();
    // A new in-memory store for each harness keeps saved data of an earlier one out of this run.
    // It is attached before the language is set, so that call meets the new store.
    LocalDataManager::AttachStore(std::make_shared<platform::MemorySaveStore>());
    LocalDataManager::language("en");
    engine::Screen::SetSize(options_.screenWidth, options_.screenHeight);
}

BattleHarness::~BattleHarness() {
    // The subscribed callback writes to tally_ through this, so it is removed before the
    // disconnect and before the members go. network_ is still null when Start was not called or
    // failed at mounting the assets.
    reports_.RemoveAll();
    if (network_ != nullptr)
        network_->client().Disconnect();
}

// Usable once Start has made the network manager; before that network_ is null.
rooms::Client& BattleHarness::client() {
    return network_->client();
}

// This is the live list itself, not a copy. Stepping can change it, so copy it before stepping
// inside a loop over it.
const std::vector<Tank*>& BattleHarness::Tanks() {
    return Tank::tankList;
}

// A failure returns at once and leaves what was already made in place; the destructor copes with a
// partly started harness.
bool BattleHarness::Start(std::string& error) {
    if (!GameContent::Setup(options_.assetsDir)) {
        error = "cannot mount " + options_.assetsDir.string();
        return false;
    }

    // The managers are made before the stage loads, so their object is marked to outlive the scene
    // change. Without that the raw pointers kept below would dangle after LoadStage.
    engine::GameObject* common = engine::GameObject::Create("CommonObjects");
    engine::Object::DontDestroyOnLoad(common);
    views_ = common->AddComponent<ViewManager>();
    game_ = common->AddComponent<GameManager>();
    network_ = common->AddComponent<NetworkManager>();
    // The player id has to be set before EnterRoom connects.
    network_->SetRoomCredentials(options_.playerId, "");
    network_->localMinuteSource = [] { return 0; };

    if (!LoadStage(error))
        return false;
    if (!EnterRoom(error))
        return false;
    // The battle screen with its stick and fire control, as the match flow shows it.
    views_->changeView(VIEW::GameView);
    views_->ShowLoading(false);
    if (GameView* hud = GameView::instance())
        hud->gameObject()->SetActive(true);

    // Counting starts only here, after the room is entered, so calls handled during the join are
    // not in the tally. Names are compared exactly and other calls are ignored.
    reports_.Add(client().onRemoteCall, [this](const rooms::msg::RemoteCallEvent& call) {
        if (call.method == "RPCfire")
            ++tally_.fires;
        else if (call.method == "RPCdamage")
            ++tally_.damages;
        else if (call.method == "RPCdead")
            ++tally_.deaths;
        else if (call.method == "RPCspawn")
            ++tally_.spawns;
    });

    // The master places the stage's breakables once per room; late joiners get the ones still
    // standing from the room.
    if (NetworkObjects::IsMasterClient()) {
        // Stays empty if the stage resource can't be loaded, and the spawn call then gets an empty
        // list.
        std::vector<StageBreakable> breakables;
        if (auto stage = engine::Resources::Load<engine::Stage>(options_.stage)) {
            for (const engine::StagePlacement& p : stage->breakables)
                breakables.push_back({p.templateName, p.position, p.rotation});
        }
        NetworkObjects::SpawnStageBreakables(breakables);
    }
    return true;
}

bool BattleHarness::LoadStage(std::string& error) {
    if (!engine::SceneManager::HasScene(options_.stage)) {
        error = "no stage " + options_.stage;
        return false;
    }
    std::shared_ptr<engine::AsyncOperation> load = engine::SceneManager::LoadScene(options_.stage);
    // The load moves on as frames are stepped, so it is polled with a limit of 10 frames, a third
    // of a second of game time, rather than waited on.
    for (int frame = 0; frame < 10 && !load->isDone(); ++frame)
        Step();
    // A load can also finish with an error, so being done is not enough.
    if (!load->isDone() || !load->error().empty()) {
        error = "stage " + options_.stage + " did not load: " + load->error();
        return false;
    }
    return true;
}

// Either branch sets up how to connect, and both must come before connect(). The wait then steps
// frames for up to 10 seconds of real time until the client reports being in a room.
bool BattleHarness::EnterRoom(std::string& error) {
    if (online()) {
        network_->roomsAddress = options_.roomsAddress;
        // A friend room: whoever comes first creates it, the others join it.
        GameManager::friendMatch = FriendMatchPhase::IN_ROOM;
        GameManager::friendMatchRoomName = options_.roomName;
    } else {
        network_->client().SetOfflineMode(true);
    }
    network_->connect();
    if (!RunUntil([this] { return client().InRoom(); }, 10000)) {
        error = "not in a room";
        return false;
    }
    return true;
}

// The result tells only whether the request was made. Follow it with WaitForTank before using the
// tank.
bool BattleHarness::CreateTank(const TankSpec& spec) {
    const rooms::Value data = spec.CreationData();
    if (spec.isAI)
        return NetworkObjects::InstantiateRoomObject("Tank", engine::Vector3::zero,
                                                     engine::Quaternion::identity, data);
    return NetworkObjects::Instantiate("Tank", engine::Vector3::zero, engine::Quaternion::identity,
                                       data);
}

Tank* BattleHarness::WaitForTank(int id, int timeoutMs) {
    Tank* found = nullptr;
    // The condition stores its last lookup in found, so a timeout leaves null there. A tank that
    // already exists is returned without stepping a frame.
    RunUntil([&] { return (found = Tank::FindById(id)) != nullptr; }, timeoutMs);
    return found;
}

// Seats are added in the order given. If no seat has localId, the local player's id and team keep
// their earlier values.
void BattleHarness::AddRoster(const std::vector<TankSpec>& seats, int localId) {
    for (const TankSpec& s : seats) {
        MatchPlayerData::AddPlayerData(s.id, s.name, 0, 0, s.team, s.indexInTeam, s.id == localId,
                                       s.isAI, 0, 0, 1500, 350);
        if (s.id == localId) {
            GameManager::playerID = localId;
            GameManager::playerTeamID = s.team;
        }
    }
}

void BattleHarness::SetPlaying() {
    GameManager::SetGameStateForTests(GameState::PLAYING);
}

// Each call advances the game by 1/30 s however long it takes in real time, so StepFrames(30) is
// one game second.
void BattleHarness::Step() {
    engine_.Step(kFrameSeconds);
}

void BattleHarness::StepFrames(int frames) {
    for (int i = 0; i < frames; ++i)
        Step();
}

// The condition is tested before the clock, so one that already holds succeeds even with a timeout
// of 0, and the outcome of the last step still counts. The limit is real time: offline, with no
// sleep, many more game seconds than timeoutMs suggests may pass.
bool BattleHarness::RunUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        Step();
        if (online())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace zephurra::test
