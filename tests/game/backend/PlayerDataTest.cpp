/*
 * Exercises the player-data calls of BackendManager against a running server: statistics,
 * experience, read-only data, display name, language, news and leaderboards. The fixture signs the
 * device in before each test body. A call returns before its answer is there, so a test has the
 * callback store the result in a local, pumps with StepUntil until that local is filled, and only
 * then checks it. Effects are checked in DataManager, in the captured log, or by asking the server
 * directly through server_. Much of the state is static and shared by the process, so the order of
 * clock changes, sign-ins and resets matters.
 */
#include "BackendFixture.h"

#include "engine/core/Log.h"
#include "game/common/Util.h"
#include "game/match/MatchPlayerData.h"

#include <regex>

namespace zephurra::testing {
namespace {

using nlohmann::json;

class PlayerDataTest : public BackendFixture {
  protected:
    void SetUp() override {
        BackendFixture::SetUp();
        // A fatal assertion inside the base SetUp only returns from that function. Without this
        // check the sign-in would run on a half-built fixture and hide the first failure behind a
        // second one.
        if (!HasFatalFailure()) {
            ASSERT_TRUE(SignIn());
        }
    }
    void TearDown() override {
        // The bot count is static. The UpdateExp test sets it to 2, and without this line a later
        // test in the same process would send a wrong number of humans.
        MatchPlayerData::botCount = 0;
        BackendFixture::TearDown();
    }

    // Logs the same device in directly through server_, past BackendManager, so the values are
    // what the server has stored and not what the client believes. The list of name and value
    // pairs becomes one object keyed by name; if a name came twice, the later value would win.
    json Statistics() {
        auto answer = server_->Post(
            "/v1/login/device",
            {{"deviceId", DeviceId()}, {"infoRequest", {{"getPlayerStatistics", true}}}});
        json byName = json::object();
        // Reading a missing key of a non-const json object inserts null, and looping over null
        // runs zero times. A login answer without statistics therefore gives an empty object.
        for (const auto& statistic : answer.body["infoResult"]["playerStatistics"])
            byName[statistic["name"].get<std::string>()] = statistic["value"];
        return byName;
    }

    // The number after the last comma of a signed value, against the device clock.
    static void ExpectCurrentStamp(const std::string& value) {
        // For "1,4,1798005600" this parses 1798005600. Without a comma rfind gives npos, npos + 1
        // wraps to 0, and the whole text is parsed.
        const auto stamp = std::stoll(value.substr(value.rfind(',') + 1));
        // Stamps are whole seconds and the call itself takes time, so a difference of up to two
        // seconds passes. A slower answer than that would fail here.
        EXPECT_NEAR(static_cast<double>(stamp), static_cast<double>(std::time(nullptr)), 2.0);
    }
};

TEST_F(PlayerDataTest, UpdateStatsSignsTheTenFieldsAndTheServerAcceptsThem) {
    // Nine fields are passed in; the time stamp is the tenth. The checks below tie some places to
    // statistics: the first is the mode that starts "0_win_season", the second is "kill", the
    // seventh "rating" and the eighth "rd".
    const std::string stats = "0,3,1,2,1,1,15000000,3400000,600";
    // Two optionals are nested. The outer one tells whether the callback has run, the inner one
    // whether it brought an error. Hence the wait on error.has_value() and the check on
    // error->has_value().
    std::optional<BackendManager::Error> error;
    BackendManager::UpdateStats(stats, [&](BackendManager::Error e) { error = e; });
    ASSERT_TRUE(StepUntil([&] { return error.has_value(); }));
    ASSERT_FALSE(error->has_value()) << (*error)->message;

    const json statistics = Statistics();
    EXPECT_EQ(statistics["rating"], 15000000);
    EXPECT_EQ(statistics["rd"], 3400000);
    EXPECT_EQ(statistics["kill"], 3);
    EXPECT_EQ(statistics["0_win_season"], 1);

    // A refusal of the script comes back under the script's name.
    error.reset();
    // Only the first field differs from the accepted call, 5 in place of 0, so the refusal is
    // about that field alone.
    BackendManager::UpdateStats("5,3,1,2,1,1,15000000,3400000,600",
                                [&](BackendManager::Error e) { error = e; });
    ASSERT_TRUE(StepUntil([&] { return error.has_value(); }));
    ASSERT_TRUE(error->has_value());
    EXPECT_EQ((*error)->message, "UpdateStats:Invalid value");
}

TEST_F(PlayerDataTest, UpdateExpSendsResultHumansAndStampAndReadsTheAnswer) {
    // The signed text is visible to the test only through its log line, so the capture has to
    // exist before the call is made.
    engine::LogCapture log;
    // With two bots the call is expected to report four humans, the 4 in "1,4,<stamp>".
    MatchPlayerData::botCount = 2;
    std::uint64_t expSeen = 0;
    DataManager::OnExpChanged.Add([&](std::uint64_t, std::uint64_t now) { expSeen = now; });
    bool answered = false;
    BackendManager::Error error;
    std::string currency;
    // The start value -1 cannot be mistaken for one of the expected answers, 50 and 20.
    std::int32_t balance = -1;
    std::int32_t rank = -1;
    BackendManager::UpdateExp(
        "1", [&](BackendManager::Error e, const std::string& c, std::int32_t b, std::int32_t r) {
            answered = true;
            error = e;
            currency = c;
            balance = b;
            rank = r;
        });
    ASSERT_TRUE(StepUntil([&] { return answered; }));
    ASSERT_FALSE(error.has_value()) << error->message;

    // "1,4,<stamp>" signed with exactly that text (the server checked the hash).
    std::string sent;
    // A search with start position 0 matches only at the beginning of the line. If no line
    // matches, the text stays empty and the pattern check below fails.
    for (const auto& line : log.Lines())
        if (line.text.rfind("send UpdateExp ", 0) == 0)
            sent = line.text.substr(std::string("send UpdateExp ").size());
    // regex_match has to cover the whole text, so an extra field or a trailing hash in the logged
    // value would fail.
    ASSERT_TRUE(std::regex_match(sent, std::regex("1,4,[0-9]+"))) << sent;
    ExpectCurrentStamp(sent);

    // A win with four humans: 20 + 2 x 4 experience, level 2, 50 free gold paid, rank + 20.
    EXPECT_EQ(DataManager::exp(), 28u);
    EXPECT_EQ(expSeen, 28u);
    EXPECT_EQ(DataManager::lv, 2u);
    EXPECT_EQ(rank, 20);
    EXPECT_EQ(currency, "FG");
    EXPECT_EQ(balance, 50);
    EXPECT_TRUE(log.Contains("reward FG:50"));
}

// Feeds hand-made answers to the reader, without a request. The first has no reward: the currency
// then reads "CA" with a balance of 0, and the rank is still taken.
TEST_F(PlayerDataTest, UpdateExpAnswerReadings) {
    engine::LogCapture log;
    // Only "andVer" is stored beforehand. The answer replaces it, and "iosVer", which the answer
    // lacks, must not appear as a new entry.
    DataManager::SetTitleData(DataManager::StringMap{{"andVer", "1.0.0"}});
    backend::ScriptResult answer;
    answer.functionName = "UpdateExp";
    answer.functionResult = json{{"newLv", 3}, {"newExp", 70}, {"rank", 40}, {"andVer", "1.2.0"}};
    auto read = BackendManager::ReadUpdateExpAnswer(answer);
    ASSERT_FALSE(read.error.has_value());
    EXPECT_EQ(read.currency, "CA");
    EXPECT_EQ(read.balance, 0);
    EXPECT_EQ(read.newRank, 40);
    EXPECT_TRUE(log.Contains("no reward"));
    EXPECT_EQ(DataManager::TitleData->at("andVer"), "1.2.0");
    EXPECT_FALSE(DataManager::TitleData->contains("iosVer"));

    // A missing "rank" fails the read, and nothing of the half answer is taken: level and
    // experience stay in step.
    answer.functionResult = json{{"newLv", 4}, {"newExp", 130}};
    read = BackendManager::ReadUpdateExpAnswer(answer);
    ASSERT_TRUE(read.error.has_value());
    EXPECT_EQ(read.error->message, "UpdateExp: Json parse error.");
    EXPECT_EQ(read.currency, "");
    EXPECT_EQ(DataManager::lv, 3u);
    EXPECT_EQ(DataManager::exp(), 70u);
}

TEST_F(PlayerDataTest, SignedValuesCarryTheServersTimeWhateverTheDeviceClockSays) {
    // A device clock 15 minutes slow at sign-in, then set 15 minutes fast: beyond the
    // server's 600 s either way, yet every signed call is accepted.
    BackendManager::nowSource = [] {
        return std::chrono::system_clock::now() - std::chrono::minutes(15);
    };
    // SetUp signed in before the clock was shifted. Signing in again makes the client take the
    // server's date while the device clock is wrong.
    ASSERT_TRUE(SignIn());
    std::optional<BackendManager::Error> error;
    BackendManager::UpdateStats("0,1,0,0,1,1,15000000,3400000,600",
                                [&](BackendManager::Error e) { error = e; });
    ASSERT_TRUE(StepUntil([&] { return error.has_value(); }));
    EXPECT_FALSE(error->has_value()) << (*error)->message;

    // No sign-in follows this shift. The stamp has to go on from the server date taken earlier,
    // advanced by the monotonic clock, or it would now be 900 s ahead and be refused.
    BackendManager::nowSource = [] {
        return std::chrono::system_clock::now() + std::chrono::minutes(15);
    };
    // A second later by the monotonic clock, so the value is not a replay of the first.
    BackendManager::steadySource = [] {
        return std::chrono::steady_clock::now() + std::chrono::seconds(1);
    };
    error.reset();
    BackendManager::UpdateStats("0,0,1,0,0,1,15000000,3400000,600",
                                [&](BackendManager::Error e) { error = e; });
    ASSERT_TRUE(StepUntil([&] { return error.has_value(); }));
    EXPECT_FALSE(error->has_value()) << (*error)->message;
    // One game for each of the two accepted calls; a refused one would leave 1.
    EXPECT_EQ(Statistics()["play"], 2);
}

TEST_F(PlayerDataTest, UpdateExpWithAnExpiredSessionRenewsTheSignInSilently) {
    BackendManager::client().ForgetSession();
    bool answered = false;
    BackendManager::Error error;
    BackendManager::UpdateExp(
        "0", [&](BackendManager::Error e, const std::string& c, std::int32_t, std::int32_t) {
            answered = true;
            error = e;
            EXPECT_EQ(c, "");
        });
    ASSERT_TRUE(StepUntil([&] { return answered; }));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, 1074);
    // The failed call reports 1074 to its caller while the renewal is still running. The caller
    // gets its error without waiting for the new session.
    EXPECT_TRUE(BackendManager::LoginLoading);
    ASSERT_TRUE(StepUntil([] { return !BackendManager::LoginLoading; }));
    EXPECT_TRUE(BackendManager::client().IsSignedIn());
    EXPECT_TRUE(Dialogs().empty());
}

TEST_F(PlayerDataTest, UpdateReadOnlyDataWritesOwnedItemsAndReportsRefusals) {
    std::optional<BackendManager::Error> error;
    // "cat1" is among the items the sign-in sets up for a new player, so the player owns it.
    BackendManager::UpdateReadOnlyData({{"cat", "cat1"}, {"perks", "1"}},
                                       [&](BackendManager::Error e) { error = e; });
    ASSERT_TRUE(StepUntil([&] { return error.has_value(); }));
    EXPECT_FALSE(error->has_value()) << (*error)->message;

    error.reset();
    BackendManager::UpdateReadOnlyData({{"gun", "gun6"}},
                                       [&](BackendManager::Error e) { error = e; });
    ASSERT_TRUE(StepUntil([&] { return error.has_value(); }));
    ASSERT_TRUE(error->has_value());
    // The message names the key, "gun", and not the item id "gun6" that was asked for.
    EXPECT_EQ((*error)->message, "UpdateReadOnlyData:Item not owned: gun");

    // A stale session ends in the log-in-again dialog and no callback.
    BackendManager::client().ForgetSession();
    bool called = false;
    BackendManager::UpdateReadOnlyData({{"cat", "cat1"}},
                                       [&](BackendManager::Error) { called = true; });
    // With a stale session the callback stays silent, so the dialog is the only event to wait for.
    ASSERT_TRUE(StepUntil([&] { return !Dialogs().empty(); }));
    EXPECT_EQ(Dialogs().front()->yesText, "Login");
    EXPECT_FALSE(called);
}

TEST_F(PlayerDataTest, DisplayNameTakenAnswersTheBackendText) {
    // Part of the player id makes the name differ between accounts, so names left by other tests
    // or runs do not collide with it.
    const std::string name = "Nm" + BackendManager::BackendPlayerId.substr(0, 8);
    std::optional<std::string> answer;
    BackendManager::UpdateDisplayName(name, [&](const std::string& text) { answer = text; });
    ASSERT_TRUE(StepUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, "");

    // Another player asking for the same name, in other letter case.
    DataManager::ResetForTests();
    // Another data directory makes this sign-in count as another device, and so as another player.
    BackendManager::dataDirectory = dataDir_ / "second";
    ASSERT_TRUE(SignIn());
    std::string upper = name;
    // The cast matters: std::toupper is undefined for negative values, which a plain char can
    // hold.
    for (auto& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Without the reset the wait below would end at once on the first player's answer.
    answer.reset();
    BackendManager::UpdateDisplayName(upper, [&](const std::string& text) { answer = text; });
    ASSERT_TRUE(StepUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, "Name not available");
}

TEST_F(PlayerDataTest, SetLanguageReadsTheProfileVersionAndWritesTheLanguage) {
    std::optional<bool> ok;
    BackendManager::SetLanguage("ja", [&](bool b) { ok = b; });
    ASSERT_TRUE(StepUntil([&] { return ok.has_value(); }));
    EXPECT_TRUE(*ok);
    ok.reset();
    BackendManager::SetLanguage("en", [&](bool b) { ok = b; });
    ASSERT_TRUE(StepUntil([&] { return ok.has_value(); }));
    EXPECT_TRUE(*ok);
    auto profile = server_->Get("/v1/player/profile", Session().ticket);
    EXPECT_EQ(profile.body["profile"]["language"], "en");
    // Two accepted writes leave version 2. The second one passes only because SetLanguage reads
    // the current version before it writes.
    EXPECT_EQ(profile.body["profile"]["version"], 2);

    // When the read fails the write goes out with version 0, which the server now refuses.
    std::optional<std::int32_t> version;
    BackendManager::client().ForgetSession();
    BackendManager::GetProfile([&](std::int32_t v) { version = v; });
    ASSERT_TRUE(StepUntil([&] { return version.has_value(); }));
    // The callback runs even when the read fails, so a caller cannot tell a failure from a real
    // version 0.
    EXPECT_EQ(*version, 0);
}

TEST_F(PlayerDataTest, NewsAndLeaderboards) {
    bool newsRead = false;
    BackendManager::ReadTitleNews([&] { newsRead = true; });
    ASSERT_TRUE(StepUntil([&] { return newsRead; }));
    ASSERT_TRUE(DataManager::TitleNews.has_value());
    EXPECT_FALSE(DataManager::TitleNews->empty());

    // A win puts the player on this week's board of mode 0.
    std::optional<BackendManager::Error> statsError;
    BackendManager::UpdateStats("0,1,0,0,1,1,15000000,3500000,600",
                                [&](BackendManager::Error e) { statsError = e; });
    ASSERT_TRUE(StepUntil([&] { return statsError.has_value(); }));
    ASSERT_FALSE(statsError->has_value());

    std::optional<BackendManager::LeaderboardEntries> board;
    BackendManager::GetLeaderboard("0_win_season", [&](BackendManager::Error e, auto entries) {
        EXPECT_FALSE(e.has_value());
        // On an error the entries may be absent. An empty list is stored instead, so the wait ends
        // and the test fails on its checks rather than by running out of time.
        board = entries.value_or(BackendManager::LeaderboardEntries{});
    });
    ASSERT_TRUE(StepUntil([&] { return board.has_value(); }));
    bool listed = false;
    // Other accounts may share the board, so the player is searched for and no position is
    // assumed.
    for (const auto& entry : *board)
        listed = listed || entry.playerId == BackendManager::BackendPlayerId;
    EXPECT_TRUE(listed);
    EXPECT_LE(board->size(), 100u);

    std::optional<BackendManager::LeaderboardEntries> mine;
    BackendManager::GetLeaderboardAroundPlayer(
        "0_win_season", [&](BackendManager::Error e, auto entries) {
            EXPECT_FALSE(e.has_value());
            mine = entries.value_or(BackendManager::LeaderboardEntries{});
        });
    ASSERT_TRUE(StepUntil([&] { return mine.has_value(); }));
    // Fatal on purpose: front() on an empty list is undefined.
    ASSERT_EQ(mine->size(), 1u);
    EXPECT_EQ(mine->front().playerId, BackendManager::BackendPlayerId);
    EXPECT_EQ(mine->front().statValue, 1);
}

}  // namespace
}  // namespace zephurra::testing
