/*
 * Follows a match from joining the room to the result screen, fills its record and reports what
 * changes on the way. Joining opens a fresh record; from then on the frame update, the draw hook
 * and the room's property reports all lead to Sample, which compares the game with what was last
 * seen. Once the result state is in the record, sampling stops and the record stands still. Finish
 * then adds the player's standing and asks the backend repeatedly whether the match was counted,
 * before it hands the record on.
 */
#include "MatchRecorder.h"

#include <fmt/format.h>

#include "MenuFinger.h"
#include "Progress.h"
#include "engine/core/Time.h"
#include "game/backend/BackendManager.h"
#include "game/match/GameManager.h"
#include "game/match/MatchPlayerData.h"
#include "game/match/NetworkManager.h"
#include "game/progression/DataManager.h"
#include "game/tank/Tank.h"

namespace zephurra::app {
namespace {

constexpr int kContinue = static_cast<int>(GameState::CONTINUE);
// The statistics write and the experience request travel side by side; the read-back waits
// for the write this long at most.
constexpr int kStatisticReads = 10;
// Ten reads have nine pauses between them, so the waiting adds up to 4.5 seconds at most, plus the
// time of the requests.
constexpr float kStatisticRetrySeconds = 0.5f;

const char* StateName(GameState state) {
    switch (state) {
        case GameState::WAIT:
            return "WAIT (lobby)";
        case GameState::WAIT_END:
            return "WAIT_END (seated)";
        case GameState::COUNTDOWN:
            return "COUNTDOWN";
        case GameState::PLAYING:
            return "PLAYING";
        case GameState::END:
            return "END";
        case GameState::CONTINUE:
            return "CONTINUE (result)";
        case GameState::NONE:
            break;
    }
    return "NONE";
}

// Null as long as there is no network manager, so callers test the result. They fetch it anew each
// time and keep no pointer.
rooms::Client* RoomClient() {
    NetworkManager* network = NetworkManager::instance();
    return network != nullptr ? &network->client() : nullptr;
}

// Nothing means the statistics of the sign-in are not there, so no later count can be compared
// with them.
std::optional<int> PlayAtSignIn() {
    if (!DataManager::PlayerStatistics)
        return std::nullopt;
    for (const backend::StatisticValue& s : *DataManager::PlayerStatistics) {
        if (s.name == "play")
            return s.value;
    }
    // Statistics without a "play" entry count as zero matches, so a first match that reads back 1
    // is recognised as written.
    return 0;
}

std::string NameOf(int id, const std::vector<RosterEntry>& roster) {
    for (const RosterEntry& r : roster) {
        if (r.id == id)
            return r.name.empty() ? "No name" : r.name;
    }
    return std::to_string(id);
}

}  // namespace

// The empty test has to come first, since back() on an empty vector is undefined.
bool MatchRecorder::reachedResult() const {
    return !record_.states.empty() && record_.states.back() == kContinue;
}

void MatchRecorder::Awake() {
    // A second look in the draw phase, besides the one in Update, catches changes made in between.
    // The hook captures this, so OnDestroy has to remove it.
    hook_ = engine::Engine::Current()->AddFrameHook(engine::FramePhase::Draw, [this] { Sample(); });
}

void MatchRecorder::Update() {
    // Made before the common objects, this runs before the room client delivers the frame's
    // reports: a state entered by a delayed call is seen here even when a disconnect report
    // resets the match later in the same frame.
    if (!subscribed_)
        Subscribe();
    Sample();
}

void MatchRecorder::Subscribe() {
    rooms::Client* client = RoomClient();
    if (client == nullptr)
        return;
    // Set once a client was found; until then Update tries again each frame. Setting it earlier
    // would leave the recorder without any reports.
    subscribed_ = true;
    // From the first frame on, after the match flow's own handlers (added as it started): the
    // state read in a report is the one the report has just set.
    reports_.Add(client->onJoinedRoom, [this](const rooms::RoomState&) { Begin(); });
    reports_.Add(client->onRoomPropertiesChanged, [this](const rooms::ValueMap&) { Sample(); });
    reports_.Add(client->onDisconnected,
                 [this](rooms::DisconnectCause, rooms::ErrorCode, const std::string& why) {
                     // The match flow has reset by now; the state is the one last seen.
                     const GameState last = open_ && !record_.states.empty()
                                                ? static_cast<GameState>(record_.states.back())
                                                : GameManager::currenGameState();
                     progress_.Say(fmt::format("disconnected from the room service during {}{}",
                                               StateName(last), why.empty() ? "" : ": " + why));
                 });
}

void MatchRecorder::OnDestroy() {
    reports_.RemoveAll();
    // The engine may already be gone when this component is destroyed, and its hooks with it.
    if (engine::Engine* engine = engine::Engine::Current())
        engine->RemoveFrameHook(hook_);
}

void MatchRecorder::Begin() {
    rooms::Client* client = RoomClient();
    if (client == nullptr)
        return;
    open_ = true;
    // Nothing of the previous match may remain, but playCount_ is left alone: it is the baseline
    // for the next statistics check.
    record_ = MatchRecord{};
    record_.player = client->LocalActor();
    record_.name = DataManager::DisplayName.value_or("");
    const rooms::ValueMap& room = client->Room().properties;
    // A room without an integer "sg" property leaves the stage at 0.
    if (auto it = room.find("sg"); it != room.end() && it->second.AsInt() != nullptr)
        record_.stage = static_cast<int>(*it->second.AsInt());
    // This first entry is what lets Sample call states.back() without a test whenever open_ is
    // true.
    record_.states.push_back(static_cast<int>(GameManager::currenGameState()));
    tanksSeen_.clear();
    suddenDeathShown_ = false;
    foodEnd_ = false;
    // Taken here so that Sample does not announce a master who was one from the start.
    wasMaster_ = client->IsMasterClient();
    progress_.Say(fmt::format("in room {} as actor {}, {} player(s), stage {}{}",
                              client->Room().name, record_.player, client->Room().players.size(),
                              record_.stage, wasMaster_ ? ", master" : ""));
}

void MatchRecorder::Sample() {
    if (!open_ || reachedResult())
        return;
    rooms::Client* client = RoomClient();
    if (client != nullptr && client->InRoom()) {
        const bool master = client->IsMasterClient();
        if (master && !wasMaster_)
            progress_.Say("this client is the master now");
        wasMaster_ = master;
    }

    // The copy must be made before SampleRoster rewrites the roster, as the kills and scores are
    // told from the difference.
    const MatchRecord before = record_;
    SampleRoster();
    TellKills(before);
    TellTanks();
    if (GameManager* game = GameManager::instance()) {
        record_.score0 = game->roomScore0;
        record_.score1 = game->roomScore1;
    }
    if (record_.score0 != before.score0 || record_.score1 != before.score1)
        progress_.Say(fmt::format("score {}:{}", record_.score0, record_.score1));
    record_.foodBrawl = GameManager::currentGameMode() == GameMode::FOOD_BRAWL;
    record_.playerTeam = GameManager::playerTeamID;

    if (GameManager* game = GameManager::instance();
        game != nullptr && game->checkFoodEnd != foodEnd_) {
        foodEnd_ = game->checkFoodEnd;
        progress_.Say(foodEnd_ ? "food end timer started" : "food end timer cleared");
    }
    if (!suddenDeathShown_ && MenuFinger::FindShown("GameView", "container/suddenDeath")) {
        suddenDeathShown_ = true;
        progress_.Say("sudden death");
    }

    // The state is read last. The pass that records the result has thus already stored the roster
    // and scores, and the next call returns at the top.
    const GameState state = GameManager::currenGameState();
    // Compared with the latest entry alone, so a state entered again after another one is listed a
    // second time.
    if (record_.states.back() != static_cast<int>(state)) {
        record_.states.push_back(static_cast<int>(state));
        const bool master = client != nullptr && client->IsMasterClient();
        progress_.Say(fmt::format("state {}{}", StateName(state), master ? ", master" : ""));
    }
}

void MatchRecorder::SampleRoster() {
    const auto& list = MatchPlayerData::matchPlayersList;
    // An empty list keeps the roster last seen, so match data that is cleared does not wipe the
    // record.
    if (list.empty())
        return;
    record_.roster.clear();
    for (const auto& r : list) {
        // The values are assigned by position and must keep the field order of RosterEntry; two
        // swapped counters would still compile.
        record_.roster.push_back(
            {r->playerID, r->nickName, r->teamID, r->isAI, r->kill, r->death, r->assist, r->food});
        if (r->isPlayer)
            record_.name = r->nickName;
    }
}

void MatchRecorder::TellKills(const MatchRecord& before) {
    // Rows are compared by index, which makes sense just between rosters of equal size. The first
    // filling, from none to six seats say, is therefore skipped.
    if (before.roster.size() != record_.roster.size())
        return;
    std::vector<int> killers;
    std::vector<int> victims;
    for (std::size_t i = 0; i < record_.roster.size(); ++i) {
        if (record_.roster[i].kills > before.roster[i].kills)
            killers.push_back(record_.roster[i].id);
        if (record_.roster[i].deaths > before.roster[i].deaths)
            victims.push_back(record_.roster[i].id);
    }
    // One new kill and one new death in the same pass belong together: "A destroyed B". With two
    // of each the pairs cannot be told apart, so the victims are named alone, as is one whose
    // death raised nobody's kills.
    if (killers.size() == 1 && victims.size() == 1) {
        progress_.Say(fmt::format("{} destroyed {}", NameOf(killers[0], record_.roster),
                                  NameOf(victims[0], record_.roster)));
        return;
    }
    for (int id : victims)
        progress_.Say(fmt::format("{} was destroyed", NameOf(id, record_.roster)));
}

void MatchRecorder::TellTanks() {
    // The set holds id and name together. After "3 Ann", a tank "3 Bot" is new and gets looked at,
    // while "3 Ann" is passed over in later frames.
    for (const Tank* tank : Tank::tankList) {
        // A leaver's bot comes under the leaver's id, with a name of its own.
        if (!tanksSeen_.insert(std::to_string(tank->ID) + " " + tank->NickName).second)
            continue;
        // A bot under a human's id takes the seat of a player who left.
        const auto seat = MatchPlayerData::FindById(tank->ID);
        if (tank->isAI && seat != nullptr && !seat->isAI)
            progress_.Say(fmt::format("seat of {} taken by \"{}\"", tank->ID, tank->NickName));
    }
}

// Without a room joined so far, the player number is 0 and the name falls back to the one from the
// sign-in.
SentHomeRecord MatchRecorder::SentHome(const std::string& message) const {
    SentHomeRecord home;
    home.player = record_.player;
    home.name = record_.name.empty() ? DataManager::DisplayName.value_or("") : record_.name;
    home.message = message;
    return home;
}

void MatchRecorder::Finish(std::function<void(MatchRecord)> done) {
    record_.rating = DataManager::glickoPlayer.Rating;
    record_.level = DataManager::lv;
    record_.rank = DataManager::rank();
    // The sign-in value serves just until a count is known; after that the last answer of the
    // backend is the baseline. Signed in with 7, the first match must read 8 and the second 9.
    if (!playCount_)
        playCount_ = PlayAtSignIn();
    // Kept in a member because the answer arrives later, possibly after several reads; done is not
    // called from within Finish itself.
    finished_ = std::move(done);
    ReadStatistics(0);
}

void MatchRecorder::ReadStatistics(int attempt) {
    BackendManager::client().GetLeaderboardAroundPlayer(
        "play", 1, [this, attempt](backend::ClientResult<backend::LeaderboardResult> answer) {
            // Stays empty when the request failed or the board has no entry, which is treated like
            // a count that has not risen yet.
            std::optional<int> now;
            if (answer.ok() && !answer->leaderboard.empty())
                now = answer->leaderboard.front().statValue;
            const bool counted = now && playCount_ && *now == *playCount_ + 1;
            // Attempts run from 0 to 9. At 9 the test 10 < 10 fails, and the record goes out with
            // statisticsWritten false.
            if (!counted && attempt + 1 < kStatisticReads) {
                Invoke("ReadStatistics", kStatisticRetrySeconds,
                       [this, attempt] { ReadStatistics(attempt + 1); });
                return;
            }
            record_.statisticsWritten = counted;
            // A failed last read leaves the old baseline; an answer replaces it even if it was not
            // the expected one.
            if (now)
                playCount_ = now;
            open_ = false;
            // Moved into a local first, so the callback can call Finish again and store a new one
            // without destroying the function that is running.
            if (auto done = std::move(finished_))
                done(record_);
        });
}

}  // namespace zephurra::app
