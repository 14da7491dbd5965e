/*
 * Plays a series of offline matches between an autopilot and the game's bots and returns the
 * figures as JSON: results, kills, food carried, match length and how long the bots think per
 * frame. Each match resets the process-wide game state, builds its own engine, joins a room,
 * starts the match and steps fixed frames until it ends or its time limit runs out. Two timed
 * components add to one shared counter, which the match loop zeroes before every step and stores
 * after it. The first match that fails ends the run, and an error is returned in place of the
 * figures.
 */
#include "BotsBench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bt/BehaviorTree.h"
#include "engine/content/ComponentTypes.h"
#include "engine/content/ContentFields.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/GameContent.h"
#include "game/bots/AI.h"
#include "game/common/AnalyticsManager.h"
#include "game/common/AssetDirectory.h"
#include "game/common/SoundManager.h"
#include "game/match/GameManager.h"
#include "game/match/MatchPlayerData.h"
#include "game/match/NetworkManager.h"
#include "game/network/NetworkObjects.h"
#include "game/progression/DataManager.h"
#include "game/storage/LocalDataManager.h"
#include "game/tank/Autopilot.h"
#include "game/tank/Tank.h"
#include "game/ui/Stats.h"
#include "game/ui/ViewManager.h"
#include "platform/MemorySaveStore.h"
#include "services/rooms/client/Client.h"

namespace zephurra::bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 30.0f;

// The bots' thinking in the frame being stepped, in microseconds.
double thinkMicros = 0;

// The steady clock never runs backwards, so a change to the system time during a run cannot
// produce a negative or inflated sample.
double MicrosSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The bots' tree component, timed.
class TimedBehaviorTree : public engine::bt::BehaviorTree {
  public:
    void Update() override {
        const Clock::time_point start = Clock::now();
        BehaviorTree::Update();
        thinkMicros += MicrosSince(start);
    }
};

// Registers a factory under the name "BehaviorTree" that builds the timed subclass, so the trees
// are measured without changing the content that asks for them. An entry whose fields don't read
// correctly, or whose tree name is empty, yields nullptr and no component.
void TimeTheTrees() {
    engine::ComponentTypes::Register(
        "BehaviorTree",
        [](engine::GameObject& object, const nlohmann::json& entry) -> engine::Component* {
            const engine::ContentFields fields(entry);
            std::string tree = fields.GetString("tree");
            if (!fields.ok() || tree.empty())
                return nullptr;
            auto* behavior = object.AddComponent<TimedBehaviorTree>();
            behavior->treeName = std::move(tree);
            return behavior;
        });
}

// Runs every bot's driver at its place in the frame, timed: the drivers themselves are
// switched off so the engine does not run them a second time.
class TimedDrivers : public engine::Component {
  public:
    void Update() override {
        for (Tank* tank : Tank::tankList) {
            AI* driver = tank->isAI ? tank->GetComponent<AI>() : nullptr;
            if (driver == nullptr)
                continue;
            // Checked on every pass, so a tank that joins later, or a driver that is switched on
            // again, is also caught. The direct Update call below does not depend on this flag.
            if (driver->enabled())
                driver->SetEnabled(false);
            const Clock::time_point start = Clock::now();
            driver->Update();
            thinkMicros += MicrosSince(start);
        }
    }
};

// The match flow's protected state, back at its start.
struct Flow : GameManager {
    // The fields are protected statics of GameManager, so a derived struct can write them without
    // an instance; no Flow object is ever created.
    static void Restart(GameMode mode) {
        _currentGameState = GameState::WAIT;
        _prevGameState = GameState::NONE;
        _currentGameMode = mode;
    }
};

// Statics outlive an engine, so without this a second match in the same process would start from
// the end state of the first. The save store is a new in-memory one each time, so nothing saved in
// one match is there for the next.
void ResetProcessState(GameMode mode) {
    NetworkManager::rankRange = 50;
    NetworkManager::searchGameMode = mode;
    NetworkManager::DisconnectMessage.clear();
    GameManager::roomFlow = true;
    GameManager::friendMatch = FriendMatchPhase::NO;
    GameManager::friendMatchRoomName.clear();
    GameManager::playerID = 0;
    GameManager::playerTeamID = 0;
    GameManager::waitSec = 0;
    GameManager::waitFrame = 0;
    Flow::Restart(mode);
    ViewManager::currentView = VIEW::None;
    Stats::DEBUG = false;
    MatchPlayerData::ClearAll();
    DataManager::ResetForTests();
    LocalDataManager::AttachStore(std::make_shared<platform::MemorySaveStore>());
    LocalDataManager::language("en");
    AnalyticsManager::ResetForTests();
    SoundManager::ResetForTests();
}

struct MatchOutcome {
    // While this is false, error says which step failed and the fields below keep their defaults.
    bool ok = false;
    std::string error;
    // From the autopilot's side: 1 won, 0 draw, -1 lost.
    int result = 0;
    int kills[2] = {0, 0};
    int pickUps = 0;
    double seconds = 0;
    std::vector<double> think;
};

// The condition is tested before each step and once more at the end, so a condition that already
// holds costs no frame and one met by the very last step still counts.
bool StepUntil(engine::Engine& engine, const std::function<bool()>& done, int frames) {
    for (int i = 0; i < frames && !done(); ++i)
        engine.Step(kFrame);
    return done();
}

MatchOutcome PlayOne(GameMode mode, int stage, std::uint32_t seed, double maxSeconds) {
    MatchOutcome outcome;
    ResetProcessState(mode);
    NetworkManager::DEBUG_STAGE_ID = stage;
    engine::Engine engine;
    // Seeded before the content, the room and the tanks are set up, so that their draws follow
    // from the match's seed; the autopilot is given the same seed further down.
    engine::Random::InitState(seed);
    if (!GameContent::Setup(AssetDirectory::Get())) {
        outcome.error = "cannot mount the assets";
        return outcome;
    }
    TimeTheTrees();

    engine::GameObject* common = engine::GameObject::Create("CommonObjects");
    engine::Object::DontDestroyOnLoad(common);
    common->AddComponent<ViewManager>();
    GameManager* game = common->AddComponent<GameManager>();
    NetworkManager* network = common->AddComponent<NetworkManager>();
    network->SetRoomCredentials("pilot", "");
    network->pingSource = [] { return 0; };
    common->AddComponent<TimedDrivers>();

    rooms::Client& client = network->client();
    client.SetOfflineMode(true);
    network->connect();
    // Looks the tank up anew on each call, because it may not exist until some frames after
    // connecting. The wait below allows 600 frames, which is 20 simulated seconds.
    const auto own = [&client] { return Tank::FindById(static_cast<int>(client.LocalActor())); };
    if (!StepUntil(
            engine, [&] { return client.InRoom() && own() != nullptr; }, 600)) {
        outcome.error = "no room or no own tank";
        return outcome;
    }
    engine::GameObject::Create("Autopilot")->AddComponent<Autopilot>(seed);
    game->OnClickStart();
    if (!StepUntil(
            engine, [] { return GameManager::currenGameState() == GameState::PLAYING; }, 900)) {
        outcome.error = "the match never started";
        return outcome;
    }

    std::vector<int> carried;
    // The cast truncates, and kFrame as a float is slightly above 1/30, so a limit of 10 seconds
    // gives 299 steps, not 300.
    const int maxFrames = static_cast<int>(maxSeconds / kFrame);
    for (int frame = 0; frame < maxFrames; ++frame) {
        thinkMicros = 0;
        engine.Step(kFrame);
        outcome.think.push_back(thinkMicros);
        carried.resize(Tank::tankList.size(), 0);
        for (std::size_t i = 0; i < Tank::tankList.size(); ++i) {
            const int now = Tank::tankList[i]->foodCount;
            // Only rises count, so food that is dropped or delivered does not cancel earlier
            // pick-ups: a count going 0, 2, 1, 3 adds 2 + 0 + 2 = 4. Entries new to the list start
            // from 0.
            outcome.pickUps += std::max(0, now - carried[i]);
            carried[i] = now;
        }
        if (GameManager::currenGameState() != GameState::PLAYING)
            break;
    }
    outcome.seconds = engine::Time::realtimeSinceStartup() - game->game_start_time;
    const int mine = GameManager::playerTeamID;
    const int ours = mine == 0 ? game->roomScore0 : game->roomScore1;
    const int theirs = mine == 0 ? game->roomScore1 : game->roomScore0;
    // A match still in play when the frames run out is a draw whatever the score. Otherwise the
    // scores decide, seen from the player's team: as team 1 with scores 3 and 5, ours is 5 and the
    // result is 1.
    outcome.result = GameManager::currenGameState() == GameState::PLAYING ? 0
                     : ours > theirs                                      ? 1
                     : ours < theirs                                      ? -1
                                                                          : 0;
    for (const auto& record : MatchPlayerData::matchPlayersList)
        outcome.kills[record->teamID == 1 ? 1 : 0] += record->kill;
    outcome.ok = true;
    return outcome;
}

// Takes the values by copy, so sorting leaves the caller's order alone. The rank is rounded down
// without interpolation: for four values p50 gives index 1.5, hence the second smallest. p must
// lie between 0 and 100.
double Percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p / 100.0 * static_cast<double>(values.size() - 1));
    return values[index];
}

}  // namespace

nlohmann::ordered_json BotsBench::Run(const BotsBenchOptions& options) {
    const GameMode mode = options.mode == "food" ? GameMode::FOOD_BRAWL : GameMode::TEAM_MATCH;
    // The match code logs every tank and every state; the figures are what this prints.
    const engine::Log::Sink previous =
        engine::Log::SetSink([](engine::LogLevel level, std::string_view line) {
            if (level == engine::LogLevel::Error)
                std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
        });
    int wins = 0, draws = 0, losses = 0, kills = 0, bothSidesKilled = 0, foodCarried = 0;
    std::vector<double> think, seconds;
    for (int m = 0; m < options.matches; ++m) {
        // Stages cycle 1, 2, 3 and each match gets its own seed: with a base seed of 10, the
        // fourth match plays stage 1 with seed 13.
        const MatchOutcome o = PlayOne(
            mode, 1 + m % 3, options.seed + static_cast<std::uint32_t>(m), options.maxSeconds);
        if (!o.ok) {
            // The sink is process-wide, so it has to be put back on this early return as well as
            // after the loop.
            engine::Log::SetSink(previous);
            return {{"error", "match " + std::to_string(m) + ": " + o.error}};
        }
        wins += o.result > 0;
        draws += o.result == 0;
        losses += o.result < 0;
        kills += o.kills[0] + o.kills[1];
        bothSidesKilled += o.kills[0] > 0 && o.kills[1] > 0;
        foodCarried += o.pickUps > 0;
        // Samples of all matches are pooled, so longer matches weigh more in the percentiles. One
        // sample is the sum over all bots in a frame, not the cost of a single bot.
        think.insert(think.end(), o.think.begin(), o.think.end());
        seconds.push_back(o.seconds);
    }
    engine::Log::SetSink(previous);
    nlohmann::ordered_json figures;
    figures["matches"] = options.matches;
    figures["mode"] = options.mode;
    figures["autopilotWins"] = wins;
    figures["draws"] = draws;
    figures["losses"] = losses;
    figures["killsPerMatch"] = static_cast<double>(kills) / options.matches;
    figures["botThinkMicros"] = {{"p50", Percentile(think, 50)}, {"p99", Percentile(think, 99)}};
    figures["matchSeconds"] = {{"p50", Percentile(seconds, 50)}};
    figures["matchesWithKillsOnBothSides"] = bothSidesKilled;
    figures["matchesWithFoodCarried"] = foodCarried;
    return figures;
}

}  // namespace zephurra::bench
