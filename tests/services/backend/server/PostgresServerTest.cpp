/*
 * Creates a fresh database in a PostgreSQL test cluster, starts a real server on it and takes one
 * player from sign-in to 50 purchases at once. The player can pay for one, so the answers, the
 * balance and the inventory must all agree on a single sale.
 */
#include "backend/BackendProcess.h"
#include "backend/PostgresTestCluster.h"

#include "services/backend/store/Store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

namespace backend::testing {
namespace {

// The same server on PostgreSQL: the sign-in chain and the double-spend guard, where rows are
// locked rather than the whole database.
TEST(BackendPostgresServerTest, SignInAndConcurrentPurchasesOnPostgres) {
    const std::string admin = PostgresTestClusterUrl();
    if (admin.empty())
        ZEPHURRA_WITHOUT_POSTGRES_TEST_CLUSTER();
    auto adminDb = OpenDatabase(admin);
    ASSERT_TRUE(adminDb) << adminDb.error().message;
    std::random_device device;
    // Random digits keep runs on the same cluster from meeting in one database.
    const std::string name = "zs_" + std::to_string(device()) + std::to_string(device() % 1000);
    ASSERT_TRUE((*adminDb)->ExecuteScript("CREATE DATABASE " + name));
    // Replaces what follows the last slash: an address ending in "/postgres" then ends in "/" and
    // the new name.
    const std::string url = admin.substr(0, admin.rfind('/') + 1) + name;

    BackendProcess server({}, url);
    ASSERT_TRUE(server.Running());
    Session session = server.Login("pg-device");
    ASSERT_FALSE(session.ticket.empty());
    auto init = server.Script(session, "InitPlayer");
    ASSERT_EQ(init["result"]["ItemGrantResults"].size(), 3u) << init;
    // Exactly the price of one perk4, so a second successful purchase would be a double spend.
    ASSERT_EQ(server.Command({"player", "grant", session.playerId, "FG", "150"}), 0);

    std::atomic<int> bought{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 50; ++i) {
        threads.emplace_back([&] {
            auto result = server.Script(session, "PurchaseItemInGold",
                                        {{"ItemId", "perk4"}, {"Price", "150"}});
            // A refused purchase carries an error field, so only real sales are counted.
            if (result.is_object() && !result.contains("error"))
                ++bought;
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(bought.load(), 1);
    auto inventory = server.Get("/v1/player/inventory", session.ticket);
    EXPECT_EQ(inventory.body["virtualCurrency"]["FG"], 0);
    int perks = 0;
    for (const auto& item : inventory.body["inventory"])
        perks += item["itemId"] == "perk4";
    EXPECT_EQ(perks, 1);
}

}  // namespace
}  // namespace backend::testing
