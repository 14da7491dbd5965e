/*
 * Buys with game currency and with store receipts through the real client and server, checking
 * both what is granted and how a refusal looks. The first two tests pay from a balance that Grant
 * has put there; the receipt tests sign their own purchases with keys made for the suite. Those
 * keys have to exist before the server starts, because it receives the public halves as flags.
 * Helpers such as Await and NewPlayer come from the shared fixture.
 */
#include "ClientFixture.h"
#include "StoreKey.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace backend::testing {
namespace {

using BackendClientEconomyTest = ClientFixture;

TEST_F(BackendClientEconomyTest, PurchaseAtTheStorePriceShowsInTheInventory) {
    const auto player = NewPlayer(*client_);
    Grant(player.playerId, "CA", 2000);

    auto store = Await<StoreResult>(
        [&](auto callback) { client_->GetStoreItems("default", std::move(callback)); });
    ASSERT_TRUE(store.ok()) << store.error().report;
    EXPECT_EQ(store->storeId, "default");
    const auto gun2 = std::find_if(store->store.begin(), store->store.end(),
                                   [](const StoreItem& item) { return item.itemId == "gun2"; });
    ASSERT_NE(gun2, store->store.end());
    // The price is taken from the store's answer, because the purchase has to name the store's
    // current price. at() throws if the item has no price in CA.
    const std::uint32_t price = gun2->virtualCurrencyPrices.at("CA");

    auto bought = Await<PurchaseResult>([&](auto callback) {
        client_->PurchaseItem({"default", "gun2", price, "CA"}, std::move(callback));
    });
    ASSERT_TRUE(bought.ok()) << bought.error().report;
    ASSERT_EQ(bought->items.size(), 1u);
    EXPECT_EQ(bought->items[0].itemId, "gun2");
    EXPECT_EQ(bought->virtualCurrency, "CA");
    // This holds only if a new player starts without CA: the 2000 granted are then the whole
    // balance. At the price of 1500 used in the next test, 500 remain.
    EXPECT_EQ(bought->balance, static_cast<std::int32_t>(2000 - price));

    auto inventory = Await<InventoryResult>(
        [&](auto callback) { client_->GetUserInventory(std::move(callback)); });
    ASSERT_TRUE(inventory.ok()) << inventory.error().report;
    EXPECT_TRUE(std::any_of(inventory->inventory.begin(), inventory->inventory.end(),
                            [](const ItemInstance& item) { return item.itemId == "gun2"; }));
    // The inventory is a separate request, so this shows that the purchase was stored and not
    // merely reported.
    EXPECT_EQ(inventory->virtualCurrency.balances.at("CA"), bought->balance);
}

TEST_F(BackendClientEconomyTest, RefusedPurchasesCarryTheServiceCodes) {
    const auto player = NewPlayer(*client_);
    Grant(player.playerId, "CA", 100);
    struct Case {
        PurchaseRequest request;
        int code;
        std::string name;
    };
    // Each case is meant to fail for one reason. The third names the right price of 1500, so that
    // it gets as far as the balance, where 100 CA are not enough; with a wrong price it would end
    // like the second.
    const std::vector<Case> cases = {
        {{"default", "gun1", 0, "CA"}, 1047, "ItemNotFound"},   // not for sale
        {{"default", "gun2", 1, "CA"}, 1000, "InvalidParams"},  // not the store's price
        {{"default", "gun2", 1500, "CA"}, 1059, "InsufficientFunds"},
        {{"nostore", "gun2", 1500, "CA"}, 1047, "ItemNotFound"},
    };
    for (const auto& c : cases) {
        auto answer = Await<PurchaseResult>(
            [&](auto callback) { client_->PurchaseItem(c.request, std::move(callback)); });
        ASSERT_FALSE(answer.ok()) << c.request.itemId;
        EXPECT_EQ(answer.error().code, c.code) << answer.error().report;
        EXPECT_EQ(answer.error().name, c.name);
        // The kind shows that the service itself refused, as opposed to a call that got no answer.
        EXPECT_EQ(answer.error().kind, ClientError::Kind::kService);
    }
}

// The static set-up and tear-down hide those of ClientFixture, so the suite starts a single
// server, with the extra flags, in the same server_ pointer.
class BackendClientReceiptTest : public ClientFixture {
  protected:
    static void SetUpTestSuite() {
        google_ = std::make_unique<StoreKey>();
        ios_ = std::make_unique<StoreKey>();
        server_ = std::make_unique<BackendProcess>(
            std::vector<std::string>{"--google-public-key", google_->PublicBase64(),
                                     "--ios-public-key", ios_->PublicBase64()});
    }
    static void TearDownTestSuite() {
        server_.reset();
        google_.reset();
        ios_.reset();
    }
    // Returns the purchase as text because the signature covers exact bytes. Callers sign this
    // string and send the same one; building the JSON again could change it.
    static std::string Purchase(const std::string& product, const std::string& token) {
        return nlohmann::json{{"orderId", "GPA." + token}, {"packageName", "com.zephurra.game"},
                              {"productId", product},      {"purchaseTime", 1767225600000},
                              {"purchaseState", 0},        {"purchaseToken", token}}
            .dump();
    }

    static inline std::unique_ptr<StoreKey> google_;
    static inline std::unique_ptr<StoreKey> ios_;
};

TEST_F(BackendClientReceiptTest, GoogleReceiptGrantsGoldOnce) {
    ASSERT_TRUE(Login(*client_, NewDevice()).ok());
    // NewDevice serves here as a source of unique text, which keeps the purchase token from
    // colliding with an earlier receipt.
    const std::string receipt = Purchase("gold600", "token-" + NewDevice());
    const GoogleReceiptRequest request{"JPY", 12000, receipt, google_->Sign(receipt)};
    auto granted = Await<ReceiptResult>(
        [&](auto callback) { client_->ValidateGooglePlayPurchase(request, std::move(callback)); });
    ASSERT_TRUE(granted.ok()) << granted.error().report;
    EXPECT_EQ(granted->productId, "gold600");
    EXPECT_EQ(granted->virtualCurrency, "GO");
    EXPECT_EQ(granted->balanceChange, 600);
    // Balance and change are both 600, since the newly signed-in player had no GO before.
    EXPECT_EQ(granted->balance, 600);
    EXPECT_GT(granted->totalGO, 0);

    // The identical request is sent again. Its signature is still valid, so the refusal must come
    // from the record of used receipts.
    auto reused = Await<ReceiptResult>(
        [&](auto callback) { client_->ValidateGooglePlayPurchase(request, std::move(callback)); });
    ASSERT_FALSE(reused.ok());
    EXPECT_EQ(reused.error().code, 1130);
    EXPECT_EQ(reused.error().message, "Receipt already used");

    // The signature belongs to the first receipt, but the text is another purchase. Its token is
    // new, so code 1131 cannot be caused by reuse.
    const GoogleReceiptRequest forged{"JPY", 12000, Purchase("gold3000", "forged-" + NewDevice()),
                                      request.signature};
    auto refused = Await<ReceiptResult>(
        [&](auto callback) { client_->ValidateGooglePlayPurchase(forged, std::move(callback)); });
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, 1131);
}

TEST_F(BackendClientReceiptTest, IosReceiptGrantsGold) {
    ASSERT_TRUE(Login(*client_, NewDevice()).ok());
    const std::string purchase = Purchase("gold1200", "ios-" + NewDevice());
    // The receipt is wrapped twice: the signed purchase text goes as a string into an outer JSON
    // object beside its signature, and that object is then Base64-encoded. Parsing the outer
    // object gives back the signed text unchanged.
    const std::string payload =
        nlohmann::json{{"json", purchase}, {"signature", ios_->Sign(purchase)}}.dump();
    const IosReceiptRequest request{"USD", 999, StoreKey::Base64(payload)};
    auto granted = Await<ReceiptResult>(
        [&](auto callback) { client_->ValidateIosReceipt(request, std::move(callback)); });
    ASSERT_TRUE(granted.ok()) << granted.error().report;
    EXPECT_EQ(granted->productId, "gold1200");
    EXPECT_EQ(granted->balanceChange, 1200);
}

}  // namespace
}  // namespace backend::testing
