// The wire forms of the script answers and the experience table: what the server writes is
// what the game reads, key for key.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "WireForm.h"
#include "services/backend/api/ExperienceTable.h"
#include "services/backend/api/LoginResult.h"
#include "services/backend/api/RecordJson.h"
#include "services/backend/api/ScriptAnswers.h"

namespace backend {
namespace {

using nlohmann::json;

// ExpectWireForm compares both ways, so each literal has to list exactly the keys the writer
// produces: one key too many or too few fails. The order of keys does not matter, since
// nlohmann::json compares objects by key.
TEST(ScriptAnswerWire, AnswersAsTheGameReadsThem) {
    InitPlayerAnswer init;
    init.itemGrantResults = {{"gun1", "I1", "gun", true}};
    init.gun = "gun1";
    init.cat = "cat1";
    ExpectWireForm(R"({"result": {"ItemGrantResults": [{"ItemId": "gun1",
        "ItemInstanceId": "I1", "ItemClass": "gun", "Result": true}]},
        "gun": "gun1", "cat": "cat1"})",
                   init);

    // Here "reward" is filled as a struct and "andVer" as a text. The reward's values go by
    // position: currency, change, balance after the change, so 50 is the gain and 80 what the
    // player then holds.
    UpdateExpAnswer exp;
    exp.newLv = 2;
    exp.newExp = 28;
    exp.rank = 20;
    exp.reward = CurrencyReward{"FG", 50, 80};
    exp.andVer = "1.0.0";
    ExpectWireForm(R"({"newLv": 2, "newExp": 28, "rank": 20, "andVer": "1.0.0",
        "reward": {"VirtualCurrency": "FG", "BalanceChange": 50, "Balance": 80}})",
                   exp);

    // The leading std::nullopt is an optional left empty, which must leave no key behind. A
    // balance of 0 is different: "FG": 0 has to be written, not dropped as if it were absent.
    ExpectWireForm(
        R"({"ItemId": "gun3", "ItemInstanceId": "I9", "Price": 300,
        "VirtualCurrency": {"FG": 0, "GO": 200}})",
        PurchaseItemInGoldAnswer{std::nullopt, "gun3", "I9", 300, {{"FG", 0}, {"GO", 200}}});

    // These granted items give three values where the InitPlayer grants above give four. The
    // fourth stays unset, so "Result" must be missing from the wire rather than written as false.
    UnlockContainerInstanceAnswer box;
    box.unlockedItemInstanceId = "B1";
    box.grantedItems = {{"perk2", "I2", "perk"}};
    box.virtualCurrency = {{"FG", 30}};
    ExpectWireForm(R"({"UnlockedItemInstanceId": "B1", "GrantedItems": [{"ItemId": "perk2",
        "ItemInstanceId": "I2", "ItemClass": "perk"}], "VirtualCurrency": {"FG": 30}})",
                   box);

    ExpectWireForm(R"({"prevSec": 1700000000, "reward": {"VirtualCurrency": "CA",
        "BalanceChange": 100, "Balance": 450}})",
                   LoginBonusAnswer{std::nullopt, 1700000000u, CurrencyReward{"CA", 100, 450}});
    // Positional initialisers follow the struct and not the JSON: here the reward comes before the
    // time, while LoginBonusAnswer above takes its time first. Reordering the members of either
    // struct breaks these lines.
    ExpectWireForm(R"({"adRewardNextTime": 5000, "reward": {"VirtualCurrency": "FG",
        "BalanceChange": 20, "Balance": 70}})",
                   GetAdRewardAnswer{std::nullopt, CurrencyReward{"FG", 20, 70}, 5000u});
    ExpectWireForm(R"({"statistics": {"kill": 3, "rating": 15000000}})",
                   UpdateStatsAnswer{std::nullopt, {{"kill", 3}, {"rating", 15000000}}});
    ExpectWireForm(R"({"updated": ["gun", "perks"]})",
                   UpdateReadOnlyDataAnswer{std::nullopt, {"gun", "perks"}});
    ExpectWireForm(R"({"disconnect": 2})", CountUpDisconnectAnswer{std::nullopt, 2});
}

// A refusal has to read back although the fields of a successful answer are missing. {"error":
// "Invalid time stamp"} is a valid UpdateExpAnswer, while {"newLv": 2, "newExp": 28} without an
// error is refused in the next test.
TEST(ScriptAnswerWire, RefusalsCarryOnlyTheirTextAndWhatGoesBesideIt) {
    ExpectWireForm(R"({"error": "Short of gold"})",
                   ScriptRefusal<PurchaseItemInGoldAnswer>("Short of gold"));
    ExpectWireForm(R"({"error": "Invalid time stamp"})",
                   ScriptRefusal<UpdateExpAnswer>("Invalid time stamp"));
    // prevSec and adRewardNextTime are set after the refusal is built and travel beside its text,
    // so the game learns the time as well as the reason.
    auto bonus = ScriptRefusal<LoginBonusAnswer>("Already received");
    bonus.prevSec = 1700000000u;
    ExpectWireForm(R"({"error": "Already received", "prevSec": 1700000000})", bonus);
    auto early = ScriptRefusal<GetAdRewardAnswer>("Too early");
    early.adRewardNextTime = 7000u;
    ExpectWireForm(R"({"error": "Too early", "adRewardNextTime": 7000})", early);
}

// The lambdas capture nothing and so convert to plain function pointers, which lets one table hold
// readers for different answer types. To add a case, name the type in its lambda and spoil one
// thing in the wire text.
TEST(ScriptAnswerWire, AnswersOfAnotherShapeAreRefused) {
    const struct {
        const char* what;
        bool (*read)(const json&);
        const char* wire;
    } cases[] = {
        {"exp without rank", [](const json& j) { return FromJson<UpdateExpAnswer>(j).has_value(); },
         R"({"newLv": 2, "newExp": 28})"},
        {"negative level", [](const json& j) { return FromJson<UpdateExpAnswer>(j).has_value(); },
         R"({"newLv": -1, "newExp": 28, "rank": 0})"},
        {"grants not a list",
         [](const json& j) { return FromJson<InitPlayerAnswer>(j).has_value(); },
         R"({"result": {"ItemGrantResults": 5}})"},
        {"grant renamed", [](const json& j) { return FromJson<InitPlayerAnswer>(j).has_value(); },
         R"({"result": {"ItemGrantResults": [{"itemId": "gun1", "ItemInstanceId": "I",
             "ItemClass": "gun"}]}})"},
        {"refusal not a text",
         [](const json& j) { return FromJson<PurchaseItemInGoldAnswer>(j).has_value(); },
         R"({"error": 3})"},
        {"bonus time negative",
         [](const json& j) { return FromJson<LoginBonusAnswer>(j).has_value(); },
         R"({"prevSec": -5, "error": "Already received"})"},
        {"container currency not a map",
         [](const json& j) { return FromJson<UnlockContainerInstanceAnswer>(j).has_value(); },
         R"({"UnlockedItemInstanceId": "B", "VirtualCurrency": 3})"},
        {"login without its ticket",
         [](const json& j) { return FromJson<LoginResult>(j).has_value(); },
         R"({"playerId": "p", "serverTime": 1})"},
    };
    // json::parse throws on malformed text, so the wire texts must be valid JSON; a false result
    // then comes from the shape and not from the syntax.
    for (const auto& c : cases)
        EXPECT_FALSE(c.read(json::parse(c.wire))) << c.what;
    // A reward missing what a payment needs is no reward, not a broken answer.
    const auto bonus = FromJson<LoginBonusAnswer>(
        json::parse(R"({"prevSec": 1, "reward": {"VirtualCurrency": "FG"}})"));
    // This has to be an ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(bonus.has_value());
    EXPECT_FALSE(bonus->reward.has_value());
}

// The table exists twice, as text in titledata.json and as the built-in default. Changing one
// without the other fails here.
TEST(ExperienceTableRule, TheShippedTitleDataHoldsTheDefaultTable) {
    std::ifstream file(std::string(ZEPHURRA_TITLE_DIR) + "/titledata.json");
    ASSERT_TRUE(file.good());
    const json title = json::parse(file);
    // The value is a JSON string holding a comma-separated list, not a JSON array, hence
    // get<std::string>() before Parse. A missing key makes at() throw, which also fails the test.
    const auto text = title.at("titleData").at(ExperienceTable::kTitleDataKey).get<std::string>();
    std::optional<std::string> bad;
    EXPECT_EQ(ExperienceTable::Parse(text, &bad), ExperienceTable::Default());
    EXPECT_FALSE(bad.has_value());
    ASSERT_EQ(ExperienceTable::Default().size(), 50u);
}

TEST(ExperienceTableRule, ParseAndLevels) {
    std::optional<std::string> bad;
    // Parse allows blanks and a plus sign, stops at the first entry that is no number and keeps
    // what came before it. From " 0, +15,x,90" it returns 0 and 15, reports "x" and drops the 90
    // although that is valid.
    EXPECT_EQ(ExperienceTable::Parse(" 0, +15,x,90", &bad), (std::vector<std::int32_t>{0, 15}));
    EXPECT_EQ(bad, "x");
    // Without the reset the "x" from the call above would still be there, and the check for no bad
    // entry would fail.
    bad.reset();
    EXPECT_TRUE(ExperienceTable::Parse("", &bad).empty());
    EXPECT_FALSE(bad.has_value());
    // A gap between two commas counts as a bad entry too, so the 30 behind it is lost.
    EXPECT_EQ(ExperienceTable::Parse("0,10,,30", &bad), (std::vector<std::int32_t>{0, 10}));
    EXPECT_EQ(bad, "");

    const std::vector<std::int32_t> table = {0, 10, 30};
    // The level is the number of level starts that the experience has reached. With 29 the starts
    // 0 and 10 are reached, giving level 2; 30 reaches the third. Past the last start the level
    // stays at the table's size, so 1000 still gives 3.
    const struct {
        std::uint64_t exp;
        std::int32_t level;
    } levels[] = {{0, 1}, {9, 1}, {10, 2}, {29, 2}, {30, 3}, {1000, 3}};
    for (const auto& l : levels)
        EXPECT_EQ(ExperienceTable::LevelOf(table, l.exp), l.level) << l.exp;
    // Level 1 is the floor even when there is no table to count in.
    EXPECT_EQ(ExperienceTable::LevelOf({}, 500), 1);
    EXPECT_EQ(ExperienceTable::LevelOf(ExperienceTable::Default(), 256510), 50);
    // Levels count from 1, so level 3 starts at table[2], which is 30. Levels outside the table
    // are clamped to its ends: 0 gives the first start and 9 the last.
    EXPECT_EQ(ExperienceTable::LevelStartExp(table, 0), 0);
    EXPECT_EQ(ExperienceTable::LevelStartExp(table, 3), 30);
    EXPECT_EQ(ExperienceTable::LevelStartExp(table, 9), 30);
    EXPECT_EQ(ExperienceTable::LevelStartExp({}, 1), 0);
}

}  // namespace
}  // namespace backend
