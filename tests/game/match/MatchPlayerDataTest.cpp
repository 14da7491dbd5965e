/*
 * Exercises the roster of a match, a static list of shared records with a static bot count beside
 * it. AddPlayerData creates a record, appends it and counts it if it is a bot; the counter
 * functions then look a record up by id and change it in place. The tests therefore keep the
 * returned pointer and read the effect of later static calls through it.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/match/MatchPlayerData.h"

namespace zephurra {
namespace {

// The roster is shared by the whole process, so it is cleared on both sides of a test: before,
// against leftovers, and after, so that nothing leaks into other tests.
class MatchPlayerDataTest : public testing::Test {
  protected:
    void SetUp() override { MatchPlayerData::ClearAll(); }
    void TearDown() override { MatchPlayerData::ClearAll(); }

    // Varies just the id, team and bot flag; the name follows from the id, as in "p5", and the
    // remaining values are fixed.
    static std::shared_ptr<MatchPlayerData> Add(std::int32_t id, std::int32_t team, bool isAI) {
        return MatchPlayerData::AddPlayerData(id, "p" + std::to_string(id), 0, 0, team, 0, false,
                                              isAI, 120, 7, 1500.0, 350.0);
    }
};

TEST_F(MatchPlayerDataTest, AddPlayerDataKeepsEveryValueAndLogsTheRating) {
    // Has to exist before the record is added, or the logged line would be missed.
    engine::LogCapture log;
    const auto record =
        MatchPlayerData::AddPlayerData(12, "Tama", 3, 4, 1, 2, true, false, 250, 9, 1612.5, 87.25);
    EXPECT_EQ(record->playerID, 12);
    EXPECT_EQ(record->nickName, "Tama");
    EXPECT_EQ(record->level, 3);
    EXPECT_EQ(record->rankID, 4);
    EXPECT_EQ(record->teamID, 1);
    EXPECT_EQ(record->IndexInTeam, 2);
    EXPECT_TRUE(record->isPlayer);
    EXPECT_FALSE(record->isAI);
    EXPECT_EQ(record->rank, 250u);
    EXPECT_EQ(record->lv, 9u);
    EXPECT_DOUBLE_EQ(record->rating, 1612.5);
    EXPECT_DOUBLE_EQ(record->ratingDeviation, 87.25);
    EXPECT_EQ(record->kill + record->death + record->food + record->assist, 0);
    ASSERT_EQ(MatchPlayerData::matchPlayersList.size(), 1u);
    // The list holds the very record that was returned, not a copy, so changes through either are
    // seen by both.
    EXPECT_EQ(MatchPlayerData::matchPlayersList[0], record);
    EXPECT_EQ(MatchPlayerData::botCount, 0);
    EXPECT_TRUE(log.Contains("AddPlayerData r=1612.5 rd=87.25"));
}

TEST_F(MatchPlayerDataTest, ConstructorDoesNotJoinTheList) {
    // Building a record directly leaves the roster alone; joining it is the work of AddPlayerData.
    MatchPlayerData record(1, "", 0, 0, 0, 0, false, false, 0, 0, 1500, 350);
    EXPECT_EQ(record.kill, 0);
    EXPECT_TRUE(MatchPlayerData::matchPlayersList.empty());
}

TEST_F(MatchPlayerDataTest, BotCountFollowsBotsAndClearAllEmptiesTheRoster) {
    Add(1, 0, false);
    for (int i = 1; i <= 3; ++i) {
        Add(-1000 + i, 1, true);
        EXPECT_EQ(MatchPlayerData::botCount, i);
    }
    const auto* listBefore = &MatchPlayerData::matchPlayersList;
    MatchPlayerData::ClearAll();
    EXPECT_EQ(MatchPlayerData::botCount, 0);
    EXPECT_TRUE(MatchPlayerData::matchPlayersList.empty());
    EXPECT_EQ(&MatchPlayerData::matchPlayersList, listBefore);
}

// The two humans fill positions 0 and 1, so a bot's position equals its seat: id -998 is seat 2
// and sits at index 2. -994 would be a seventh seat, which was not added, so the lookup gives
// null.
TEST_F(MatchPlayerDataTest, FillerBotsAfterTwoHumansAreFoundByTheirSeatIds) {
    Add(1, 0, false);
    Add(2, 0, false);
    for (int seat = 2; seat <= 5; ++seat)
        Add(seat - 1000, seat % 2, true);
    std::vector<std::int32_t> ids;
    for (const auto& record : MatchPlayerData::matchPlayersList)
        ids.push_back(record->playerID);
    EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 2, -998, -997, -996, -995}));
    EXPECT_EQ(MatchPlayerData::FindById(-998), MatchPlayerData::matchPlayersList[2]);
    EXPECT_EQ(MatchPlayerData::FindById(-994), nullptr);
}

// Ids are not checked for uniqueness. The second record with id 5 stays in the list, but lookups
// and counters reach the first one.
TEST_F(MatchPlayerDataTest, DuplicateIdsMakeTwoRecordsAndFindReturnsTheFirst) {
    const auto first = Add(5, 0, false);
    Add(5, 1, true);
    EXPECT_EQ(MatchPlayerData::matchPlayersList.size(), 2u);
    EXPECT_EQ(MatchPlayerData::FindById(5), first);
    MatchPlayerData::CountupKill(5);
    EXPECT_EQ(first->kill, 1);
    EXPECT_EQ(MatchPlayerData::matchPlayersList[1]->kill, 0);
}

TEST_F(MatchPlayerDataTest, CountersByIdChangeOnlyThatRecord) {
    const auto a = Add(1, 0, false);
    const auto b = Add(2, 1, false);
    MatchPlayerData::CountupKill(1);
    MatchPlayerData::CountupKill(1);
    MatchPlayerData::CountupDeath(2);
    MatchPlayerData::CountupAssist(1);
    EXPECT_EQ(a->kill, 2);
    EXPECT_EQ(a->death, 0);
    EXPECT_EQ(a->assist, 1);
    EXPECT_EQ(b->kill, 0);
    EXPECT_EQ(b->death, 1);
    EXPECT_EQ(b->assist, 0);

    // A tank that was never seated counts nowhere.
    MatchPlayerData::CountupKill(99);
    MatchPlayerData::CountupDeath(99);
    MatchPlayerData::CountupAssist(99);
    // Like the counters, an unknown id is ignored without an error and leaves the existing records
    // as they were.
    MatchPlayerData::UpdateFood(99, 4);
    EXPECT_EQ(a->kill, 2);
    EXPECT_EQ(b->death, 1);
    EXPECT_EQ(a->food + b->food, 0);
}

// The value replaces the old one instead of adding to it: 3 and then 5 gives 5, not 8, and 0 is
// accepted when the food is lost.
TEST_F(MatchPlayerDataTest, UpdateFoodSetsTheCurrentCount) {
    const auto a = Add(1, 0, false);
    MatchPlayerData::UpdateFood(1, 3);
    MatchPlayerData::UpdateFood(1, 5);
    EXPECT_EQ(a->food, 5);
    MatchPlayerData::UpdateFood(1, 0);
    EXPECT_EQ(a->food, 0);
}

}  // namespace
}  // namespace zephurra
