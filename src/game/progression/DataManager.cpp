/*
 * Keeps the player's profile and the game's title data in static members, one set for the whole
 * process. The Set methods store what they are given and derive further fields from it: statistics
 * fill level, experience, rank and rating, the inventory sets the perk slots, read-only data the
 * perks, and title data the experience table. Optional members stay empty until their first data
 * arrives, and lookups then give a fallback. Events are raised after the new value is stored.
 */
#include "game/progression/DataManager.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "services/backend/api/ExperienceTable.h"

namespace zephurra {

namespace {

constexpr const char* kOtherPerkSlot = "otherPerkSlot";

// Statistics hold 32-bit signed values; a negative one has no meaning for the unsigned fields
// and is taken as 0 rather than wrapped into an enormous number.
std::uint64_t Widen(std::int32_t value) {
    // For example -5 gives 0, where a plain cast would give 18446744073709551611.
    return value < 0 ? 0 : static_cast<std::uint64_t>(value);
}

}  // namespace

// Goes to 2 once SetUserInventory finds the item for the second slot.
std::uint32_t DataManager::perkMax = 1;
// Rating, deviation and volatility of a player without results, in use until statistics replace
// them.
Glicko2::GlickoPlayer DataManager::glickoPlayer{1500.0, 350.0, 0.06};
// Lowest first, 100 rank points to a tier; rankToString indexes this directly.
const std::array<std::string, 9> DataManager::rankTiers = {"C-", "C",  "C+", "B-", "B",
                                                           "B+", "A-", "A",  "A+"};
std::uint64_t DataManager::lv = 1;
std::optional<std::string> DataManager::DisplayName;
std::uint64_t DataManager::NextAdRewardTime = 0;
std::uint64_t DataManager::TotalGO = 0;
std::optional<std::vector<backend::StatisticValue>> DataManager::PlayerStatistics;
std::optional<std::vector<backend::ItemInstance>> DataManager::UserInventory;
std::optional<DataManager::ReadOnlyData> DataManager::UserReadOnlyData;
// The built-in table serves until SetTitleData brings another.
std::vector<std::int32_t> DataManager::expTable = backend::ExperienceTable::Default();
std::optional<DataManager::StringMap> DataManager::TitleData;
std::optional<std::vector<backend::TitleNewsItem>> DataManager::TitleNews;
std::optional<DataManager::CurrencyMap> DataManager::UserVirtualCurrency;
std::optional<std::vector<backend::CatalogItem>> DataManager::CatalogItems;
std::optional<std::vector<backend::StoreItem>> DataManager::StoreItems;

engine::Event<std::uint64_t, std::uint64_t> DataManager::OnExpChanged;
engine::Event<std::uint64_t, std::uint64_t> DataManager::OnRankChanged;
engine::Event<> DataManager::OnInventoryChanged;
engine::Event<> DataManager::OnVCChanged;

std::uint64_t DataManager::expValue = 0;
std::uint64_t DataManager::rankValue = 0;
PerkParam DataManager::perks;
DataManager::DisplayNameRequest DataManager::displayNameRequest;

std::uint64_t DataManager::exp() {
    return expValue;
}

void DataManager::SetExp(std::uint64_t value) {
    const std::uint64_t previous = expValue;
    // Stored before the event, so a handler that calls exp() reads the new value. Setting the same
    // value again raises nothing.
    expValue = value;
    if (OnExpChanged.HasHandlers() && previous != value)
        OnExpChanged(previous, value);
}

std::uint64_t DataManager::rank() {
    return rankValue;
}

void DataManager::SetRank(std::uint64_t value) {
    const std::uint64_t previous = rankValue;
    // Same order and same rule as in SetExp.
    rankValue = value;
    if (OnRankChanged.HasHandlers() && previous != value)
        OnRankChanged(previous, value);
}

std::string DataManager::rankToString(std::uint64_t r) {
    // Rank 250 gives index 2, "C+". From 800 on the index is held at the last tier, so 950 gives
    // "A+" instead of reading past the array.
    const std::uint64_t tier = std::min<std::uint64_t>(r / 100, rankTiers.size() - 1);
    return rankTiers[tier];
}

float DataManager::rankPercent() {
    // The progress within the current tier: rank 250 gives 0.5. It starts over every 100 points
    // even beyond the last tier, so 950 also gives 0.5.
    return static_cast<float>(rankValue % 100) / 100.0f;
}

std::int32_t DataManager::GetLevel(std::uint64_t experience) {
    // Depends on the table currently loaded, so the same experience can give another level after
    // SetTitleData.
    return backend::ExperienceTable::LevelOf(expTable, experience);
}

std::int32_t DataManager::GetLevelStartExp(std::int32_t level) {
    // A title-data table that failed to parse can be empty; level 1 then starts at nothing.
    return backend::ExperienceTable::LevelStartExp(expTable, level);
}

void DataManager::SetDisplayName(const std::string& newName) {
    // Changes the local copy only; UpdateDisplayName is the one that sends a request.
    DisplayName = newName;
}

void DataManager::UpdateDisplayName(const std::string& newName, DisplayNameCallback callback) {
    // Holds the callback by reference, so it may be used only before this method returns. The
    // handler given to the request copies the name and the callback because it can run later.
    const auto answer = [&callback](const std::string& text) {
        if (callback)
            callback(text);
    };
    // An unchanged name counts as a success at once, with no request sent.
    if (DisplayName.has_value() && *DisplayName == newName) {
        answer("");
        return;
    }
    if (!displayNameRequest) {
        answer(kNoDisplayNameService);
        return;
    }
    displayNameRequest(newName, [newName, callback](const std::string& text) {
        // An empty text means success. The name is stored before the callback runs, so the
        // callback already sees it; on an error the old name stays.
        if (text.empty())
            DisplayName = newName;
        if (callback)
            callback(text);
    });
}

void DataManager::SetDisplayNameRequest(DisplayNameRequest request) {
    displayNameRequest = std::move(request);
}

void DataManager::SetPlayerStatistics(std::vector<backend::StatisticValue> list) {
    // The list is replaced whole, but a field whose statistic is missing from it keeps its value.
    // Handlers raised inside the loop see later entries not yet applied.
    PlayerStatistics = std::move(list);
    for (const auto& statistic : *PlayerStatistics) {
        const std::string& name = statistic.name;
        const std::int32_t value = statistic.value;
        // The three rating values arrive as integers scaled by 10000: 15000000 becomes 1500.0 and
        // 600 becomes 0.06.
        if (name == "lv")
            lv = Widen(value);
        else if (name == "exp")
            SetExp(Widen(value));
        else if (name == "rank")
            SetRank(Widen(value));
        else if (name == "adRewardNextTime")
            NextAdRewardTime = Widen(value);
        else if (name == "totalGO")
            TotalGO = Widen(value);
        else if (name == "rating")
            glickoPlayer.Rating = value / 10000.0;
        else if (name == "rd")
            glickoPlayer.RatingDeviation = value / 10000.0;
        else if (name == "volatility")
            glickoPlayer.Volatility = value / 10000.0;
    }
}

void DataManager::SetUserInventory(std::vector<backend::ItemInstance> list) {
    UserInventory = std::move(list);
    const bool ownsSecondSlot = std::any_of(
        UserInventory->begin(), UserInventory->end(),
        [](const backend::ItemInstance& item) { return item.itemId == kOtherPerkSlot; });
    // Only ever raises the limit; a list without the item leaves perkMax as it was.
    if (ownsSecondSlot)
        perkMax = 2;
    // Raised on each call, without comparing the new list with the old one.
    if (OnInventoryChanged.HasHandlers())
        OnInventoryChanged();
}

std::optional<backend::ItemInstance> DataManager::FindInventryItemByID(const std::string& itemID) {
    // No inventory yet and item not owned give the same empty result. A hit is returned as a copy,
    // so changing it does not touch the inventory.
    if (!UserInventory.has_value())
        return std::nullopt;
    for (const auto& item : *UserInventory) {
        if (item.itemId == itemID)
            return item;
    }
    return std::nullopt;
}

bool DataManager::RemoveInventoryItem(const std::string& ItemInstanceId) {
    if (!UserInventory.has_value())
        return false;
    // Matches the instance id, which picks out one owned piece, whereas FindInventryItemByID
    // matches the item id that several pieces may share.
    const auto it = std::find_if(
        UserInventory->begin(), UserInventory->end(),
        [&](const backend::ItemInstance& item) { return item.itemInstanceId == ItemInstanceId; });
    if (it == UserInventory->end())
        return false;
    UserInventory->erase(it);
    return true;
}

void DataManager::SetUserReadOnlyData(ReadOnlyData map) {
    UserReadOnlyData = std::move(map);
    // Without a "perks" entry the perks read earlier stay in force.
    if (const auto it = UserReadOnlyData->find("perks"); it != UserReadOnlyData->end())
        perks.Deserialize(it->second.value);
}

std::string DataManager::ReadOnlyValue(const std::string& key, const std::string& fallback) {
    if (!UserReadOnlyData.has_value())
        return fallback;
    const auto it = UserReadOnlyData->find(key);
    // The fallback stands in for a missing key or missing data, not for a stored value that
    // happens to be empty.
    return it == UserReadOnlyData->end() ? fallback : it->second.value;
}

// Writes the local map only and sends nothing. An absent key is added.
void DataManager::SetReadOnlyValue(const std::string& key, const std::string& value) {
    // Equipment can be set before any read-only data arrived (a new player's first sign-in);
    // the map is made then instead of failing.
    if (!UserReadOnlyData.has_value())
        UserReadOnlyData.emplace();
    (*UserReadOnlyData)[key].value = value;
}

std::string DataManager::CurrentGunID() {
    // The id given here is used until a gun has been stored.
    return ReadOnlyValue("gun", "gun1");
}
std::string DataManager::CurrentCatID() {
    return ReadOnlyValue("cat", "cat1");
}
std::string DataManager::CurrentDecoID() {
    return ReadOnlyValue("deco", "");
}
void DataManager::SetCurrentGunID(const std::string& value) {
    SetReadOnlyValue("gun", value);
}
void DataManager::SetCurrentCatID(const std::string& value) {
    SetReadOnlyValue("cat", value);
}
void DataManager::SetCurrentDecoID(const std::string& value) {
    SetReadOnlyValue("deco", value);
}

PerkParam& DataManager::Perks() {
    return perks;
}

void DataManager::SetTitleData(StringMap map) {
    TitleData = std::move(map);
    // Searches the member because the parameter has been moved from. Without the key, expTable
    // keeps its present table.
    const auto it = TitleData->find(backend::ExperienceTable::kTitleDataKey);
    if (it == TitleData->end())
        return;
    // The entries before a bad piece stay, as the table was read up to there.
    std::optional<std::string> badPiece;
    expTable = backend::ExperienceTable::Parse(it->second, &badPiece);
    if (badPiece)
        engine::Log::Warningf("expTable: \"{}\" is not an integer", *badPiece);
}

void DataManager::SetTitleData(const std::string& key, const std::string& value) {
    // Ignored until a whole map has arrived. The experience table is not parsed again, even if its
    // key is the one set.
    if (TitleData.has_value())
        (*TitleData)[key] = value;
}

void DataManager::SetTitleNews(std::vector<backend::TitleNewsItem> list) {
    TitleNews = std::move(list);
}

void DataManager::SetUserVirtualCurrency(CurrencyMap map) {
    UserVirtualCurrency = std::move(map);
    if (OnVCChanged.HasHandlers())
        OnVCChanged();
}

void DataManager::SetUserVirtualCurrency(const std::string& VCcode, std::int32_t balance) {
    if (!UserVirtualCurrency.has_value())
        return;
    // Updates only a currency the map already lists; an unknown code is dropped without an event.
    const auto it = UserVirtualCurrency->find(VCcode);
    if (it == UserVirtualCurrency->end())
        return;
    it->second = balance;
    if (OnVCChanged.HasHandlers())
        OnVCChanged();
}

std::int32_t DataManager::GetVC(const std::string& VCcode) {
    // Zero stands for no balances yet and for an unknown code as well as for an empty balance.
    if (!UserVirtualCurrency.has_value())
        return 0;
    const auto it = UserVirtualCurrency->find(VCcode);
    return it == UserVirtualCurrency->end() ? 0 : it->second;
}

std::int64_t DataManager::GetTotalGold() {
    // Widened before adding, since two 32-bit balances can exceed that type: 2000000000 twice
    // makes 4000000000.
    return std::int64_t{GetVC("GO")} + std::int64_t{GetVC("FG")};
}

std::optional<backend::CatalogItem> DataManager::FindCatalogItemByID(const std::string& itemID) {
    if (!CatalogItems.has_value())
        return std::nullopt;
    // The first match wins, and the caller gets a copy.
    for (const auto& item : *CatalogItems) {
        if (item.itemId == itemID)
            return item;
    }
    return std::nullopt;
}

std::optional<backend::StoreItem> DataManager::FindStoreItemByID(const std::string& itemID) {
    if (!StoreItems.has_value())
        return std::nullopt;
    for (const auto& item : *StoreItems) {
        if (item.itemId == itemID)
            return item;
    }
    return std::nullopt;
}

void DataManager::ResetForTests() {
    // Every static member has to be put back here, or its value carries over into the next test.
    perkMax = 1;
    glickoPlayer = Glicko2::GlickoPlayer(1500.0, 350.0, 0.06);
    lv = 1;
    DisplayName.reset();
    NextAdRewardTime = 0;
    TotalGO = 0;
    PlayerStatistics.reset();
    UserInventory.reset();
    UserReadOnlyData.reset();
    expTable = backend::ExperienceTable::Default();
    TitleData.reset();
    TitleNews.reset();
    UserVirtualCurrency.reset();
    CatalogItems.reset();
    StoreItems.reset();
    OnExpChanged.Clear();
    OnRankChanged.Clear();
    OnInventoryChanged.Clear();
    OnVCChanged.Clear();
    // Assigned directly instead of through SetExp and SetRank, so the reset raises no events.
    expValue = 0;
    rankValue = 0;
    perks = PerkParam();
    displayNameRequest = nullptr;
}

}  // namespace zephurra
