/*
 * Runs the server's scripts and its purchase, inventory and leaderboard routes from the outside,
 * then checks the answers against later requests or against rows read straight from the store.
 * Scripts that report results or claim an ad reward take a signed value ending in a time stamp;
 * the server checks hash, age, reuse and shape before it acts. Tests sign in their own players, so
 * balances start at zero and money arrives only through Grant or the calls under test. Where
 * several values are sent in a row, the stamp offset keeps them different from one another.
 */
#include "SharedServer.h"

namespace backend::testing {
namespace {

using nlohmann::json;

class BackendScriptsTest : public SharedServer {
  protected:
    // The offset is in seconds. Small ones make otherwise equal values differ, so the replay check
    // does not refuse them; 601 either way falls outside the accepted time window.
    static std::string Stamp(std::int64_t offset = 0) {
        return std::to_string(BackendProcess::Now() + offset);
    }
    // Reads the store directly, so a test sees what was saved and not just what the server
    // answered. The result is keyed by name alone, and looking up a name that was not saved yields
    // 0.
    static std::map<std::string, std::int32_t> Statistics(const Session& session) {
        auto store = OpenStore();
        // The result is dereferenced below without a check, so the read has to succeed.
        auto list =
            store->Read([&](StoreTransaction& tx) { return tx.GetStatistics(session.playerId); });
        std::map<std::string, std::int32_t> values;
        for (const auto& statistic : *list)
            values[statistic.name] = statistic.value;
        return values;
    }
};

TEST_F(BackendScriptsTest, UpdateStatsRecordsTheTenFields) {
    const std::string device = NewDevice();
    Session session = server_->Login(device);
    // The first field selects which win counter is raised, here 1_win_season. The second and
    // fourth arrive as kill 3 and food 4, and the seventh to ninth are stored unchanged as rating,
    // rd and volatility.
    const std::string value = "1,3,2,4,1,1,15000005,3400000,600000," + Stamp();
    auto result = server_->SignedScript(session, "UpdateStats", value);
    ASSERT_TRUE(result.is_object()) << result;
    EXPECT_FALSE(result.contains("error")) << result;
    auto values = Statistics(session);
    EXPECT_EQ(values["rating"], 15000005);
    EXPECT_EQ(values["rd"], 3400000);
    EXPECT_EQ(values["volatility"], 600000);
    EXPECT_EQ(values["1_win_season"], 1);
    EXPECT_EQ(values["kill"], 3);
    EXPECT_EQ(values["food"], 4);
    EXPECT_EQ(values["play"], 1);

    // The next sign-in reads the statistics back, the seasonal one in the current week's version.
    auto login =
        server_->Post("/v1/login/device",
                      {{"deviceId", device}, {"infoRequest", {{"getPlayerStatistics", true}}}});
    // Indexed by name because the order of the returned list is not something the test relies on.
    std::map<std::string, json> read;
    for (const auto& statistic : login.body["infoResult"]["playerStatistics"])
        read[statistic["name"]] = statistic;
    EXPECT_EQ(read["rating"]["value"], 15000005);
    EXPECT_EQ(read["rating"]["version"], 0);
    EXPECT_EQ(read["1_win_season"]["value"], 1);
    // Seasons are counted in whole weeks from 345600, which is Monday 5 January 1970, and the
    // first week is version 1. At 1797811200 the division gives exactly 2972, so the version is
    // 2973. A statistic without seasons, such as rating, stays at version 0.
    EXPECT_EQ(read["1_win_season"]["version"],
              (BackendProcess::Now() - 345600) / (7 * 24 * 3600) + 1);
}

TEST_F(BackendScriptsTest, SignedValuesRefuseWrongHashOldStampReplayAndBadShape) {
    Session session = NewPlayer();
    const std::string value = "0,1,1,1,0,1,15000000,3500000,600000," + Stamp();
    // The refusal must not use the value up: the same value is sent again below with the right
    // hash and has to be accepted.
    auto wrongHash =
        server_->Script(session, "UpdateStats", {{"value", value}, {"hash", std::string(32, '0')}});
    EXPECT_EQ(wrongHash["error"], "Invalid hash");
    auto old = server_->SignedScript(session, "UpdateStats",
                                     "0,1,1,1,0,1,15000000,3500000,600000," + Stamp(-601));
    EXPECT_EQ(old["error"], "Invalid time stamp");
    auto future = server_->SignedScript(session, "UpdateExp", "1,6," + Stamp(601));
    EXPECT_EQ(future["error"], "Invalid time stamp");
    // No hash is sent at all, which is answered differently from a wrong one.
    auto missing = server_->Script(session, "GetAdReward", {{"value", Stamp()}});
    EXPECT_EQ(missing["error"], "Missing value");

    EXPECT_FALSE(server_->SignedScript(session, "UpdateStats", value).contains("error"));
    auto replay = server_->SignedScript(session, "UpdateStats", value);
    EXPECT_EQ(replay["error"], "Value already used");
    // These are correctly signed and fresh, so only their shape can fail: nine fields instead of
    // ten, a first field of 2, and a negative second field.
    for (const std::string& bad :
         std::vector<std::string>{"0,1,1,1,0,1,15000000,3500000," + Stamp(),
                                  "2,1,1,1,0,1,15000000,3500000,600000," + Stamp(),
                                  "0,-1,1,1,0,1,15000000,3500000,600000," + Stamp()}) {
        EXPECT_EQ(server_->SignedScript(session, "UpdateStats", bad)["error"], "Invalid value")
            << bad;
    }
    auto values = Statistics(session);
    // One accepted call out of all those above means one recorded play.
    EXPECT_EQ(values["play"], 1);
}

TEST_F(BackendScriptsTest, UpdateExpAwardsExperienceRankAndLevelUpPayment) {
    Session session = NewPlayer();
    // The first field is the outcome (-1 loss, 0 draw, 1 win), followed by a number that 6 still
    // satisfies and 7 does not.
    auto loss = server_->SignedScript(session, "UpdateExp", "-1,2," + Stamp());
    ASSERT_TRUE(loss.is_object()) << loss;
    EXPECT_EQ(loss["rank"], 0);  // never below zero
    EXPECT_EQ(loss["newExp"], 12);
    EXPECT_EQ(loss["newLv"], 1);
    EXPECT_FALSE(loss.contains("reward"));
    EXPECT_EQ(loss["andVer"], "1.0.0");
    EXPECT_EQ(loss["iosVer"], "1.0.0");

    // The win adds 28 to the earlier 12. With level steps at 0, 20 and 60 experience, 12 is level
    // 1 and 40 is level 2, so this call also pays the level-up reward.
    auto win = server_->SignedScript(session, "UpdateExp", "1,4," + Stamp(1));
    EXPECT_EQ(win["newExp"], 12 + 28);
    EXPECT_EQ(win["newLv"], 2);
    EXPECT_EQ(win["rank"], 20);
    ASSERT_TRUE(win.contains("reward")) << win;
    EXPECT_EQ(win["reward"]["VirtualCurrency"], "FG");
    EXPECT_EQ(win["reward"]["BalanceChange"], 50);
    EXPECT_EQ(win["reward"]["Balance"], 50);
    EXPECT_EQ(Balance(session, "FG"), 50);

    // A draw leaves the rank as it was.
    auto draw = server_->SignedScript(session, "UpdateExp", "0,6," + Stamp(2));
    EXPECT_EQ(draw["rank"], 20);
    EXPECT_EQ(server_->SignedScript(session, "UpdateExp", "1,7," + Stamp(3))["error"],
              "Invalid value");
}

TEST_F(BackendScriptsTest, UpdateReadOnlyDataAcceptsOnlyOwnedItemsAndKnownKeys) {
    Session session = NewPlayer();
    // An empty deco is accepted and means none is worn; the other three belong to a new player
    // from the start.
    EXPECT_FALSE(server_
                     ->Script(session, "UpdateReadOnlyData",
                              {{"gun", "gun1"}, {"cat", "cat1"}, {"deco", ""}, {"perks", "1"}})
                     .contains("error"));
    // The cat case names an owned item of the wrong kind. "11" is counted as two perks and fails
    // on the number, although perk 1 is owned. In the last case the gun alone would pass, but one
    // forbidden key refuses the request.
    const std::vector<std::pair<json, std::string>> refused = {
        {{{"gun", "gun5"}}, "Item not owned: gun"},
        {{{"cat", "gun1"}}, "Item not owned: cat"},
        {{{"deco", "deco1"}}, "Item not owned: deco"},
        {{{"perks", "2"}}, "Item not owned: perks"},
        {{{"perks", "11"}}, "Too many perks"},
        {{{"gun", "gun1"}, {"lv", "50"}}, "Key not writable: lv"},
    };
    for (const auto& [params, message] : refused)
        EXPECT_EQ(server_->Script(session, "UpdateReadOnlyData", params)["error"], message)
            << params;
    auto store = OpenStore();
    auto data =
        store->Read([&](StoreTransaction& tx) { return tx.GetReadOnlyData(session.playerId); });
    EXPECT_EQ(data->at("gun").value, "gun1");
    EXPECT_EQ(data->at("perks").value, "1");
    // The refused request must leave no trace of the forbidden key.
    EXPECT_FALSE(data->contains("lv"));
}

TEST_F(BackendScriptsTest, PurchaseItemInGoldUsesTheStorePriceAndSpendsFreeGoldFirst) {
    Session session = NewPlayer();
    Grant(session, "FG", 100);
    Grant(session, "GO", 300);
    // The price sent by the client is only compared with the store's price; it never sets what is
    // charged.
    EXPECT_EQ(server_->Script(session, "PurchaseItemInGold",
                              {{"ItemId", "gun2"}, {"Price", "1"}})["error"],
              "Price mismatch");
    EXPECT_EQ(server_->Script(session, "PurchaseItemInGold",
                              {{"ItemId", "gun1"}, {"Price", "0"}})["error"],
              "Not for sale");
    // Both kinds of gold together make 400, which is less than the 500 asked.
    EXPECT_EQ(server_->Script(session, "PurchaseItemInGold",
                              {{"ItemId", "otherPerkSlot"}, {"Price", "500"}})["error"],
              "Short of gold");
    EXPECT_EQ(Balance(session, "FG"), 100);

    auto bought =
        server_->Script(session, "PurchaseItemInGold", {{"ItemId", "gun2"}, {"Price", "300"}});
    ASSERT_FALSE(bought.contains("error")) << bought;
    // Free gold goes first: 100 FG, then 200 GO to reach 300, which leaves 100 GO.
    EXPECT_EQ(bought["VirtualCurrency"], json({{"FG", 0}, {"GO", 100}}));
    EXPECT_EQ(server_->Script(session, "PurchaseItemInGold",
                              {{"ItemId", "gun2"}, {"Price", "300"}})["error"],
              "Already owned");
    // Level-locked items wait for the level (or for any real-money purchase).
    Grant(session, "GO", 1000);
    // The player now has 1100 GO against a price of 1000, so the level is the only reason left to
    // refuse.
    EXPECT_EQ(server_->Script(session, "PurchaseItemInGold",
                              {{"ItemId", "gun6"}, {"Price", "1000"}})["error"],
              "Level too low");
    // The bought gun can be equipped at once, unlike an item that is not owned.
    EXPECT_EQ(server_->Script(session, "UpdateReadOnlyData", {{"gun", "gun2"}}).contains("error"),
              false);

    // Exactly one instance shows that the refused second purchase added nothing.
    auto inventory = server_->Get("/v1/player/inventory", session.ticket);
    int gun2 = 0;
    for (const auto& item : inventory.body["inventory"])
        gun2 += item["itemId"] == "gun2";
    EXPECT_EQ(gun2, 1);
}

TEST_F(BackendScriptsTest, FiftyConcurrentPurchasesWithGoldForOneSucceedOnce) {
    Session session = NewPlayer();
    Grant(session, "FG", 150);
    std::vector<std::thread> threads;
    // The counters are atomic because all the threads raise them. Only the two expected answers
    // are counted, so 1 and 49 also prove that none of the fifty calls ended in some other way.
    std::atomic<int> bought{0};
    std::atomic<int> refused{0};
    for (int i = 0; i < 50; ++i) {
        // Perks stack, so only the gold can stop a second purchase.
        threads.emplace_back([&] {
            auto result = server_->Script(session, "PurchaseItemInGold",
                                          {{"ItemId", "perk3"}, {"Price", "150"}});
            if (result.is_object() && !result.contains("error"))
                ++bought;
            else if (result.is_object() && result["error"] == "Short of gold")
                ++refused;
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(bought.load(), 1);
    EXPECT_EQ(refused.load(), 49);
    auto store = OpenStore();
    auto ledger = store->Read([&](StoreTransaction& tx) { return tx.GetLedger(session.playerId); });
    ASSERT_TRUE(ledger);
    // The ledger has to agree with the balance: the grant of 150 and a single purchase of 150
    // cancel out to 0.
    std::int64_t sum = 0;
    for (const auto& entry : *ledger)
        if (entry.code == "FG")
            sum += entry.delta;
    EXPECT_EQ(sum, 0);
    EXPECT_EQ(Balance(session, "FG"), 0);
    auto inventory =
        store->Read([&](StoreTransaction& tx) { return tx.GetInventory(session.playerId); });
    // Perks of one kind can share an instance, so the uses are added up instead of counting rows.
    int uses = 0;
    for (const auto& item : *inventory)
        if (item.itemId == "perk3")
            uses += item.remainingUses.value_or(0);
    EXPECT_EQ(uses, 1);
}

TEST_F(BackendScriptsTest, UnlockContainerInstanceOpensOnlyTheCallersOwnContainer) {
    Session owner = NewPlayer();
    Session other = NewPlayer();
    auto store = OpenStore();
    // The instance ID contains the player ID, so it cannot clash with a present of another player
    // in the same store. The row is written directly to the store, without a request to the
    // server.
    ItemInstance present{
        "prizeGold", "present-" + owner.playerId, "prize", "Gold Present", {}, {}, 1, {}, {}};
    ASSERT_TRUE(
        store->Write([&](StoreTransaction& tx) { return tx.AddItem(owner.playerId, present); }));

    // Another player's container gets the same answer as an ID that does not exist, so the answer
    // does not reveal that the container is there.
    auto stolen = server_->Script(other, "UnlockContainerInstance",
                                  {{"containerID", present.itemInstanceId}});
    EXPECT_EQ(stolen["error"], "Container not found");
    EXPECT_EQ(Balance(other, "FG"), 0);
    EXPECT_EQ(server_->Script(owner, "UnlockContainerInstance", {{"containerID", "nope"}})["error"],
              "Container not found");

    auto opened = server_->Script(owner, "UnlockContainerInstance",
                                  {{"containerID", present.itemInstanceId}});
    ASSERT_FALSE(opened.contains("error")) << opened;
    EXPECT_EQ(opened["VirtualCurrency"], json({{"FG", 30}}));
    EXPECT_EQ(Balance(owner, "FG"), 30);
    // Opening uses the container up, so the second attempt finds nothing and the 30 is paid once.
    auto again = server_->Script(owner, "UnlockContainerInstance",
                                 {{"containerID", present.itemInstanceId}});
    EXPECT_EQ(again["error"], "Container not found");
}

TEST_F(BackendScriptsTest, LoginBonusAdRewardAndDisconnectCount) {
    Session session = NewPlayer();
    auto bonus = server_->Script(session, "LoginBonus");
    ASSERT_TRUE(bonus.contains("reward")) << bonus;
    EXPECT_EQ(bonus["reward"],
              json({{"VirtualCurrency", "CA"}, {"BalanceChange", 100}, {"Balance", 100}}));
    // The refused second call must report this same time, which shows that it did not restart the
    // wait.
    const auto received = bonus["prevSec"].get<std::int64_t>();
    EXPECT_NEAR(static_cast<double>(received), static_cast<double>(BackendProcess::Now()), 5);
    auto second = server_->Script(session, "LoginBonus");
    EXPECT_EQ(second["error"], "Already received");
    EXPECT_EQ(second["prevSec"], received);

    // For this script the signed value is nothing but the time stamp.
    auto ad = server_->SignedScript(session, "GetAdReward", Stamp());
    ASSERT_TRUE(ad.contains("reward")) << ad;
    EXPECT_EQ(ad["reward"]["VirtualCurrency"], "FG");
    EXPECT_EQ(ad["reward"]["Balance"], 20);
    const auto next = ad["adRewardNextTime"].get<std::int64_t>();
    EXPECT_NEAR(static_cast<double>(next - BackendProcess::Now()), 3600, 5);
    // A different stamp is needed here; the same one would be refused as a replay before the
    // waiting time was looked at.
    auto early = server_->SignedScript(session, "GetAdReward", Stamp(1));
    EXPECT_EQ(early["error"], "Too early");
    EXPECT_EQ(early["adRewardNextTime"], next);
    EXPECT_EQ(Balance(session, "FG"), 20);

    EXPECT_EQ(server_->Script(session, "CountUpDisconnect")["disconnect"], 1);
    EXPECT_EQ(server_->Script(session, "CountUpDisconnect")["disconnect"], 2);

    // An unknown script is reported as an object with a name inside error, whereas other refusals
    // carry a plain string there.
    auto unknown = server_->Post("/v1/scripts/NoSuchScript", json::object(), session.ticket);
    EXPECT_EQ(unknown.body["error"]["name"], "CloudScriptNotFound");
    auto badParams =
        server_->Post("/v1/scripts/LoginBonus", {{"parameters", {{"a", 1}}}}, session.ticket);
    EXPECT_EQ(badParams.body["code"], 1000);
}

TEST_F(BackendScriptsTest, CanPurchaseChecksPriceOwnershipAndFunds) {
    Session session = NewPlayer();
    const json cat2 = {
        {"storeId", "default"}, {"itemId", "cat2"}, {"virtualCurrency", "CA"}, {"price", 1200}};
    auto poor = server_->Post("/v1/purchases", cat2, session.ticket);
    EXPECT_EQ(poor.body["error"], "InsufficientFunds");
    Grant(session, "CA", 1300);
    // The player can pay the real price by now, so this is refused for the false price alone.
    json cheap = cat2;
    cheap["price"] = 1;
    EXPECT_EQ(server_->Post("/v1/purchases", cheap, session.ticket).body["code"], 1000);
    auto bought = server_->Post("/v1/purchases", cat2, session.ticket);
    ASSERT_EQ(bought.status, 200) << bought.body.dump();
    EXPECT_EQ(bought.body["balance"], 100);
    // Only 100 CA are left, less than the price, yet the answer is about ownership: that check
    // comes before the one for funds.
    EXPECT_EQ(server_->Post("/v1/purchases", cat2, session.ticket).body["errorMessage"],
              "Already owned");
}

TEST_F(BackendScriptsTest, LevelLocksHoldOnBothPurchaseRoutes) {
    Session session = NewPlayer();
    // The grants match the two prices of gun3 exactly, 2000 CA or 400 GO, so a refusal cannot come
    // from missing money.
    Grant(session, "CA", 2000);
    Grant(session, "GO", 400);
    const json gun3 = {
        {"storeId", "default"}, {"itemId", "gun3"}, {"virtualCurrency", "CA"}, {"price", 2000}};
    auto locked = server_->Post("/v1/purchases", gun3, session.ticket);
    EXPECT_EQ(locked.status, 400) << locked.body.dump();
    EXPECT_EQ(locked.body["code"], 1000);
    EXPECT_EQ(locked.body["errorMessage"], "Level too low");
    EXPECT_EQ(server_->Script(session, "PurchaseItemInGold",
                              {{"ItemId", "gun3"}, {"Price", "400"}})["error"],
              "Level too low");
    EXPECT_EQ(Balance(session, "CA"), 2000);
    EXPECT_EQ(Balance(session, "GO"), 400);

    // Level 3 opens it.
    for (int match = 0; match < 10; ++match) {
        // Each round adds a larger offset to the clock, so no value repeats. The limit of ten
        // rounds keeps a broken level-up from looping forever.
        auto exp = server_->SignedScript(session, "UpdateExp", "1,6," + Stamp(match));
        ASSERT_TRUE(exp.contains("newLv")) << exp;
        if (exp["newLv"].get<int>() >= 3)
            break;
    }
    auto bought = server_->Post("/v1/purchases", gun3, session.ticket);
    ASSERT_EQ(bought.status, 200) << bought.body.dump();
    // A balance of 0 shows that the refused attempts and the matches in between did not change the
    // CA.
    EXPECT_EQ(bought.body["balance"], 0);
}

TEST_F(BackendScriptsTest, GrantTakesOnlyTheThreeCurrencies) {
    Session session = NewPlayer();
    std::string output;
    // The command must fail with a non-zero exit code and name the codes it takes; lower-case "go"
    // is refused as well.
    EXPECT_NE(server_->Command({"player", "grant", session.playerId, "XX", "10"}, &output), 0);
    EXPECT_NE(output.find("GO, FG or CA"), std::string::npos) << output;
    EXPECT_NE(server_->Command({"player", "grant", session.playerId, "go", "10"}), 0);
    auto inventory = server_->Get("/v1/player/inventory", session.ticket);
    // Neither refused grant may have credited anything or added a fourth currency.
    EXPECT_EQ(inventory.body["virtualCurrency"], json({{"CA", 0}, {"FG", 0}, {"GO", 0}}));
    for (const std::string code : {"GO", "FG", "CA"})
        EXPECT_EQ(server_->Command({"player", "grant", session.playerId, code, "10"}), 0) << code;
}

TEST_F(BackendScriptsTest, LeaderboardQueriesOutsideTheirRangesAreRefused) {
    Session session = NewPlayer();
    // The list covers values just outside 1 to 100, negative numbers, plain text, digits with a
    // trailing letter, and an empty value. All must be refused instead of being clamped or partly
    // parsed.
    for (const std::string query :
         {"/v1/leaderboards/kill?max=0", "/v1/leaderboards/kill?max=1000",
          "/v1/leaderboards/kill?max=101", "/v1/leaderboards/kill?max=abc",
          "/v1/leaderboards/kill?max=5x", "/v1/leaderboards/kill?max=",
          "/v1/leaderboards/kill?start=-1", "/v1/leaderboards/kill?start=abc",
          "/v1/leaderboards/kill?version=-1", "/v1/leaderboards/kill/around-player?max=0",
          "/v1/leaderboards/kill/around-player?max=1000"}) {
        auto answer = server_->Get(query, session.ticket);
        EXPECT_EQ(answer.status, 400) << query;
        EXPECT_EQ(answer.body["code"], 1000) << query;
    }
    // Both ends of the range and the defaults must still work.
    for (const std::string query :
         {"/v1/leaderboards/kill?max=1", "/v1/leaderboards/kill?max=100&start=0",
          "/v1/leaderboards/kill", "/v1/leaderboards/kill/around-player?max=100"})
        EXPECT_EQ(server_->Get(query, session.ticket).status, 200) << query;
}

TEST_F(BackendScriptsTest, LeaderboardsRankSeasonWinsWithNextReset) {
    std::vector<Session> players;
    for (int i = 0; i < 3; ++i)
        players.push_back(NewPlayer());
    // Player i reports i + 1 wins, so the three finish with 1, 2 and 3 and the expected order is
    // the reverse of their creation.
    for (int i = 0; i < 3; ++i)
        for (int win = 0; win <= i; ++win)
            server_->SignedScript(players[i], "UpdateStats",
                                  "0,0,0,0,1,1,15000000,3500000,600000," + Stamp(win));
    auto top = server_->Get("/v1/leaderboards/0_win_season?max=100", players[0].ticket);
    ASSERT_EQ(top.status, 200) << top.body.dump();
    const auto nextReset = top.body["nextReset"].get<std::int64_t>();
    EXPECT_GT(nextReset, BackendProcess::Now());
    EXPECT_LE(nextReset - BackendProcess::Now(), 7 * 24 * 3600);
    EXPECT_EQ((nextReset - 345600) % (7 * 24 * 3600), 0);  // a Monday, 00:00 UTC
    // The board may also hold other players, so only the relative order of these three is
    // compared.
    std::vector<std::string> order;
    for (const auto& entry : top.body["leaderboard"])
        for (const auto& player : players)
            if (entry["playerId"] == player.playerId)
                order.push_back(player.playerId);
    EXPECT_EQ(order, (std::vector<std::string>{players[2].playerId, players[1].playerId,
                                               players[0].playerId}));

    auto around =
        server_->Get("/v1/leaderboards/0_win_season/around-player?max=1", players[1].ticket);
    ASSERT_EQ(around.body["leaderboard"].size(), 1u);
    EXPECT_EQ(around.body["leaderboard"][0]["playerId"], players[1].playerId);
    EXPECT_EQ(around.body["leaderboard"][0]["statValue"], 2);
    // The position counts from zero over the whole board, so it can be used directly as an index
    // into the top list.
    const auto position = around.body["leaderboard"][0]["position"].get<int>();
    EXPECT_EQ(top.body["leaderboard"][position]["playerId"], players[1].playerId);
}

}  // namespace
}  // namespace backend::testing
