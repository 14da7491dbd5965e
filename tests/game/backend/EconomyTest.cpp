/*
 * Signs a new player in to a running backend and checks what the game's client reports for
 * purchases, containers, the login bonus and ad rewards. A test sends a request with a callback
 * and then steps frames until that callback has stored its answer. Currency and items are put in
 * place on the server directly, through its grant command or a store write, so the client learns
 * of them only by asking. The last two tests hand ready-made answers to the client's reading
 * functions and send no request of their own.
 */
#include "BackendFixture.h"

#include "backend/BackendProcess.h"
#include "game/common/Util.h"
#include "services/backend/store/Store.h"

namespace zephurra::testing {
namespace {

using Kind = ViewManager::Request::Kind;
using nlohmann::json;

class EconomyTest : public BackendFixture {
  protected:
    void SetUp() override {
        BackendFixture::SetUp();
        // A failed ASSERT in the base ends only the base SetUp. Signing in after that would step
        // an engine that was not created.
        if (!HasFatalFailure()) {
            ASSERT_TRUE(SignIn());
        }
    }

    // Changes the balance on the server only. A failed ASSERT in here ends this helper, not the
    // calling test, though the test is still marked as failed.
    void Grant(const std::string& currency, int amount) {
        ASSERT_EQ(server_->Command({"player", "grant", BackendManager::BackendPlayerId, currency,
                                    std::to_string(amount)}),
                  0);
    }

    void LoadStore() {
        bool loaded = false;
        BackendManager::GetStoreItems([&] { loaded = true; });
        ASSERT_TRUE(StepUntil([&] { return loaded; }));
    }

    // The amount starts at -1 so that a missing answer can be told from a refusal, which reports
    // 0.
    struct Paid {
        bool answered = false;
        BackendManager::Error error;
        std::string currency;
        std::int32_t amount = -1;
    };
    // Holds a reference, so `paid` must outlive the request. The answer replaces the whole struct,
    // leaving nothing of an earlier one behind.
    BackendManager::CurrencyCallback Into(Paid& paid) {
        return [&paid](BackendManager::Error e, const std::string& c, std::int32_t a) {
            paid = {true, e, c, a};
        };
    }

    static backend::ScriptResult Answer(json result) {
        backend::ScriptResult answer;
        answer.functionResult = std::move(result);
        return answer;
    }
};

TEST_F(EconomyTest, StoreInventoryAndCanPurchase) {
    LoadStore();
    ASSERT_TRUE(DataManager::FindStoreItemByID("cat2").has_value());
    EXPECT_FALSE(views_->loadingShown());

    // Not enough cans: the purchase dialog names the reason, and the caller hears of it too.
    std::vector<std::string> bought;
    std::optional<BackendManager::Error> refused;
    BackendManager::PurchaseItem("cat2", [&](BackendManager::Error e, const std::string& id) {
        if (e)
            refused = e;
        else
            bought.push_back(id);
    });
    EXPECT_TRUE(views_->loadingShown());
    // Waits for the dialog and the callback together, so the test does not depend on which comes
    // first.
    ASSERT_TRUE(StepUntil([&] { return !Dialogs().empty() && refused.has_value(); }));
    EXPECT_EQ(Dialogs().front()->message, "Purchase unsuccessful.\nNot enough Cans.");
    EXPECT_EQ(Dialogs().front()->yesText, "OK");
    EXPECT_TRUE(Dialogs().front()->transparentBG);
    EXPECT_FALSE(static_cast<bool>(Dialogs().front()->callback));
    // Two optionals are nested here: the outer one tells that the callback ran, the inner one is
    // the error itself.
    EXPECT_EQ((*refused)->name, "InsufficientFunds");
    EXPECT_TRUE(bought.empty());

    Grant("CA", 1200);
    BackendManager::PurchaseItem("cat2", [&](BackendManager::Error e, const std::string& id) {
        EXPECT_FALSE(e.has_value());
        bought.push_back(id);
    });
    ASSERT_TRUE(StepUntil([&] { return !bought.empty(); }));
    EXPECT_EQ(bought, std::vector<std::string>{"cat2"});

    // Nothing changes locally until the inventory is read again.
    EXPECT_FALSE(DataManager::FindInventryItemByID("cat2").has_value());
    int inventoryEvents = 0;
    int currencyEvents = 0;
    DataManager::OnInventoryChanged.Add([&] { ++inventoryEvents; });
    DataManager::OnVCChanged.Add([&] { ++currencyEvents; });
    BackendManager::GetUserInventory();
    // Both counters must stand at exactly 1 after a frame; an event raised twice within one frame
    // would skip past 1 and let the wait run out.
    ASSERT_TRUE(StepUntil([&] { return inventoryEvents == 1 && currencyEvents == 1; }));
    EXPECT_TRUE(DataManager::FindInventryItemByID("cat2").has_value());
    // The 1200 cans granted above are gone, so the purchase took the full price.
    EXPECT_EQ(DataManager::GetVC("CA"), 0);
}

TEST_F(EconomyTest, CanPurchaseSendsNothingWithoutACanPriceOrANetworkButAnswers) {
    LoadStore();
    // Drops the loading requests left by LoadStore, so the checks below see only what the
    // purchases cause.
    views_->ClearRequests();
    // Each path that sends nothing still answers its caller, with the item and a reason.
    std::vector<std::pair<std::string, std::string>> answers;
    const auto record = [&](BackendManager::Error e, const std::string& id) {
        answers.emplace_back(id, e ? e->message : "");
    };
    // "otherPerkSlot" is sold for gold only; "nothing" is not in the store.
    BackendManager::PurchaseItem("otherPerkSlot", record);
    BackendManager::PurchaseItem("nothing", record);
    EXPECT_TRUE(views_->requests().empty());

    platform::Reachability::SetOverride(false);
    BackendManager::PurchaseItem("cat2", record);
    ASSERT_EQ(Dialogs().size(), 1u);
    EXPECT_EQ(Dialogs().front()->message,
              "Unable to detect a connection,\nplease check your network.");
    EXPECT_EQ(Dialogs().front()->yesText, "Close");
    EXPECT_EQ(Count(Kind::ShowLoading), 0);
    // Ten more frames let a late or doubled answer show itself; either would upset the count of
    // exactly three.
    for (int i = 0; i < 10; ++i)
        engine_->Step(1.0f / 30.0f);
    // Answers are expected in the order of the calls, each with its own item id.
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].first, "otherPerkSlot");
    EXPECT_NE(answers[0].second, "");
    EXPECT_EQ(answers[1].first, "nothing");
    EXPECT_NE(answers[1].second, "");
    EXPECT_EQ(answers[2].first, "cat2");
    EXPECT_NE(answers[2].second, "");
}

TEST_F(EconomyTest, GoldPurchaseRefusalsAndSuccess) {
    std::optional<BackendManager::Error> error;
    BackendManager::PurchaseItemInGold("otherPerkSlot", 500,
                                       [&](BackendManager::Error e) { error = e; });
    ASSERT_TRUE(StepUntil([&] { return error.has_value(); }));
    ASSERT_TRUE(error->has_value());
    EXPECT_EQ((*error)->message, "PurchaseItemInGold:Short of gold");

    Grant("GO", 500);
    // Without this the next wait would end at once on the previous answer.
    error.reset();
    BackendManager::PurchaseItemInGold("otherPerkSlot", 500,
                                       [&](BackendManager::Error e) { error = e; });
    ASSERT_TRUE(StepUntil([&] { return error.has_value(); }));
    EXPECT_FALSE(error->has_value()) << (*error)->message;

    error.reset();
    // The first 500 went into the purchase. A second 500 makes sure the refusal is about owning
    // the item and not about being short of gold.
    Grant("GO", 500);
    BackendManager::PurchaseItemInGold("otherPerkSlot", 500,
                                       [&](BackendManager::Error e) { error = e; });
    ASSERT_TRUE(StepUntil([&] { return error.has_value(); }));
    ASSERT_TRUE(error->has_value());
    EXPECT_EQ((*error)->message, "PurchaseItemInGold:Already owned");
}

TEST_F(EconomyTest, ContainerGrantsItsCurrency) {
    // The container is written straight into the server's database, since the player has to own
    // one before it can be opened.
    auto store = backend::Store::Open(server_->DatabaseUrl(), 1);
    ASSERT_TRUE(store);
    // The player id is part of the instance id, which keeps it distinct between the accounts that
    // tests create in the same database.
    backend::ItemInstance present{"prizeCans", "present-" + BackendManager::BackendPlayerId,
                                  "prize",     "Can Present",
                                  {},          {},
                                  1,           {},
                                  {}};
    ASSERT_TRUE((*store)->Write([&](backend::StoreTransaction& tx) {
        return tx.AddItem(BackendManager::BackendPlayerId, present);
    }));

    Paid paid;
    BackendManager::UnlockContainerInstance(present.itemInstanceId, Into(paid));
    ASSERT_TRUE(StepUntil([&] { return paid.answered; }));
    ASSERT_FALSE(paid.error.has_value()) << paid.error->message;
    EXPECT_EQ(paid.currency, "CA");
    EXPECT_EQ(paid.amount, 300);

    // Opening the container used it up, so the same instance id is now unknown. The refusal must
    // overwrite the fresh -1 with 0 and leave the currency empty.
    paid = {};
    BackendManager::UnlockContainerInstance(present.itemInstanceId, Into(paid));
    ASSERT_TRUE(StepUntil([&] { return paid.answered; }));
    ASSERT_TRUE(paid.error.has_value());
    EXPECT_EQ(paid.error->message, "UnlockContainerInstance:Container not found");
    EXPECT_EQ(paid.currency, "");
    EXPECT_EQ(paid.amount, 0);
}

TEST_F(EconomyTest, LoginBonusOncePerDayKeepsTheReceivedDateEvenWhenRefused) {
    Paid paid;
    BackendManager::LoginBonus(Into(paid));
    ASSERT_TRUE(StepUntil([&] { return paid.answered; }));
    ASSERT_FALSE(paid.error.has_value()) << paid.error->message;
    EXPECT_EQ(paid.currency, "CA");
    EXPECT_EQ(paid.amount, 100);
    // Kept for the comparison at the end; it must lie within five seconds of the present.
    const DateTime received = LocalDataManager::loginBonusReceivedDate();
    EXPECT_NEAR(static_cast<double>(Util::DateTimeToUnixTime(received)),
                static_cast<double>(std::time(nullptr)), 5.0);

    // The local date is wiped first, so its return below can only come from the refused answer. It
    // must equal the first date exactly, which a date taken from the time of the second call need
    // not do.
    LocalDataManager::loginBonusReceivedDate(LocalDataManager::UnsetDate());
    paid = {};
    BackendManager::LoginBonus(Into(paid));
    ASSERT_TRUE(StepUntil([&] { return paid.answered; }));
    ASSERT_TRUE(paid.error.has_value());
    EXPECT_EQ(paid.error->message, "LoginBonus:Already received");
    EXPECT_EQ(LocalDataManager::loginBonusReceivedDate(), received);
}

TEST_F(EconomyTest, AdRewardIsSignedAndMovesTheNextTime) {
    Paid paid;
    BackendManager::GetAdReward(Into(paid));
    ASSERT_TRUE(StepUntil([&] { return paid.answered; }));
    ASSERT_FALSE(paid.error.has_value()) << paid.error->message;
    EXPECT_EQ(paid.currency, "FG");
    // The answer carries the new balance, not the gain, while the local wallet still holds the old
    // one: with 50 stored locally, the amount must be 70.
    EXPECT_EQ(paid.amount, DataManager::GetVC("FG") + 20);
    EXPECT_NEAR(static_cast<double>(DataManager::NextAdRewardTime),
                static_cast<double>(std::time(nullptr) + 3600), 5.0);

    // Two seconds later (a new stamp, so not a replay) it is too early for the next one.
    BackendManager::steadySource = [] {
        return std::chrono::steady_clock::now() + std::chrono::seconds(2);
    };
    paid = {};
    BackendManager::GetAdReward(Into(paid));
    ASSERT_TRUE(StepUntil([&] { return paid.answered; }));
    ASSERT_TRUE(paid.error.has_value());
    // The next reward is due 3600 seconds after the first and only about two have passed.
    EXPECT_EQ(paid.error->message, "GetAdReward:Too early");
}

TEST_F(EconomyTest, CurrencyAnswerReadings) {
    struct Case {
        const char* what;
        // A plain function pointer lets one table drive all three readers.
        BackendManager::CurrencyAnswer (*read)(const backend::ScriptResult&);
        json result;
        std::string currency;
        std::int32_t amount;
        std::string error;
    };
    // An absent or incomplete reward reads as CA and 0 without an error, while a value of the
    // wrong type gives a parse error and an empty currency. When a container holds both
    // currencies, FG is reported. A bonus reports its Balance, so a change of 100 that leads to
    // 450 yields 450. The order of the ad cases matters, because their reader also stores the next
    // reward time.
    const Case cases[] = {
        {"container with both reports FG",
         BackendManager::ReadContainerAnswer,
         {{"UnlockedItemInstanceId", "box"}, {"VirtualCurrency", {{"CA", 300}, {"FG", 30}}}},
         "FG",
         30,
         ""},
        {"container without currency",
         BackendManager::ReadContainerAnswer,
         {{"UnlockedItemInstanceId", "box"}, {"GrantedItems", json::array()}},
         "CA",
         0,
         ""},
        {"container currency not an object",
         BackendManager::ReadContainerAnswer,
         {{"UnlockedItemInstanceId", "box"}, {"VirtualCurrency", 3}},
         "",
         0,
         "UnlockContainerInstance: Json parse error."},
        {"bonus paid",
         BackendManager::ReadLoginBonusAnswer,
         {{"prevSec", 100},
          {"reward", {{"VirtualCurrency", "CA"}, {"BalanceChange", 100}, {"Balance", 450}}}},
         "CA",
         450,
         ""},
        {"bonus reward missing a field",
         BackendManager::ReadLoginBonusAnswer,
         {{"prevSec", 100}, {"reward", {{"VirtualCurrency", "FG"}, {"Balance", 450}}}},
         "CA",
         0,
         ""},
        {"bonus balance not a number",
         BackendManager::ReadLoginBonusAnswer,
         {{"reward", {{"VirtualCurrency", "CA"}, {"BalanceChange", 1}, {"Balance", "x"}}}},
         "",
         0,
         "LoginBonus: Json parse error."},
        {"ad reward",
         BackendManager::ReadAdRewardAnswer,
         {{"reward", {{"VirtualCurrency", "FG"}, {"Balance", 70}}}, {"adRewardNextTime", 5000}},
         "FG",
         70,
         ""},
        {"ad time without reward",
         BackendManager::ReadAdRewardAnswer,
         {{"adRewardNextTime", 7000}},
         "CA",
         0,
         ""},
        {"ad answer not an object", BackendManager::ReadAdRewardAnswer, json::array({1}), "", 0,
         "GetAdReward: Json parse error."},
    };
    for (const Case& c : cases) {
        const auto read = c.read(Answer(c.result));
        EXPECT_EQ(read.error ? read.error->message : "", c.error) << c.what;
        EXPECT_EQ(read.currency, c.currency) << c.what;
        EXPECT_EQ(read.amount, c.amount) << c.what;
    }
    // The ad cases store 5000 and then 7000. The last one, an array, must leave the stored time
    // alone.
    EXPECT_EQ(DataManager::NextAdRewardTime, 7000u);
}

// Checks the reader alone: a refusal must deliver its error and still store prevSec as the
// received date.
TEST_F(EconomyTest, RefusedBonusStillStoresTheReceivedDate) {
    const auto read = BackendManager::ReadLoginBonusAnswer(
        Answer({{"prevSec", 1700000000}, {"error", "Already received"}}));
    ASSERT_TRUE(read.error.has_value());
    // The server's bare reason comes back with the name of the call in front.
    EXPECT_EQ(read.error->message, "LoginBonus:Already received");
    EXPECT_EQ(Util::DateTimeToUnixTime(LocalDataManager::loginBonusReceivedDate()), 1700000000u);
}

}  // namespace
}  // namespace zephurra::testing
