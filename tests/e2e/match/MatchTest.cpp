// Whole matches over the real servers: a zephurra-backend and a zephurra-rooms process, and
// headless zephurra processes that an autopilot plays (--autoplay), each printing one JSON line
// per match. Every client of a room runs its clock at the same scale, so a two-minute team match
// takes a quarter of a minute.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "backend/BackendProcess.h"
#include "rooms/RoomServerProcess.h"

namespace zephurra::test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

constexpr const char* kTimeScale = "8";
// Real seconds a whole match may take at that scale: lobby, countdown, two game minutes (or
// the food brawl), the result.
constexpr auto kMatchTimeout = 150s;
const std::vector<int> kWholeMatch = {0, 1, 2, 3, 4, 5};

class WholeMatchTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        backend_ = new backend::testing::BackendProcess();
        // The faster clocks send that much more per real second.
        rooms_ = new rooms::test::RoomServerProcess(
            {"--token-secret", "test-room-secret", "--max-messages-per-second", "20000"});
    }
    static void TearDownTestSuite() {
        delete rooms_;
        delete backend_;
        rooms_ = nullptr;
        backend_ = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(backend_->Running());
        ASSERT_TRUE(rooms_->Started());
        std::random_device device;
        dir_ = std::filesystem::temp_directory_path() /
               ("zephurra-match-" + std::to_string(device()) + std::to_string(device()));
        std::filesystem::create_directories(dir_);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        prefix_ = std::string(info->name()).substr(0, 6);
    }

    void TearDown() override {
        if (HasFailure()) {
            for (std::size_t i = 0; i < players_.size(); ++i)
                ADD_FAILURE() << "player " << i << ":\n" << players_[i]->Transcript();
        }
        players_.clear();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // Names are unique on the backend; every test gives its own.
    std::string NameOf(int k) const { return prefix_ + "P" + std::to_string(k); }
    std::filesystem::path DataDir(int k) const { return dir_ / ("player" + std::to_string(k)); }

    GameProcess& Start(int k, std::vector<std::string> extra) {
        std::vector<std::string> args = {ZEPHURRA_GAME_BINARY,
                                         "--headless",
                                         "--autoplay",
                                         "--json",
                                         "--time-scale",
                                         kTimeScale,
                                         "--backend",
                                         backendUrl_.empty() ? backend_->BaseUrl() : backendUrl_,
                                         "--rooms",
                                         "127.0.0.1:" + std::to_string(rooms_->Port()),
                                         "--data-dir",
                                         DataDir(k).string(),
                                         "--name",
                                         NameOf(k),
                                         "--seed",
                                         std::to_string(k + 1),
                                         "--log",
                                         (dir_ / ("game" + std::to_string(k) + ".log")).string()};
        args.insert(args.end(), extra.begin(), extra.end());
        players_.push_back(std::make_unique<GameProcess>(args));
        return *players_.back();
    }

    // n players into one room: the first opens it, the others join once it is there. Their
    // fingers differ in speed, so after a match they do not look for the next room at once.
    void StartRoom(int n, const std::vector<std::string>& extra) {
        std::vector<std::string> first = extra;
        first.insert(first.end(), {"--wait-players", std::to_string(n)});
        GameProcess& opener = Start(0, first);
        ASSERT_TRUE(opener.WaitForProgress(std::regex("in room"), 30s)) << opener.Transcript();
        for (int k = 1; k < n; ++k) {
            std::vector<std::string> more = extra;
            more.insert(more.end(), {"--wait-players", std::to_string(n), "--reaction",
                                     std::to_string(0.5 + 1.5 * k)});
            Start(k, more);
        }
    }

    // The JSON lines of player k once it has ended with the given exit code.
    std::vector<json> Finish(int k, int expectedExit = 0) {
        GameProcess& p = *players_[static_cast<std::size_t>(k)];
        EXPECT_EQ(p.Wait(kMatchTimeout), expectedExit) << NameOf(k);
        std::vector<json> lines;
        for (const std::string& line : p.Output()) {
            json parsed = json::parse(line, nullptr, false);
            EXPECT_FALSE(parsed.is_discarded()) << line;
            if (!parsed.is_discarded())
                lines.push_back(std::move(parsed));
        }
        return lines;
    }

    bool SaidSomething(int k, const std::string& pattern) const {
        return players_[static_cast<std::size_t>(k)]
            ->WaitForProgress(std::regex(pattern), 0s)
            .has_value();
    }

    // The player's statistics as the backend holds them, by name.
    std::map<std::string, int> Statistics(int k) const {
        std::ifstream file(DataDir(k) / "device_id");
        std::string deviceId;
        file >> deviceId;
        auto answer = backend_->Post(
            "/v1/login/device",
            {{"deviceId", deviceId}, {"infoRequest", {{"getPlayerStatistics", true}}}});
        std::map<std::string, int> values;
        if (answer.status != 200)
            return values;
        for (const json& s : answer.body["infoResult"]["playerStatistics"])
            values[s.value("name", "")] = s.value("value", 0);
        return values;
    }

    static inline backend::testing::BackendProcess* backend_ = nullptr;
    static inline rooms::test::RoomServerProcess* rooms_ = nullptr;
    std::filesystem::path dir_;
    std::string prefix_;
    // Empty: the test's backend.
    std::string backendUrl_;
    std::vector<std::unique_ptr<GameProcess>> players_;
};

// What every client of one match must agree on: the seats (ids, names, teams, bots, in seating
// order), the final scores and the states entered.
json Shared(const json& line) {
    json seats = json::array();
    for (const json& r : line["roster"])
        seats.push_back({r["id"], r["name"], r["team"], r["bot"]});
    return {{"roster", seats},
            {"scores", line["scores"]},
            {"states", line["states"]},
            {"mode", line["mode"]},
            {"stage", line["stage"]}};
}

// The local player's own seat in a line's roster.
json OwnSeat(const json& line) {
    for (const json& r : line["roster"]) {
        if (r["id"] == line["player"])
            return r;
    }
    return nullptr;
}

std::string ExpectedResult(const json& line) {
    const int s0 = line["scores"][0];
    const int s1 = line["scores"][1];
    if (s0 == s1)
        return "draw";
    return (OwnSeat(line)["team"] == (s1 > s0 ? 1 : 0)) ? "win" : "lose";
}

// Checks one match as every player saw it.
void ExpectOneMatch(const std::vector<json>& lines, std::size_t humans) {
    ASSERT_EQ(lines.size(), humans);
    for (const json& line : lines) {
        EXPECT_EQ(Shared(line), Shared(lines.front())) << line.dump();
        EXPECT_EQ(line["states"].get<std::vector<int>>(), kWholeMatch) << line.dump();
        ASSERT_EQ(line["roster"].size(), 6u) << line.dump();
        std::size_t bots = 0;
        for (const json& r : line["roster"])
            bots += r["bot"].get<bool>() ? 1 : 0;
        EXPECT_EQ(bots, 6 - humans) << line.dump();
        ASSERT_FALSE(OwnSeat(line).is_null()) << line.dump();
        EXPECT_EQ(line["name"], OwnSeat(line)["name"]);
        EXPECT_EQ(line["result"], ExpectedResult(line)) << line.dump();
        EXPECT_TRUE(line["backend"]["statistics written"].get<bool>()) << line.dump();
    }
}

class RoomOfPlayers : public WholeMatchTest, public ::testing::WithParamInterface<int> {};

TEST_P(RoomOfPlayers, EveryClientEndsWithTheSameMatchAndTheBackendHoldsItsStatistics) {
    const int n = GetParam();
    StartRoom(n, {});
    std::vector<json> lines;
    for (int k = 0; k < n; ++k) {
        auto mine = Finish(k);
        ASSERT_EQ(mine.size(), 1u) << NameOf(k);
        lines.push_back(mine.front());
        // Exit after the last match goes home.
        EXPECT_TRUE(SaidSomething(k, "press ResultView/container/btn_exit"));
        EXPECT_TRUE(SaidSomething(k, "1 match\\(es\\) played; at home"));
    }
    ExpectOneMatch(lines, static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        const auto stats = Statistics(k);
        const json seat = OwnSeat(lines[static_cast<std::size_t>(k)]);
        EXPECT_EQ(stats.count("play") ? stats.at("play") : 0, 1) << NameOf(k);
        EXPECT_EQ(stats.count("kill") ? stats.at("kill") : 0, seat["kills"].get<int>());
        EXPECT_EQ(stats.count("death") ? stats.at("death") : 0, seat["deaths"].get<int>());
        EXPECT_EQ(
            stats.count("rating") ? stats.at("rating") : 0,
            static_cast<int>(lines[static_cast<std::size_t>(k)]["rating"].get<double>() * 10000));
    }
}

INSTANTIATE_TEST_SUITE_P(WholeMatch, RoomOfPlayers, ::testing::Values(2, 3, 6),
                         [](const auto& info) { return std::to_string(info.param) + "Players"; });

// Filters of the public search in the game's log: "C2 >= lo AND C2 < hi".
std::vector<std::pair<int, int>> SearchWindows(const std::filesystem::path& log) {
    std::ifstream file(log);
    std::vector<std::pair<int, int>> windows;
    const std::regex filter("C2 >= ([0-9]+) AND C2 < ([0-9]+)");
    for (std::string line; std::getline(file, line);) {
        std::smatch m;
        if (std::regex_search(line, m, filter))
            windows.emplace_back(std::stoi(m[1]), std::stoi(m[2]));
    }
    return windows;
}

TEST_F(WholeMatchTest, ContinueFindsTheNextMatchWithTheWindowBackAtFifty) {
    StartRoom(2, {"--matches", "2"});
    std::vector<json> first;
    std::vector<json> second;
    for (int k = 0; k < 2; ++k) {
        auto mine = Finish(k);
        ASSERT_EQ(mine.size(), 2u) << NameOf(k);
        first.push_back(mine[0]);
        second.push_back(mine[1]);
        EXPECT_TRUE(SaidSomething(k, "press ResultView/container/btn_continue"));
        // Each search starts at ±50 around the player's rating, also after a match.
        int narrowStarts = 0;
        for (auto [lo, hi] : SearchWindows(dir_ / ("game" + std::to_string(k) + ".log")))
            narrowStarts += (hi - lo == 100) ? 1 : 0;
        EXPECT_GE(narrowStarts, 2) << NameOf(k);
        EXPECT_EQ(Statistics(k)["play"], 2) << NameOf(k);
    }
    ExpectOneMatch(first, 2);
    ExpectOneMatch(second, 2);
}

TEST_F(WholeMatchTest, AFriendRoomByPasswordIsPlayedAndLeftAtTheResult) {
    // The first finds no room of that password and creates it; the second enters it.
    GameProcess& host = Start(0, {"--friend", "mew123", "--wait-players", "2"});
    ASSERT_TRUE(host.WaitForProgress(std::regex("in room FRIENDmew123"), 30s));
    EXPECT_TRUE(SaidSomething(0, "press FriendModeView/container/btn_new"));
    Start(1, {"--friend", "mew123", "--wait-players", "2", "--reaction", "1"});
    std::vector<json> lines;
    for (int k = 0; k < 2; ++k) {
        auto mine = Finish(k);
        ASSERT_EQ(mine.size(), 1u);
        lines.push_back(mine.front());
        // A friend room's result screen leaves the room service.
        EXPECT_TRUE(SaidSomething(k, "disconnected from the room service during CONTINUE"));
    }
    EXPECT_TRUE(SaidSomething(1, "press FriendModeView/container/btn_enter"));
    EXPECT_FALSE(SaidSomething(1, "press FriendModeView/container/btn_new"));
    ExpectOneMatch(lines, 2);
}

TEST_F(WholeMatchTest, WhenTheMasterLeavesAnotherTakesOverAndABotTakesTheSeat) {
    StartRoom(3, {});
    // The master may have handed its role on at the start; the one that plays as master goes.
    int master = -1;
    for (int k = 0; k < 3 && master < 0; ++k) {
        auto line = players_[static_cast<std::size_t>(k)]->WaitForProgress(
            std::regex("state PLAYING(, master)?"), 60s);
        ASSERT_TRUE(line) << NameOf(k);
        if ((*line)[1] == ", master")
            master = k;
    }
    ASSERT_GE(master, 0);
    players_[static_cast<std::size_t>(master)]->Terminate();
    EXPECT_EQ(players_[static_cast<std::size_t>(master)]->Wait(10s), 130);
    std::vector<json> lines;
    int newMasters = 0;
    for (int k = 0; k < 3; ++k) {
        if (k == master)
            continue;
        auto mine = Finish(k);
        ASSERT_EQ(mine.size(), 1u);
        lines.push_back(mine.front());
        // Another player runs the match on to its end.
        newMasters += SaidSomething(k, "state END, master") ? 1 : 0;
        EXPECT_TRUE(SaidSomething(k, "seat of [0-9]+ taken by \"" + NameOf(master) + " Bot\""))
            << NameOf(k);
    }
    EXPECT_EQ(newMasters, 1);
    // The leaver keeps its record in the roster; its bot plays the seat on.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Shared(lines[0]), Shared(lines[1]));
    EXPECT_EQ(lines[0]["states"].get<std::vector<int>>(), kWholeMatch);
    bool leaverSeated = false;
    for (const json& r : lines[0]["roster"])
        leaverSeated |= r["name"] == NameOf(master) && !r["bot"].get<bool>();
    EXPECT_TRUE(leaverSeated) << lines[0].dump();
}

TEST_F(WholeMatchTest, AFoodBrawlEndsThroughTheEndTimer) {
    Start(0, {"--mode", "food"});
    auto lines = Finish(0);
    ASSERT_EQ(lines.size(), 1u);
    const json& line = lines.front();
    EXPECT_EQ(line["mode"], "food");
    EXPECT_EQ(line["states"].get<std::vector<int>>(), kWholeMatch);
    // The end timer runs only while a team holds ten cans or more.
    const int s0 = line["scores"][0];
    const int s1 = line["scores"][1];
    EXPECT_GE(std::max(s0, s1), 10) << line.dump();
    EXPECT_TRUE(SaidSomething(0, "food end timer"));
}

TEST_F(WholeMatchTest, ATiedTeamMatchGoesIntoSuddenDeathAndTheNextKillEndsIt) {
    // Six humans leave no seat to a bot; they keep their hands off for the two minutes, so the
    // match is tied at the time limit, and the first kill after it decides.
    StartRoom(6, {"--idle-for", "125"});
    std::vector<json> lines;
    int banners = 0;
    for (int k = 0; k < 6; ++k) {
        auto mine = Finish(k);
        ASSERT_EQ(mine.size(), 1u) << NameOf(k);
        lines.push_back(mine.front());
        // Only the master's own frame raises the banner.
        banners += SaidSomething(k, "sudden death") ? 1 : 0;
    }
    ExpectOneMatch(lines, 6);
    EXPECT_GE(banners, 1);
    const int s0 = lines.front()["scores"][0];
    const int s1 = lines.front()["scores"][1];
    EXPECT_EQ(s0 + s1, 1) << lines.front().dump();
}

TEST_F(WholeMatchTest, ALateJoinerNotInTheSeatingListIsSentHome) {
    GameProcess& host = Start(0, {"--friend", "late42", "--wait-players", "2"});
    ASSERT_TRUE(host.WaitForProgress(std::regex("in room FRIENDlate42"), 30s));
    Start(1, {"--friend", "late42", "--wait-players", "2", "--reaction", "1"});
    ASSERT_TRUE(host.WaitForProgress(std::regex("state PLAYING"), 60s));
    // The room is hidden but open: the password still finds it, the seating list does not.
    Start(2, {"--friend", "late42"});
    auto late = Finish(2, 3);
    ASSERT_EQ(late.size(), 1u);
    EXPECT_EQ(late.front()["sent home"],
              "The match has already begun,\nyou cannot join.\nPlease try again.");
    EXPECT_TRUE(SaidSomething(2, "sent home before the match"));
    for (int k = 0; k < 2; ++k) {
        auto mine = Finish(k);
        ASSERT_EQ(mine.size(), 1u);
        EXPECT_EQ(mine.front()["roster"].size(), 6u);
    }
}

TEST_F(WholeMatchTest, WithoutABackendTheSignInIsRetriedThenGivenUp) {
    // Nothing listens there: every sign-in fails, the retry dialog offers another.
    backendUrl_ = "http://127.0.0.1:9";
    Start(0, {});
    EXPECT_TRUE(Finish(0, 1).empty());
    EXPECT_TRUE(SaidSomething(0, "cannot sign in"));
    EXPECT_FALSE(SaidSomething(0, "signed in:"));
}

}  // namespace
}  // namespace zephurra::test
