#pragma once
// What the game knows of the signed-in player and of the title, in memory, as the backend
// delivered it. Filled at every sign-in and patched after backend calls; nothing is persisted
// here. A static class: plain values are public statics, values with rules (change events,
// derived or get-only values) are reached through functions. An empty optional means "not
// loaded", which lookups answer with nothing or 0.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "game/progression/GlickoPlayer.h"
#include "game/tank/PerkParam.h"
#include "services/backend/api/CatalogItem.h"
#include "services/backend/api/ItemInstance.h"
#include "services/backend/api/StatisticValue.h"
#include "services/backend/api/StoreItem.h"
#include "services/backend/api/TitleNewsItem.h"
#include "services/backend/api/UserDataRecord.h"

namespace zephurra {

class DataManager {
  public:
    DataManager() = delete;

    using ReadOnlyData = std::map<std::string, backend::UserDataRecord>;
    using StringMap = std::map<std::string, std::string>;
    using CurrencyMap = std::map<std::string, std::int32_t>;
    // Receives the backend's answer to a display-name change: "" on success, else the message.
    using DisplayNameCallback = std::function<void(const std::string& answer)>;
    // Sends a display-name change to the backend; installed by the backend client.
    using DisplayNameRequest =
        std::function<void(const std::string& newName, DisplayNameCallback done)>;

    // Answer given when a name change is asked for before the backend client is in place.
    static constexpr const char* kNoDisplayNameService =
        "UpdateDisplayName: the backend is not available";

    // Perks that may be equipped at once; 2 once "otherPerkSlot" is owned, never lowered.
    static std::uint32_t perkMax;
    static Glicko2::GlickoPlayer glickoPlayer;
    static const std::array<std::string, 9> rankTiers;
    // The level as the backend reports it; never derived locally.
    static std::uint64_t lv;
    static std::optional<std::string> DisplayName;
    // Unix seconds from which the next rewarded advertisement may be claimed.
    static std::uint64_t NextAdRewardTime;
    // Real-money purchases in hundredths; only zero versus non-zero matters.
    static std::uint64_t TotalGO;
    static std::optional<std::vector<backend::StatisticValue>> PlayerStatistics;
    static std::optional<std::vector<backend::ItemInstance>> UserInventory;
    static std::optional<ReadOnlyData> UserReadOnlyData;
    // Experience at which each level starts; entry L-1 belongs to level L.
    static std::vector<std::int32_t> expTable;
    static std::optional<StringMap> TitleData;
    static std::optional<std::vector<backend::TitleNewsItem>> TitleNews;
    static std::optional<CurrencyMap> UserVirtualCurrency;
    static std::optional<std::vector<backend::CatalogItem>> CatalogItems;
    static std::optional<std::vector<backend::StoreItem>> StoreItems;

    // Raised only when a handler is subscribed, and for exp and rank only on a real change.
    static engine::Event<std::uint64_t, std::uint64_t> OnExpChanged;
    static engine::Event<std::uint64_t, std::uint64_t> OnRankChanged;
    static engine::Event<> OnInventoryChanged;
    static engine::Event<> OnVCChanged;

    static std::uint64_t exp();
    static void SetExp(std::uint64_t value);
    // Rank points, 100 to a tier.
    static std::uint64_t rank();
    static void SetRank(std::uint64_t value);
    static std::string rankToString(std::uint64_t r);
    // Progress inside the current tier, 0.00 to 0.99.
    static float rankPercent();

    // Level for an amount of experience by expTable (1 when the table is empty).
    static std::int32_t GetLevel(std::uint64_t experience);
    // Experience at which a level starts; the index is clamped into the table.
    static std::int32_t GetLevelStartExp(std::int32_t level);

    static void SetDisplayName(const std::string& newName);
    // Asks the backend only when the name differs; an unchanged name is answered "" at once.
    static void UpdateDisplayName(const std::string& newName, DisplayNameCallback callback);
    static void SetDisplayNameRequest(DisplayNameRequest request);

    // Stores the list and copies the known statistics into the profile.
    static void SetPlayerStatistics(std::vector<backend::StatisticValue> list);

    static void SetUserInventory(std::vector<backend::ItemInstance> list);
    static std::optional<backend::ItemInstance> FindInventryItemByID(const std::string& itemID);
    // Removes the first item with that instance id; raises no event.
    static bool RemoveInventoryItem(const std::string& ItemInstanceId);

    // Stores the map and restores the equipped perks from its "perks" record.
    static void SetUserReadOnlyData(ReadOnlyData map);
    static std::string CurrentGunID();
    static std::string CurrentCatID();
    static std::string CurrentDecoID();
    // These change only the local copy; the caller sends the change to the backend.
    static void SetCurrentGunID(const std::string& value);
    static void SetCurrentCatID(const std::string& value);
    static void SetCurrentDecoID(const std::string& value);
    static PerkParam& Perks();

    // Stores the map; an "expTable" entry replaces the experience table.
    static void SetTitleData(StringMap map);
    // Patches one entry of a loaded map; does nothing before title data is loaded.
    static void SetTitleData(const std::string& key, const std::string& value);
    static void SetTitleNews(std::vector<backend::TitleNewsItem> list);

    static void SetUserVirtualCurrency(CurrencyMap map);
    // Changes a balance already in the map; an unknown code is ignored.
    static void SetUserVirtualCurrency(const std::string& VCcode, std::int32_t balance);
    static std::int32_t GetVC(const std::string& VCcode);
    // "GO" plus "FG"; wide enough that the sum cannot overflow.
    static std::int64_t GetTotalGold();

    static std::optional<backend::CatalogItem> FindCatalogItemByID(const std::string& itemID);
    static std::optional<backend::StoreItem> FindStoreItemByID(const std::string& itemID);

    // Restores every initial value, drops all event handlers and the display-name request.
    static void ResetForTests();

  private:
    static std::uint64_t expValue;
    static std::uint64_t rankValue;
    static PerkParam perks;
    static DisplayNameRequest displayNameRequest;

    static void SetReadOnlyValue(const std::string& key, const std::string& value);
    static std::string ReadOnlyValue(const std::string& key, const std::string& fallback);
};

}  // namespace zephurra
