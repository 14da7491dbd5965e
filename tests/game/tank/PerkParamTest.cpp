/*
 * Checks that a perk list, its seven level counters and its digit string stay in step when perks
 * are added or restored from a string, and that ChangeValue moves single counters within their
 * bounds. AddPerk works under the slot count in DataManager::perkMax, which is static state shared
 * between tests. The fixtures therefore reset DataManager, and a test that wants more slots sets
 * the count before it adds perks.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/progression/DataManager.h"
#include "game/tank/PerkParam.h"

namespace zephurra {
namespace {

// The fields follow the perk numbers: "perk1" raises attack, "perk2" defence, and so on to "perk7"
// for respawn. {0, 1, 0, 0, 0, 0, 0} is therefore one perk2.
struct Levels {
    int attack, defence, speed, recovery, load, range, respawn;
    bool operator==(const Levels&) const = default;
};

Levels LevelsOf(const PerkParam& perks) {
    return {perks.Attack(), perks.Defence(), perks.Speed(),  perks.Recovery(),
            perks.Load(),   perks.Range(),   perks.Respawn()};
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Levels.
void PrintTo(const Levels& l, std::ostream* os) {
    *os << l.attack << l.defence << l.speed << l.recovery << l.load << l.range << l.respawn;
}

class PerkParamTest : public testing::Test {
  protected:
    void SetUp() override { DataManager::ResetForTests(); }
    void TearDown() override { DataManager::ResetForTests(); }
};

TEST_F(PerkParamTest, OneSlotReplacesTheOldPerk) {
    PerkParam perks;
    perks.AddPerk("perk1");
    perks.AddPerk("perk2");
    // Replacing perk1 must also take back its attack level; otherwise the next check would see {1,
    // 1, ...}.
    EXPECT_EQ(perks.GetPerkList(), std::vector<std::string>{"perk2"});
    EXPECT_EQ(LevelsOf(perks), (Levels{0, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(perks.Serialize(), "2");
}

TEST_F(PerkParamTest, TwoSlotsStackAndDropTheOldestFirst) {
    DataManager::perkMax = 2;
    PerkParam perks;
    perks.AddPerk("perk1");
    perks.AddPerk("perk1");
    EXPECT_EQ(perks.Attack(), 2);
    EXPECT_EQ(perks.Serialize(), "11");
    // Only the older of the two equal perks leaves, so attack drops from 2 to 1, not to 0.
    perks.AddPerk("perk6");
    EXPECT_EQ(perks.GetPerkList(), (std::vector<std::string>{"perk1", "perk6"}));
    EXPECT_EQ(LevelsOf(perks), (Levels{1, 0, 0, 0, 0, 1, 0}));
    perks.AddPerk("perk5");
    EXPECT_EQ(perks.Serialize(), "65");
    EXPECT_EQ(LevelsOf(perks), (Levels{0, 0, 0, 0, 1, 1, 0}));
}

TEST_F(PerkParamTest, AddPerkUsesTheFirstFiveCharactersBothWays) {
    PerkParam perks;
    perks.AddPerk("perk3_1");
    EXPECT_EQ(perks.Speed(), 1);
    // The slot's old entry came from "perk3_1", so its removal has to resolve to perk3 as well, or
    // speed would stay at 1.
    perks.AddPerk("perk4");
    EXPECT_EQ(LevelsOf(perks), (Levels{0, 0, 0, 1, 0, 0, 0}));
}

TEST_F(PerkParamTest, ChangeValueClampsAndIgnoresUnknownNames) {
    PerkParam perks;
    perks.ChangeValue("perk7", +1);
    perks.ChangeValue("perk7", +1);
    perks.ChangeValue("perk7", +1);
    // Levels stay within 0 to 2: the third +1 is lost here, and the -1 below leaves 0.
    EXPECT_EQ(perks.Respawn(), 2);
    perks.ChangeValue("perk2", -1);
    EXPECT_EQ(perks.Defence(), 0);
    perks.ChangeValue("perk8", +1);
    perks.ChangeValue("perk", +1);
    perks.ChangeValue("perk77", +1);
    EXPECT_EQ(LevelsOf(perks), (Levels{0, 0, 0, 0, 0, 0, 2}));
}

// Levels and list are separate expectations because they can differ: "39" lists perk9 without any
// level for it, and "777" lists three perks at level 2.
struct DeserializeCase {
    const char* name;
    std::optional<std::string> data;
    Levels levels;
    std::vector<std::string> list;
    std::string serialized;
};

class PerkDeserialize : public testing::TestWithParam<DeserializeCase> {
  protected:
    void SetUp() override { DataManager::ResetForTests(); }
};

// The player's own slot count (1 here) never limits what a string restores.
TEST_P(PerkDeserialize, RestoresLevelsListAndString) {
    const auto& c = GetParam();
    PerkParam perks;
    // A perk held beforehand shows that restoring replaces the state; a leftover perk4 would show
    // up as recovery 1.
    perks.AddPerk("perk4");
    engine::LogCapture log;
    perks.Deserialize(c.data);
    EXPECT_EQ(LevelsOf(perks), c.levels);
    EXPECT_EQ(perks.GetPerkList(), c.list);
    EXPECT_EQ(perks.Serialize(), c.serialized);
    EXPECT_TRUE(log.Contains("PerkParam Deserialize " + c.data.value_or("")));
}

INSTANTIATE_TEST_SUITE_P(
    PerkParam, PerkDeserialize,
    testing::Values(
        DeserializeCase{
            "DoubleAttackOnOneSlot", "11", {2, 0, 0, 0, 0, 0, 0}, {"perk1", "perk1"}, "11"},
        DeserializeCase{"TwoKinds", "52", {0, 1, 0, 0, 1, 0, 0}, {"perk5", "perk2"}, "52"},
        DeserializeCase{"Empty", "", {0, 0, 0, 0, 0, 0, 0}, {}, ""},
        DeserializeCase{"Absent", std::nullopt, {0, 0, 0, 0, 0, 0, 0}, {}, ""},
        DeserializeCase{"UnknownDigitKept", "39", {0, 0, 1, 0, 0, 0, 0}, {"perk3", "perk9"}, "39"},
        DeserializeCase{"ThreeOfOneKindClamped",
                        "777",
                        {0, 0, 0, 0, 0, 0, 2},
                        {"perk7", "perk7", "perk7"},
                        "777"}),
    [](const testing::TestParamInfo<DeserializeCase>& info) { return info.param.name; });

}  // namespace
}  // namespace zephurra
