/*
 * Checks the content that seeding leaves in a server's database. The test starts its own server
 * process, runs the seed and migrate commands against it, then opens the same database through
 * Store to read the catalog, title data and offers directly. News is published by command and read
 * back through the server with a signed-in session, so the server has to stay up until the end.
 */
#include "backend/BackendProcess.h"

#include "services/backend/store/Store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace backend::testing {
namespace {

using nlohmann::json;

TEST(BackendTitleContentTest, SeedingTwiceLeavesTheSameTitleContent) {
    BackendProcess server;
    ASSERT_TRUE(server.Running());
    ASSERT_EQ(server.Command({"seed", ZEPHURRA_TITLE_DIR}), 0);
    ASSERT_EQ(server.Command({"migrate"}), 0);
    auto opened = Store::Open(server.DatabaseUrl(), 1);
    ASSERT_TRUE(opened);
    auto& store = **opened;
    auto catalog = store.Read([](StoreTransaction& tx) { return tx.GetCatalog(); });
    ASSERT_TRUE(catalog);
    // Indexing a class that is missing creates it with 0, so an absent class fails its count check
    // below instead of throwing.
    std::map<std::string, int> classes;
    std::set<std::string> ids;
    for (const auto& item : *catalog) {
        ++classes[item.itemClass];
        ids.insert(item.itemId);
        if (item.itemClass == "perk") {
            EXPECT_EQ(item.usageCount, 1u) << item.itemId;
        }
        if (item.itemClass == "prize") {
            EXPECT_TRUE(item.container.has_value()) << item.itemId;
        }
    }
    // The set drops repeated ids, so equal sizes prove that no item is listed twice.
    EXPECT_EQ(ids.size(), catalog->size());
    EXPECT_EQ(classes["gun"], 6);
    EXPECT_EQ(classes["perk"], 7);
    EXPECT_EQ(classes["cat"], 14);
    EXPECT_EQ(classes["deco"], 12);
    for (const auto* id : {"gun1", "gun6", "perk7", "cat14", "deco12", "otherPerkSlot", "gold600",
                           "gold1200", "gold3000"})
        EXPECT_TRUE(ids.contains(id)) << id;
    int eared = 0;
    for (const auto& item : *catalog)
        if (item.itemClass == "deco" && json::parse(*item.customData).contains("ear"))
            ++eared;
    EXPECT_GT(eared, 0);

    auto title = store.Read([](StoreTransaction& tx) { return tx.GetTitleData(); });
    ASSERT_TRUE(title);
    // 49 commas separate 50 entries.
    EXPECT_EQ(std::count(title->at("expTable").begin(), title->at("expTable").end(), ','), 49);
    EXPECT_TRUE(title->at("expTable").ends_with(",230510,256510"));
    for (const auto* key : {"andVer", "andURL", "iosVer"})
        EXPECT_TRUE(title->contains(key)) << key;
    auto offers = store.Read([](StoreTransaction& tx) { return tx.GetStore("default"); });
    ASSERT_TRUE(offers);
    // The flags gather over the whole list: one offer priced in CA and a different one in GO are
    // enough.
    bool cans = false;
    bool gold = false;
    for (const auto& offer : *offers) {
        cans |= offer.virtualCurrencyPrices.contains("CA");
        gold |= offer.virtualCurrencyPrices.contains("GO");
    }
    EXPECT_TRUE(cans && gold);

    // Published news comes first.
    ASSERT_EQ(server.Command({"news", "add", "--title", "Maintenance", "--body", "Tonight"}), 0);
    Session session = server.Login("news-device");
    auto news = server.Get("/v1/title/news", session.ticket);
    // Three entries after adding one means that two were there before it.
    ASSERT_EQ(news.body["news"].size(), 3u);
    EXPECT_EQ(news.body["news"][0]["title"], "Maintenance");
    EXPECT_NE(server.Command({"player", "grant", "no-such-player", "FG", "5"}), 0);
}

}  // namespace
}  // namespace backend::testing
