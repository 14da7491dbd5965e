/*
 * Starts a real server process, lets four players buy over HTTP at the same time and kills the
 * server while requests are still coming. It then restarts the server and opens the same database
 * directly, to compare each player's balance, ledger and inventory within one read transaction.
 */
#include "backend/BackendProcess.h"

#include "services/backend/store/Store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace backend::testing {
namespace {

// kill -9 in the middle of a stream of purchases: after the restart every balance is the sum
// of its ledger, and every purchase that took gold also granted its item.
TEST(BackendCrashTest, BalancesEqualTheLedgerAfterKillNine) {
    BackendProcess server({"--rate-player", "0"});
    ASSERT_TRUE(server.Running());
    std::vector<Session> players;
    for (int i = 0; i < 4; ++i) {
        players.push_back(server.Login("crash-device-" + std::to_string(i)));
        // 100000 gold pays for 666 purchases at 150. The grant is a ledger entry too, so the sum
        // below starts from it.
        ASSERT_EQ(server.Command({"player", "grant", players.back().playerId, "FG", "100000"}), 0);
    }
    std::atomic<bool> stop{false};
    std::atomic<int> answered{0};
    std::vector<std::thread> buyers;
    for (const auto& player : players) {
        // The player is copied into the thread; stop and answered are shared by reference and
        // outlive the threads, which are joined below.
        buyers.emplace_back([&, player] {
            const int port = server.Port();
            httplib::Client client("127.0.0.1", port);
            // The timeouts bound how long a buyer can hang on a killed server, so the joins come
            // to an end.
            client.set_read_timeout(2, 0);
            client.set_connection_timeout(1, 0);
            const nlohmann::json body = {{"parameters", {{"ItemId", "perk2"}, {"Price", "150"}}}};
            // Bounded: at most 2000 requests per buyer, and the buyers stop once the server is
            // gone.
            for (int i = 0; i < 2000 && !stop; ++i) {
                httplib::Headers headers = {{"Authorization", "Bearer " + player.ticket}};
                auto result = client.Post("/v1/scripts/PurchaseItemInGold", headers, body.dump(),
                                          "application/json");
                if (!result)
                    break;
                ++answered;
            }
        });
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waiting for 200 answers puts the kill inside the stream; the deadline keeps a stuck server
    // from hanging the test.
    while (answered < 200 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The kill comes before stop is set, so the buyers are still sending when it lands.
    server.Kill9();
    stop = true;
    for (auto& buyer : buyers)
        buyer.join();
    EXPECT_GE(answered.load(), 200);

    ASSERT_TRUE(server.Start());
    auto store = Store::Open(server.DatabaseUrl(), 1);
    ASSERT_TRUE(store);
    for (const auto& player : players) {
        auto checked = (*store)->Read([&](StoreTransaction& tx) -> Outcome<Done> {
            auto balances = tx.GetBalances(player.playerId);
            auto ledger = tx.GetLedger(player.playerId);
            auto inventory = tx.GetInventory(player.playerId);
            if (!balances || !ledger || !inventory)
                return StoreError{};
            std::int64_t sum = 0;
            int spends = 0;
            for (const auto& entry : *ledger) {
                sum += entry.delta;
                // Counts only entries that take gold, so the grant is left out. Three purchases
                // give a sum of 100000 - 450 = 99550 and three spends.
                spends += entry.delta < 0;
            }
            EXPECT_EQ(balances->balances["FG"], sum);
            int uses = 0;
            for (const auto& item : *inventory)
                if (item.itemId == "perk2")
                    uses += item.remainingUses.value_or(0);
            // One use is expected per spend, whether the uses are stacked on one item or spread
            // over several.
            EXPECT_EQ(uses, spends);
            return Done{};
        });
        EXPECT_TRUE(checked);
    }
    // The restarted server serves the same accounts.
    EXPECT_EQ(server.Get("/v1/player/inventory", players[0].ticket).status, 200);
}

}  // namespace
}  // namespace backend::testing
