/*
 * Checks how a weapon's values are read from the JSON text in its catalog item, and what is left
 * when that text is missing or unreadable. Tests fill the static catalog in DataManager, ask
 * WeaponParam for a weapon by number or by item id, and compare its fields. Each field is read on
 * its own, so one bad value costs only that field its catalog value.
 */
#include <gtest/gtest.h>

#include "game/progression/DataManager.h"
#include "game/tank/WeaponParam.h"

namespace zephurra {
namespace {

class WeaponParamTest : public testing::Test {
  protected:
    // The catalog outlives a test object, so it is reset before a test, against leftovers from
    // others in the process, and again afterwards.
    void SetUp() override { DataManager::ResetForTests(); }
    void TearDown() override { DataManager::ResetForTests(); }

    // An item given nullopt exists in the catalog but has no custom data, which is a different
    // case from text that cannot be parsed.
    static void SetCatalog(std::vector<std::pair<std::string, std::optional<std::string>>> items) {
        std::vector<backend::CatalogItem> catalog;
        for (auto& [id, customData] : items) {
            backend::CatalogItem item;
            item.itemId = id;
            item.itemClass = "gun";
            item.customData = customData;
            catalog.push_back(item);
        }
        // Replaces the whole catalog, so items from an earlier call in the same test are gone.
        DataManager::CatalogItems = catalog;
    }

    // The two text fields default to JSON null, not to an empty object.
    static void ExpectDefaults(const WeaponParam& p) {
        EXPECT_FLOAT_EQ(p.power, 300.0f);
        EXPECT_FLOAT_EQ(p.range, 5.0f);
        EXPECT_FLOAT_EQ(p.magazine, 4.0f);
        EXPECT_FLOAT_EQ(p.load, 1.0f);
        EXPECT_FLOAT_EQ(p.speed, 8.0f);
        EXPECT_TRUE(p.name.is_null());
        EXPECT_TRUE(p.detail.is_null());
    }
};

TEST_F(WeaponParamTest, WeaponNumberNamesItsCatalogItem) {
    SetCatalog({{"gun3", R"({"power": "410", "range": "6.5", "magazine": "3", "load": "1.25",
                              "speed": "11", "name": {"en": "Mortar", "ja": "迫撃砲"},
                              "detail": {"en": "Lobbed shells"}})"}});
    // Weapon numbers count from 0 and item ids from 1, so 2 selects "gun3".
    const WeaponParam p = WeaponParam::CreateFromID(2);
    EXPECT_EQ(p.Name, "gun3");
    EXPECT_EQ(p.ID, 3);
    EXPECT_FLOAT_EQ(p.power, 410.0f);
    EXPECT_FLOAT_EQ(p.range, 6.5f);
    EXPECT_FLOAT_EQ(p.magazine, 3.0f);
    EXPECT_FLOAT_EQ(p.load, 1.25f);
    EXPECT_FLOAT_EQ(p.speed, 11.0f);
    EXPECT_EQ(p.name, (nlohmann::json{{"en", "Mortar"}, {"ja", "迫撃砲"}}));
    EXPECT_EQ(p.detail, (nlohmann::json{{"en", "Lobbed shells"}}));
}

TEST_F(WeaponParamTest, MissingKeysKeepTheirDefaults) {
    SetCatalog({{"gun2", R"({"power": "450"})"}});
    const WeaponParam p = WeaponParam::CreateFromID("gun2");
    EXPECT_FLOAT_EQ(p.power, 450.0f);
    EXPECT_FLOAT_EQ(p.range, 5.0f);
    EXPECT_FLOAT_EQ(p.magazine, 4.0f);
    EXPECT_FLOAT_EQ(p.load, 1.0f);
    EXPECT_FLOAT_EQ(p.speed, 8.0f);
}

TEST_F(WeaponParamTest, WithoutCatalogItemOrCustomDataEveryWeaponHasTheDefaults) {
    // The first of three ways to have no data: the catalog as the reset leaves it. An empty
    // catalog and an item without custom data follow.
    for (int weapon = 0; weapon < 6; ++weapon)
        ExpectDefaults(WeaponParam::CreateFromID(weapon));
    SetCatalog({});
    for (int weapon = 0; weapon < 6; ++weapon)
        ExpectDefaults(WeaponParam::CreateFromID(weapon));
    SetCatalog({{"gun1", std::nullopt}});
    ExpectDefaults(WeaponParam::CreateFromID(0));
}

// Hand-written catalog data must not stop a tank from being built: what does not read as a
// number keeps the default, and the rest of the item still applies.
TEST_F(WeaponParamTest, MalformedCustomDataKeepsDefaults) {
    // The first item has one fault per field: a word, an empty string, an array, and a string
    // where an object belongs. "1e99" is a valid number but is beyond the range of a float, so it
    // also counts as unreadable.
    SetCatalog({{"gun1", R"({"power": "strong", "range": "7", "magazine": "", "load": [],
                              "speed": "1e99", "name": "not an object"})"},
                {"gun2", "not json at all"},
                {"gun3", R"(["power", "450"])"},
                {"gun4", R"({"power": 520, "range": " 6 "})"}});
    const WeaponParam one = WeaponParam::CreateFromID(0);
    EXPECT_FLOAT_EQ(one.power, 300.0f);
    // The good value lies between bad ones, which shows that a failure does not end the reading.
    EXPECT_FLOAT_EQ(one.range, 7.0f);
    EXPECT_FLOAT_EQ(one.magazine, 4.0f);
    EXPECT_FLOAT_EQ(one.load, 1.0f);
    EXPECT_FLOAT_EQ(one.speed, 8.0f);
    EXPECT_TRUE(one.name.is_null());
    ExpectDefaults(WeaponParam::CreateFromID(1));
    // This text is valid JSON, but an array has no keys to look up, so it gives the same result as
    // text that does not parse.
    ExpectDefaults(WeaponParam::CreateFromID(2));
    // A plain JSON number is accepted as well as a quoted one, and blanks around a quoted number
    // are ignored.
    const WeaponParam four = WeaponParam::CreateFromID(3);
    EXPECT_FLOAT_EQ(four.power, 520.0f);
    EXPECT_FLOAT_EQ(four.range, 6.0f);
}

TEST_F(WeaponParamTest, IdIsTheWholeNumberAfterGun) {
    // The rest of the id must be a number to its end, so "gun3a" gives 0 and not 3. "g" and the
    // empty id are shorter than the prefix and also give 0.
    const std::vector<std::pair<std::string, std::int32_t>> cases = {
        {"gun6", 6}, {"gun12", 12}, {"gun", 0}, {"gunX", 0}, {"gun3a", 0}, {"g", 0}, {"", 0}};
    for (const auto& [id, expected] : cases) {
        const WeaponParam p = WeaponParam::CreateFromID(id);
        // The id is kept as the name even when no number can be read from it.
        EXPECT_EQ(p.Name, id);
        EXPECT_EQ(p.ID, expected) << id;
    }
}

}  // namespace
}  // namespace zephurra
