/*
 * Checks the static player store that holds progression, equipment, inventory, currency and title
 * data. The cases follow one path: a setter takes data in the backend's shape, the store turns it
 * into profile values or keeps it as an optional map or list, and getters or change events then
 * show the result. All of that state is shared by the whole process, so the fixture resets it
 * around each case. An optional that is still unset means nothing has been loaded yet, and several
 * cases check that lookups and single-entry updates cope with that.
 */
#include <gtest/gtest.h>

#include <utility>

#include "game/progression/DataManager.h"

namespace zephurra {
namespace {

using Changes = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

backend::ItemInstance Item(std::string itemId, std::string instanceId) {
    backend::ItemInstance item;
    item.itemId = std::move(itemId);
    item.itemInstanceId = std::move(instanceId);
    return item;
}

// The store is static, so a value or handler left by one case would reach the next one in the same
// process. Resetting both before and after also shields these cases from other suites, and drops
// handlers whose lambdas capture locals of a finished test by reference.
class DataManagerTest : public testing::Test {
  protected:
    void SetUp() override { DataManager::ResetForTests(); }
    void TearDown() override { DataManager::ResetForTests(); }
};

TEST_F(DataManagerTest, StartsWithItsInitialValues) {
    EXPECT_EQ(DataManager::perkMax, 1u);
    EXPECT_DOUBLE_EQ(DataManager::glickoPlayer.Rating, 1500);
    EXPECT_DOUBLE_EQ(DataManager::glickoPlayer.RatingDeviation, 350);
    EXPECT_DOUBLE_EQ(DataManager::glickoPlayer.Volatility, 0.06);
    EXPECT_EQ(DataManager::exp(), 0u);
    EXPECT_EQ(DataManager::rank(), 0u);
    EXPECT_EQ(DataManager::lv, 1u);
    EXPECT_FALSE(DataManager::DisplayName.has_value());
    EXPECT_EQ(DataManager::NextAdRewardTime, 0u);
    EXPECT_EQ(DataManager::TotalGO, 0u);
    EXPECT_FALSE(DataManager::PlayerStatistics.has_value());
    EXPECT_FALSE(DataManager::UserInventory.has_value());
    EXPECT_FALSE(DataManager::UserReadOnlyData.has_value());
    EXPECT_FALSE(DataManager::TitleData.has_value());
    EXPECT_FALSE(DataManager::TitleNews.has_value());
    EXPECT_FALSE(DataManager::UserVirtualCurrency.has_value());
    EXPECT_FALSE(DataManager::CatalogItems.has_value());
    EXPECT_FALSE(DataManager::StoreItems.has_value());
    EXPECT_TRUE(DataManager::Perks().GetPerkList().empty());
    // One entry per level, with index i holding the experience at which level i + 1 starts. Index
    // 1 is therefore the 20 points that begin level 2, and index 49 the 256510 points that begin
    // level 50.
    ASSERT_EQ(DataManager::expTable.size(), 50u);
    EXPECT_EQ(DataManager::expTable[1], 20);
    EXPECT_EQ(DataManager::expTable[25], 11610);
    EXPECT_EQ(DataManager::expTable[49], 256510);
}

TEST_F(DataManagerTest, ExpAndRankRaiseOnlyOnRealChange) {
    Changes exps, ranks;
    DataManager::SetExp(5);  // nobody listens yet
    EXPECT_EQ(DataManager::exp(), 5u);
    DataManager::OnExpChanged.Add([&](std::uint64_t a, std::uint64_t b) {
        exps.push_back({a, b});
    });
    DataManager::OnRankChanged.Add([&](std::uint64_t a, std::uint64_t b) {
        ranks.push_back({a, b});
    });
    // Storing the same value again must stay silent. Experience is already 5 here and rank is
    // still 0 below, so only 5 to 30 and 0 to 437 may reach the recorders, each as an old and new
    // pair.
    DataManager::SetExp(5);
    DataManager::SetExp(30);
    DataManager::SetRank(0);
    DataManager::SetRank(437);
    EXPECT_EQ(exps, (Changes{{5, 30}}));
    EXPECT_EQ(ranks, (Changes{{0, 437}}));
    // The value is stored before handlers run.
    DataManager::OnExpChanged.Add(
        [](std::uint64_t, std::uint64_t b) { EXPECT_EQ(DataManager::exp(), b); });
    DataManager::SetExp(31);
}

// A tier spans 100 points, so both edges of a band matter: 99 is still C- while 100 is C. From 800
// upward the tier stays A+, and UINT64_MAX shows that a huge value does not run past the last
// tier.
TEST_F(DataManagerTest, RankTiersAndProgress) {
    const std::vector<std::pair<std::uint64_t, std::string>> cases = {
        {0, "C-"},  {99, "C-"}, {100, "C"},  {199, "C"},  {250, "C+"},  {399, "B-"},
        {400, "B"}, {799, "A"}, {800, "A+"}, {850, "A+"}, {5000, "A+"}, {UINT64_MAX, "A+"}};
    for (const auto& [points, tier] : cases)
        EXPECT_EQ(DataManager::rankToString(points), tier) << points;
    DataManager::SetRank(437);
    // Progress is the part of the current hundred already earned: 437 is 37 points into its band,
    // which gives 0.37. At 800 the remainder is zero, so the bar starts empty again.
    EXPECT_FLOAT_EQ(DataManager::rankPercent(), 0.37f);
    DataManager::SetRank(800);
    EXPECT_FLOAT_EQ(DataManager::rankPercent(), 0.0f);
}

// The level equals the number of table entries not above the experience. For 59 these are 0 and
// 20, giving level 2; at 60 the third entry counts too, giving level 3. Past the last entry the
// level stays at 50.
TEST_F(DataManagerTest, LevelFromTheDefaultTable) {
    const std::vector<std::pair<std::uint64_t, std::int32_t>> cases = {
        {0, 1}, {19, 1}, {20, 2}, {59, 2}, {60, 3}, {256509, 49}, {256510, 50}, {9999999, 50}};
    for (const auto& [experience, level] : cases)
        EXPECT_EQ(DataManager::GetLevel(experience), level) << experience;
    EXPECT_EQ(DataManager::GetLevelStartExp(1), 0);
    EXPECT_EQ(DataManager::GetLevelStartExp(3), 60);
    EXPECT_EQ(DataManager::GetLevelStartExp(50), 256510);
    // Levels outside the table are clamped instead of being read out of bounds: 51 gives the start
    // of level 50, and 0 gives the start of level 1.
    EXPECT_EQ(DataManager::GetLevelStartExp(51), 256510);
    EXPECT_EQ(DataManager::GetLevelStartExp(0), 0);
}

// Loading title data also rebuilds the experience table when the map holds that key, so levels
// change at once. With 0,10,30 there are three levels: 29 is still level 2, and 1000 stops at
// level 3.
TEST_F(DataManagerTest, TitleDataExpTableReplacesTheTable) {
    DataManager::SetTitleData({{"expTable", "0,10,30"}, {"andVer", "1.2.0"}});
    EXPECT_EQ(DataManager::expTable, (std::vector<std::int32_t>{0, 10, 30}));
    EXPECT_EQ(DataManager::GetLevel(9), 1);
    EXPECT_EQ(DataManager::GetLevel(10), 2);
    EXPECT_EQ(DataManager::GetLevel(29), 2);
    EXPECT_EQ(DataManager::GetLevel(1000), 3);
    EXPECT_EQ(DataManager::TitleData->at("andVer"), "1.2.0");

    // A bad piece ends the table where it stands.
    DataManager::SetTitleData({{"expTable", "0, 15,x,90"}});
    // The space before 15 is accepted, the x stops the parse, and 90 is dropped although it is a
    // valid number. Skipping only the bad piece would shift later thresholds to the wrong level.
    EXPECT_EQ(DataManager::expTable, (std::vector<std::int32_t>{0, 15}));
    DataManager::SetTitleData({{"expTable", ""}});
    EXPECT_TRUE(DataManager::expTable.empty());
    // With no entries left, level lookups must still give usable answers: any experience counts as
    // level 1, and that level starts at 0.
    EXPECT_EQ(DataManager::GetLevel(500), 1);
    EXPECT_EQ(DataManager::GetLevelStartExp(1), 0);

    // A map without the key leaves the table alone.
    DataManager::SetTitleData({{"expTable", "0,5"}});
    DataManager::SetTitleData({{"iosVer", "1.0"}});
    EXPECT_EQ(DataManager::expTable, (std::vector<std::int32_t>{0, 5}));
}

// The single-entry overload edits a map that is already loaded and does not create one, so the
// optional stays unset on the first call. Once a map is present, even one without entries, the key
// is added.
TEST_F(DataManagerTest, SingleTitleDataEntryNeedsALoadedMap) {
    DataManager::SetTitleData("andVer", "2.0");
    EXPECT_FALSE(DataManager::TitleData.has_value());
    DataManager::SetTitleData(DataManager::StringMap{});
    DataManager::SetTitleData("andVer", "2.0");
    EXPECT_EQ(DataManager::TitleData->at("andVer"), "2.0");
}

TEST_F(DataManagerTest, StatisticsMapOntoTheProfile) {
    Changes exps;
    DataManager::OnExpChanged.Add([&](std::uint64_t a, std::uint64_t b) {
        exps.push_back({a, b});
    });
    // Ratings arrive as whole numbers scaled by 10000, so 15000005 becomes 1500.0005, 1234567
    // becomes 123.4567 and 600 becomes 0.06. The remaining known names are copied unscaled. A name
    // with no profile field, such as 0_win_season, is still kept in the stored list, hence nine
    // entries.
    DataManager::SetPlayerStatistics({{"lv", 7, 0},
                                      {"exp", 730, 0},
                                      {"rank", 212, 0},
                                      {"adRewardNextTime", 1700000000, 0},
                                      {"totalGO", 120, 0},
                                      {"rating", 15000005, 0},
                                      {"rd", 1234567, 0},
                                      {"volatility", 600, 0},
                                      {"0_win_season", 3, 2}});
    EXPECT_EQ(DataManager::lv, 7u);
    EXPECT_EQ(DataManager::exp(), 730u);
    EXPECT_EQ(exps, (Changes{{0, 730}}));
    EXPECT_EQ(DataManager::rank(), 212u);
    EXPECT_EQ(DataManager::NextAdRewardTime, 1700000000u);
    EXPECT_EQ(DataManager::TotalGO, 120u);
    EXPECT_DOUBLE_EQ(DataManager::glickoPlayer.Rating, 1500.0005);
    EXPECT_DOUBLE_EQ(DataManager::glickoPlayer.RatingDeviation, 123.4567);
    EXPECT_DOUBLE_EQ(DataManager::glickoPlayer.Volatility, 0.06);
    EXPECT_EQ(DataManager::PlayerStatistics->size(), 9u);

    DataManager::SetPlayerStatistics({{"rating", 15000000, 0}});
    EXPECT_DOUBLE_EQ(DataManager::glickoPlayer.Rating, 1500.0);
}

// The incoming values are signed while the profile fields are unsigned. A plain conversion of -1
// to 64 bits would give 18446744073709551615, so negative values have to end up as 0.
TEST_F(DataManagerTest, NegativeStatisticsDoNotWrapIntoHugeValues) {
    DataManager::SetPlayerStatistics({{"lv", -1, 0}, {"exp", -5, 0}, {"totalGO", -100, 0}});
    EXPECT_EQ(DataManager::lv, 0u);
    EXPECT_EQ(DataManager::exp(), 0u);
    EXPECT_EQ(DataManager::TotalGO, 0u);
}

// Owning otherPerkSlot raises perkMax to 2, and a later inventory without that item must not lower
// it. The handler is added after the first load, so two of the three loads are counted; the third
// raises the event even though perkMax stays the same.
TEST_F(DataManagerTest, SecondPerkSlotIsNeverTakenBack) {
    int raised = 0;
    DataManager::SetUserInventory({Item("gun1", "a")});
    EXPECT_EQ(DataManager::perkMax, 1u);
    DataManager::OnInventoryChanged.Add([&] { ++raised; });
    DataManager::SetUserInventory({Item("gun1", "a"), Item("otherPerkSlot", "b")});
    EXPECT_EQ(DataManager::perkMax, 2u);
    DataManager::SetUserInventory({Item("gun1", "a")});
    EXPECT_EQ(DataManager::perkMax, 2u);
    EXPECT_EQ(raised, 2);
}

TEST_F(DataManagerTest, InventoryLookupAndRemoval) {
    EXPECT_FALSE(DataManager::FindInventryItemByID("gun1").has_value());
    EXPECT_FALSE(DataManager::RemoveInventoryItem("a"));

    int raised = 0;
    DataManager::OnInventoryChanged.Add([&] { ++raised; });
    DataManager::SetUserInventory({Item("perk3", "a"), Item("perk3", "b"), Item("cat2", "c")});
    // Clears the count from the load above, so the final check covers only the lookups and
    // removals.
    raised = 0;
    EXPECT_EQ(DataManager::FindInventryItemByID("perk3")->itemInstanceId, "a");
    EXPECT_FALSE(DataManager::FindInventryItemByID("perk9").has_value());
    // Removal goes by instance id, not item id: taking out "a" leaves the second perk3, which the
    // lookup then returns as the first match. A second removal of "a" finds nothing and reports
    // false. Removal raises no inventory event.
    EXPECT_TRUE(DataManager::RemoveInventoryItem("a"));
    EXPECT_FALSE(DataManager::RemoveInventoryItem("a"));
    EXPECT_EQ(DataManager::FindInventryItemByID("perk3")->itemInstanceId, "b");
    EXPECT_EQ(DataManager::UserInventory->size(), 2u);
    EXPECT_EQ(raised, 0);
}

TEST_F(DataManagerTest, ReadOnlyDataGivesEquipmentAndPerks) {
    // perkMax is raised from its initial 1 before the load, and the stored string then yields two
    // perks, one for range and one for attack. Serializing gives the same string back.
    DataManager::perkMax = 2;
    DataManager::SetUserReadOnlyData({{"gun", {"gun4", 1}}, {"perks", {"61", 1}}});
    EXPECT_EQ(DataManager::CurrentGunID(), "gun4");
    EXPECT_EQ(DataManager::CurrentCatID(), "cat1");
    EXPECT_EQ(DataManager::CurrentDecoID(), "");
    EXPECT_EQ(DataManager::Perks().Range(), 1);
    EXPECT_EQ(DataManager::Perks().Attack(), 1);
    EXPECT_EQ(DataManager::Perks().Serialize(), "61");

    DataManager::SetCurrentDecoID("deco3");
    DataManager::SetCurrentGunID("gun2");
    EXPECT_EQ(DataManager::CurrentDecoID(), "deco3");
    EXPECT_EQ(DataManager::CurrentGunID(), "gun2");
    EXPECT_EQ(DataManager::UserReadOnlyData->at("deco").value, "deco3");

    // Without "perks" the equipped set is left as it was.
    DataManager::SetUserReadOnlyData({{"cat", {"cat5", 2}}});
    EXPECT_EQ(DataManager::CurrentCatID(), "cat5");
    // A new map replaces the old one whole and is not merged with it. The gun2 set above is
    // therefore gone, and the gun falls back to its default, gun1.
    EXPECT_EQ(DataManager::CurrentGunID(), "gun1");
    EXPECT_EQ(DataManager::Perks().Serialize(), "61");
}

TEST_F(DataManagerTest, EquipmentBeforeAnyReadOnlyData) {
    EXPECT_EQ(DataManager::CurrentGunID(), "gun1");
    EXPECT_EQ(DataManager::CurrentCatID(), "cat1");
    EXPECT_EQ(DataManager::CurrentDecoID(), "");
    // Unlike a single title data or currency entry, an equipment change is kept even when no map
    // has been loaded before.
    DataManager::SetCurrentCatID("cat2");
    EXPECT_EQ(DataManager::CurrentCatID(), "cat2");
}

TEST_F(DataManagerTest, VirtualCurrency) {
    int raised = 0;
    EXPECT_EQ(DataManager::GetVC("GO"), 0);
    EXPECT_EQ(DataManager::GetTotalGold(), 0);
    DataManager::OnVCChanged.Add([&] { ++raised; });
    DataManager::SetUserVirtualCurrency("GO", 5);  // nothing loaded
    EXPECT_FALSE(DataManager::UserVirtualCurrency.has_value());

    DataManager::SetUserVirtualCurrency(DataManager::CurrencyMap{{"GO", 100}, {"CA", 40}});
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(DataManager::GetTotalGold(), 100);
    DataManager::SetUserVirtualCurrency("FG", 30);  // not in the map
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(DataManager::GetVC("FG"), 0);
    // A single balance is written only if its currency is already in the loaded map. The FG update
    // above was dropped without an event, while CA exists, so it changes and raises one.
    DataManager::SetUserVirtualCurrency("CA", 55);
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(DataManager::GetVC("CA"), 55);

    DataManager::SetUserVirtualCurrency(
        DataManager::CurrencyMap{{"GO", INT32_MAX}, {"FG", INT32_MAX}});
    // Total gold adds GO and FG in 64 bits. Two balances of 2147483647 make 4294967294, which
    // would overflow a 32-bit sum.
    EXPECT_EQ(DataManager::GetTotalGold(), 2 * std::int64_t{INT32_MAX});
}

TEST_F(DataManagerTest, CatalogAndStoreLookups) {
    EXPECT_FALSE(DataManager::FindCatalogItemByID("gun1").has_value());
    EXPECT_FALSE(DataManager::FindStoreItemByID("gun1").has_value());
    backend::CatalogItem first, second;
    first.itemId = second.itemId = "gun1";
    first.displayName = "first";
    second.displayName = "second";
    DataManager::CatalogItems = {first, second};
    DataManager::StoreItems = {{"gun1", {{"CA", 300}}, std::nullopt}};
    // Two catalog entries share the id gun1, and the lookup returns the one listed first.
    EXPECT_EQ(DataManager::FindCatalogItemByID("gun1")->displayName, "first");
    EXPECT_FALSE(DataManager::FindCatalogItemByID("gun2").has_value());
    EXPECT_EQ(DataManager::FindStoreItemByID("gun1")->virtualCurrencyPrices.at("CA"), 300u);
    EXPECT_FALSE(DataManager::FindStoreItemByID("gun2").has_value());
}

TEST_F(DataManagerTest, UpdateDisplayName) {
    std::vector<std::string> requests;
    std::vector<std::string> answers;
    DataManager::DisplayNameCallback pending;
    const auto record = [&](const std::string& answer) { answers.push_back(answer); };

    // No backend client yet: a clear failure, never success.
    DataManager::UpdateDisplayName("Tama", record);
    EXPECT_EQ(answers, (std::vector<std::string>{DataManager::kNoDisplayNameService}));
    EXPECT_FALSE(DataManager::DisplayName.has_value());

    DataManager::SetDisplayNameRequest(
        [&](const std::string& name, DataManager::DisplayNameCallback done) {
            requests.push_back(name);
            // The callback is held back instead of being answered here, so the case can look at
            // the state while a request is still open and then choose the backend's answer itself.
            pending = std::move(done);
        });
    answers.clear();
    DataManager::UpdateDisplayName("Tama", record);
    EXPECT_EQ(requests, std::vector<std::string>{"Tama"});
    EXPECT_TRUE(answers.empty());  // waits for the backend
    pending("Name not available");
    EXPECT_EQ(answers, std::vector<std::string>{"Name not available"});
    // The name is stored once the backend accepts it, not when the request is sent, so a refusal
    // leaves it unset. The next call with the same name is therefore a change again and sends a
    // second request.
    EXPECT_FALSE(DataManager::DisplayName.has_value());

    DataManager::UpdateDisplayName("Tama", record);
    pending("");
    EXPECT_EQ(DataManager::DisplayName, "Tama");
    EXPECT_EQ(answers.back(), "");

    // Unchanged (ordinal comparison): no request, answered at once.
    DataManager::UpdateDisplayName("Tama", record);
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers.back(), "");
    DataManager::UpdateDisplayName("tama", record);
    EXPECT_EQ(requests.size(), 3u);
}

TEST_F(DataManagerTest, EmptyNameStillDiffersFromNoName) {
    std::vector<std::string> requests;
    DataManager::SetDisplayNameRequest(
        [&](const std::string& name, DataManager::DisplayNameCallback done) {
            requests.push_back(name);
            done("");
        });
    // The null callback is deliberate: the backend answers at once, and the update has to finish
    // without a caller to tell.
    DataManager::UpdateDisplayName("", nullptr);
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(DataManager::DisplayName, "");
}

TEST_F(DataManagerTest, ResetRestoresEverythingAndDropsHandlers) {
    int raised = 0;
    DataManager::OnVCChanged.Add([&] { ++raised; });
    DataManager::SetExp(40);
    DataManager::perkMax = 2;
    DataManager::glickoPlayer.Rating = 1800;
    DataManager::SetTitleData({{"expTable", "0,1"}});
    DataManager::SetUserReadOnlyData({{"perks", {"3", 0}}});
    DataManager::ResetForTests();
    // This would raise the currency event if the handler had survived the reset, so a count of 0
    // proves that reset drops subscribers as well as values.
    DataManager::SetUserVirtualCurrency(DataManager::CurrencyMap{});
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(DataManager::exp(), 0u);
    EXPECT_EQ(DataManager::perkMax, 1u);
    EXPECT_DOUBLE_EQ(DataManager::glickoPlayer.Rating, 1500);
    EXPECT_EQ(DataManager::expTable.size(), 50u);
    EXPECT_TRUE(DataManager::Perks().GetPerkList().empty());
}

}  // namespace
}  // namespace zephurra
