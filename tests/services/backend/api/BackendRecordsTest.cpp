/*
 * Pins the JSON form of the backend's records by setting literal wire text beside the record it
 * stands for. ExpectWireForm takes such pairs, while direct FromJson calls cover shorter input
 * that must still read as the same record. The table at the end holds the opposite cases: valid
 * JSON that must be refused with a reason. Renaming a wire field or changing what may be left out
 * shows up here.
 */
#include <gtest/gtest.h>

#include <string>

#include "WireForm.h"
#include "services/backend/api/CatalogItem.h"
#include "services/backend/api/ItemInstance.h"
#include "services/backend/api/RecordJson.h"
#include "services/backend/api/StatisticValue.h"
#include "services/backend/api/StoreItem.h"
#include "services/backend/api/TitleNewsItem.h"
#include "services/backend/api/UserDataRecord.h"
#include "services/backend/api/VirtualCurrencyBalances.h"

namespace backend {
namespace {

using nlohmann::json;

TEST(BackendRecords, StatisticValue) {
    ExpectWireForm<StatisticValue>(R"({"name": "rating", "value": -15000000, "version": 3})",
                                   {"rating", -15000000, 3});
}

TEST(BackendRecords, ItemInstanceWithEveryField) {
    // The values follow the order of the struct's fields, so moving a field there changes what is
    // set here. Custom data maps text to text, which is why lv is "2" and not 2.
    ItemInstance item{"perk3", "A1B2",     "perk", "Speed", {{"lv", "2"}, {"note", "x"}},
                      3,       1700000000, "CA",   250};
    ExpectWireForm<ItemInstance>(R"({"itemId": "perk3", "itemInstanceId": "A1B2",
        "itemClass": "perk", "displayName": "Speed", "customData": {"lv": "2", "note": "x"},
        "remainingUses": 3, "purchaseDate": 1700000000, "unitCurrency": "CA",
        "unitPrice": 250})",
                                 item);
}

TEST(BackendRecords, ItemInstanceWithOptionalFieldsAbsent) {
    // The five empty braces are the custom data map and four optionals. On the wire the empty map
    // is still written as {}, while the absent optionals have no key.
    const ItemInstance item{"gun1", "I1", "gun", "初期アイテムgun1", {}, {}, {}, {}, {}};
    ExpectWireForm<ItemInstance>(R"({"itemId": "gun1", "itemInstanceId": "I1",
        "itemClass": "gun", "displayName": "初期アイテムgun1", "customData": {}})",
                                 item);
    // A granted item arrives without custom data at all; null optionals read as absent.
    const auto bare = FromJson<ItemInstance>(json::parse(R"({"itemId": "gun1",
        "itemInstanceId": "I1", "itemClass": "gun", "displayName": "初期アイテムgun1",
        "remainingUses": null})"));
    ASSERT_TRUE(bare.has_value());
    // The bare text lacks customData and has a null remainingUses, yet must equal the same item: a
    // missing map reads as empty and null reads as absent.
    EXPECT_EQ(*bare, item);
}

TEST(BackendRecords, UserDataRecord) {
    // The value stays text even when it looks like a number, so "52" is not turned into 52.
    ExpectWireForm<UserDataRecord>(R"({"value": "52", "lastUpdated": 1700000001})",
                                   {"52", 1700000001});
    const auto bare = FromJson<UserDataRecord>(json::parse(R"({"value": "gun2"})"));
    ASSERT_TRUE(bare.has_value());
    // A missing lastUpdated reads as 0 and is no reason to refuse the record.
    EXPECT_EQ(*bare, (UserDataRecord{"gun2", 0}));
}

TEST(BackendRecords, CatalogItemWithEveryField) {
    CatalogItem item;
    item.itemId = "lootboxgun";
    item.itemClass = "prize";
    item.displayName = "Weapon box";
    item.description = "One weapon";
    // Here custom data is a single string that happens to hold JSON, unlike the map in
    // ItemInstance. It is carried unparsed, so its quotes appear escaped on the wire.
    item.customData = R"({"name":{"en":"Box"}})";
    item.virtualCurrencyPrices = {{"CA", 300}, {"GO", 50}};
    item.tags = {"box", "weekly"};
    item.usageCount = 1;
    // Container and bundle both pair a list of items with currency amounts, but under different
    // wire names: itemContents and virtualCurrencyContents against bundledItems and
    // bundledVirtualCurrencies.
    item.container = CatalogItemContainer{{"gun2", "gun3"}, {{"FG", 20}}};
    item.bundle = CatalogItemBundle{{"deco1"}, {{"CA", 100}}};
    ExpectWireForm<CatalogItem>(R"({"itemId": "lootboxgun", "itemClass": "prize",
        "displayName": "Weapon box", "description": "One weapon",
        "customData": "{\"name\":{\"en\":\"Box\"}}",
        "virtualCurrencyPrices": {"CA": 300, "GO": 50}, "tags": ["box", "weekly"],
        "usageCount": 1,
        "container": {"itemContents": ["gun2", "gun3"], "virtualCurrencyContents": {"FG": 20}},
        "bundle": {"bundledItems": ["deco1"], "bundledVirtualCurrencies": {"CA": 100}}})",
                                item);
}

TEST(BackendRecords, CatalogItemWithOptionalFieldsAbsent) {
    CatalogItem item;
    item.itemId = "gun1";
    item.itemClass = "gun";
    item.displayName = "Cannon";
    item.description = "";
    // Empty prices and tags are still written, while the custom data, usage count, container and
    // bundle are left out.
    ExpectWireForm<CatalogItem>(R"({"itemId": "gun1", "itemClass": "gun",
        "displayName": "Cannon", "description": "", "virtualCurrencyPrices": {}, "tags": []})",
                                item);
    const auto bare = FromJson<CatalogItem>(json::parse(
        R"({"itemId": "gun1", "itemClass": "gun", "displayName": "Cannon", "description": ""})"));
    ASSERT_TRUE(bare.has_value());
    // Prices and tags may also be missing when read, and then come out empty.
    EXPECT_EQ(*bare, item);
}

TEST(BackendRecords, StoreItem) {
    ExpectWireForm<StoreItem>(R"({"itemId": "gun4", "virtualCurrencyPrices": {"GO": 120},
        "customData": "{\"lv\":5}"})",
                              {"gun4", {{"GO", 120}}, R"({"lv":5})"});
    // No custom data is nullopt and leaves out the key; an empty price map is still written as {}.
    ExpectWireForm<StoreItem>(R"({"itemId": "gold600", "virtualCurrencyPrices": {}})",
                              {"gold600", {}, std::nullopt});
}

TEST(BackendRecords, TitleNewsItem) {
    ExpectWireForm<TitleNewsItem>(
        R"({"title": "Update", "body": "New stage", "timestamp": 1700000002})",
        {"Update", "New stage", 1700000002});
}

TEST(BackendRecords, VirtualCurrencyBalances) {
    // The currency codes are themselves the keys of the object, with no field name around them.
    // Balances may be negative, as -3 shows, though a catalog price may not. The outer braces are
    // the record, the next ones its map.
    ExpectWireForm<VirtualCurrencyBalances>(R"({"CA": 120, "FG": -3, "GO": 0})",
                                            {{{"CA", 120}, {"FG", -3}, {"GO", 0}}});
    ExpectWireForm<VirtualCurrencyBalances>(R"({})", {});
}

TEST(BackendRecords, ListsOfRecordsRead) {
    const auto list = FromJson<std::vector<StatisticValue>>(
        json::parse(R"([{"name": "lv", "value": 4, "version": 0}, {"name": "exp", "value": 90}])"));
    ASSERT_TRUE(list.has_value());
    // The second entry has no version and reads as 0. The list keeps the order of the wire.
    EXPECT_EQ(*list, (std::vector<StatisticValue>{{"lv", 4, 0}, {"exp", 90, 0}}));
}

template <typename T>
bool Refused(const json& wire, std::string* error) {
    // Gives the reader of each record type the same plain signature, so that one table can hold
    // them all as function pointers.
    return !FromJson<T>(wire, error).has_value();
}

struct MalformedCase {
    // Also serves as the test's name, so it may hold only letters, digits and underscores and must
    // be unique in the table.
    const char* what;
    bool (*refused)(const json&, std::string*);
    const char* wire;
};

class MalformedRecord : public testing::TestWithParam<MalformedCase> {};

// Every case is a record the client must refuse instead of reading a wrong value from it.
TEST_P(MalformedRecord, IsRefusedWithAReason) {
    std::string error;
    // json::parse throws on broken syntax, so a case has to be well-formed JSON, and the refusal
    // then comes from reading the record.
    EXPECT_TRUE(GetParam().refused(json::parse(GetParam().wire), &error));
    EXPECT_FALSE(error.empty());
}

// The numbers sit where a careless conversion would still give a value: 4294967296 is 2^32 and
// would be cut to 0 in 32 bits, 2147483648 is one above the int32 maximum and would wrap to a
// negative balance, and 1.5 would become a price of 1. The other cases leave out a required field
// or give one the wrong JSON type. The function at the end names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    BackendRecords, MalformedRecord,
    testing::Values(
        MalformedCase{"StatisticWithoutName", Refused<StatisticValue>, R"({"value": 1})"},
        MalformedCase{"StatisticBeyond32Bits", Refused<StatisticValue>,
                      R"({"name": "exp", "value": 4294967296})"},
        MalformedCase{"StatisticValueAsText", Refused<StatisticValue>,
                      R"({"name": "exp", "value": "12"})"},
        MalformedCase{"StatisticAsArray", Refused<StatisticValue>, R"([1, 2])"},
        MalformedCase{"ItemWithoutInstanceId", Refused<ItemInstance>,
                      R"({"itemId": "gun1", "itemClass": "gun", "displayName": ""})"},
        MalformedCase{"ItemCustomDataNotText", Refused<ItemInstance>,
                      R"({"itemId": "a", "itemInstanceId": "b", "itemClass": "c",
                          "displayName": "", "customData": {"lv": 2}})"},
        MalformedCase{"CatalogNegativePrice", Refused<CatalogItem>,
                      R"({"itemId": "a", "itemClass": "b", "displayName": "", "description": "",
                          "virtualCurrencyPrices": {"CA": -5}})"},
        MalformedCase{"CatalogTagsNotList", Refused<CatalogItem>,
                      R"({"itemId": "a", "itemClass": "b", "displayName": "", "description": "",
                          "tags": "box"})"},
        MalformedCase{"CatalogContainerNotObject", Refused<CatalogItem>,
                      R"({"itemId": "a", "itemClass": "b", "displayName": "", "description": "",
                          "container": ["gun1"]})"},
        MalformedCase{"StoreFractionalPrice", Refused<StoreItem>,
                      R"({"itemId": "a", "virtualCurrencyPrices": {"GO": 1.5}})"},
        MalformedCase{"BalanceBeyond32Bits", Refused<VirtualCurrencyBalances>,
                      R"({"GO": 2147483648})"},
        MalformedCase{"NewsWithoutTimestamp", Refused<TitleNewsItem>,
                      R"({"title": "t", "body": "b"})"}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return info.param.what; });

}  // namespace
}  // namespace backend
