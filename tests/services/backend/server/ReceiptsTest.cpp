/*
 * Posts signed store receipts to a running server and checks that gold is credited once for a
 * receipt signed by the configured key and not at all otherwise. The suite makes two key pairs,
 * starts one server with their public halves, and signs in a new device before each test. A test
 * builds a receipt text, signs exactly that text with one of the keys, posts both and compares the
 * answer with the player's inventory.
 */
#include "backend/BackendProcess.h"

#include "services/backend/server/core/Crypto.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

namespace backend::testing {
namespace {

using nlohmann::json;

// A throwaway RSA key pair standing in for a store's signing key.
class StoreKey {
  public:
    // The key is created here and freed in the destructor, so an object of this class must not be
    // copied.
    StoreKey() : key_(EVP_RSA_gen(2048)) {}
    ~StoreKey() { EVP_PKEY_free(key_); }

    std::string PublicBase64() const {
        // With a null output pointer i2d_PUBKEY allocates the buffer itself, so the DER bytes are
        // copied out before OPENSSL_free releases them.
        unsigned char* der = nullptr;
        const int size = i2d_PUBKEY(key_, &der);
        std::string bytes(reinterpret_cast<const char*>(der), static_cast<std::size_t>(size));
        OPENSSL_free(der);
        return Base64(bytes);
    }
    std::string Sign(const std::string& data) const {
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        std::size_t size = 0;
        EVP_DigestSignInit(context, nullptr, EVP_sha1(), nullptr, key_);
        // The first call passes no buffer and only reports the largest signature size; the second
        // call signs and sets size to the bytes really written, hence the final resize.
        EVP_DigestSign(context, nullptr, &size, reinterpret_cast<const unsigned char*>(data.data()),
                       data.size());
        std::string signature(size, '\0');
        EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &size,
                       reinterpret_cast<const unsigned char*>(data.data()), data.size());
        EVP_MD_CTX_free(context);
        signature.resize(size);
        return Base64(signature);
    }
    static std::string Base64(const std::string& bytes) {
        // Base64 turns every started group of three bytes into four characters, and
        // EVP_EncodeBlock adds a closing NUL. A 256-byte signature needs 4 * 86 + 1 = 345 bytes;
        // the call returns 344, and the resize drops the NUL.
        std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
        const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                      reinterpret_cast<const unsigned char*>(bytes.data()),
                                      static_cast<int>(bytes.size()));
        out.resize(static_cast<std::size_t>(n));
        return out;
    }

  private:
    EVP_PKEY* key_;
};

class BackendReceiptsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        google_ = std::make_unique<StoreKey>();
        ios_ = std::make_unique<StoreKey>();
        // Both keys must exist before this point because their public halves go on the server's
        // command line.
        server_ = std::make_unique<BackendProcess>(std::vector<std::string>{
            "--google-public-key", google_->PublicBase64(), "--google-package-name",
            "com.example.cats", "--ios-public-key", ios_->PublicBase64(), "--ios-bundle-id",
            "com.example.cats"});
    }
    static void TearDownTestSuite() {
        server_.reset();
        google_.reset();
        ios_.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(server_->Running());
        // The counter gives each test its own device, so the exact balances expected below start
        // from zero.
        session_ = server_->Login("receipt-device-" + std::to_string(++devices_));
    }

    static std::string Purchase(const std::string& product, const std::string& token,
                                const std::string& package = "com.example.cats") {
        // The signature covers these exact bytes. The JSON object keeps its keys sorted, so two
        // calls with the same arguments give the same text and one's signature fits the other.
        return json{{"orderId", "GPA." + token}, {"packageName", package},
                    {"productId", product},      {"purchaseTime", 1767225600000},
                    {"purchaseState", 0},        {"purchaseToken", token}}
            .dump();
    }
    Answer SendGoogle(const std::string& purchase, const std::string& signature) {
        return server_->Post("/v1/receipts/google",
                             {{"currencyCode", "JPY"},
                              {"purchasePrice", 12000},
                              {"receiptJson", purchase},
                              {"signature", signature}},
                             session_.ticket);
    }

    static inline std::unique_ptr<StoreKey> google_;
    static inline std::unique_ptr<StoreKey> ios_;
    static inline std::unique_ptr<BackendProcess> server_;
    static inline int devices_ = 0;
    Session session_;
};

TEST_F(BackendReceiptsTest, AValidGoogleReceiptGrantsItsGoldOnce) {
    const auto purchase = Purchase("gold600", "token-a");
    auto granted = SendGoogle(purchase, google_->Sign(purchase));
    ASSERT_EQ(granted.status, 200) << granted.body.dump();
    EXPECT_EQ(granted.body["balance"], 600);
    // The total follows the posted purchasePrice, while the balance follows the product in the
    // receipt.
    EXPECT_EQ(granted.body["totalGO"], 12000);
    auto inventory = server_->Get("/v1/player/inventory", session_.ticket);
    EXPECT_EQ(inventory.body["virtualCurrency"]["GO"], 600);

    auto reused = SendGoogle(purchase, google_->Sign(purchase));
    EXPECT_EQ(reused.body["errorMessage"], "Receipt already used");
    EXPECT_EQ(server_->Get("/v1/player/inventory", session_.ticket).body["virtualCurrency"]["GO"],
              600);
}

TEST_F(BackendReceiptsTest, ForgedOrForeignReceiptsAreRefused) {
    const auto purchase = Purchase("gold3000", "token-b");
    StoreKey forger;
    // Each case breaks one thing: the signing key, the text that was signed, the package name, a
    // product that is not gold, and a signature that does not decode. The third and fourth are
    // properly signed, so the signature alone is not enough.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {purchase, forger.Sign(purchase)},
        {Purchase("gold3000", "token-b2"), google_->Sign(purchase)},
        {Purchase("gold600", "token-c", "com.other.app"),
         google_->Sign(Purchase("gold600", "token-c", "com.other.app"))},
        {Purchase("gun2", "token-d"), google_->Sign(Purchase("gun2", "token-d"))},
        {purchase, "not base64!"},
    };
    for (const auto& [json, signature] : cases) {
        auto refused = SendGoogle(json, signature);
        EXPECT_EQ(refused.body["code"], 1131) << json;
    }
    EXPECT_EQ(server_->Get("/v1/player/inventory", session_.ticket).body["virtualCurrency"]["GO"],
              0);
    // The refused receipt's token is still unused.
    EXPECT_EQ(SendGoogle(purchase, google_->Sign(purchase)).status, 200);
}

TEST_F(BackendReceiptsTest, TestStoreIosReceiptGrantsGold) {
    const auto purchase = Purchase("gold1200", "ios-token");
    // The iOS route takes one base64 string wrapping a JSON object that holds the receipt text and
    // its signature.
    const std::string data =
        StoreKey::Base64(json{{"json", purchase}, {"signature", ios_->Sign(purchase)}}.dump());
    auto granted =
        server_->Post("/v1/receipts/ios",
                      {{"currencyCode", "JPY"}, {"purchasePrice", 24000}, {"receiptData", data}},
                      session_.ticket);
    ASSERT_EQ(granted.status, 200) << granted.body.dump();
    EXPECT_EQ(granted.body["balance"], 1200);
    // Here the receipt is properly signed, but with the key of the other store; the iOS route must
    // not accept it.
    const std::string signedByGoogle = StoreKey::Base64(json{
        {"json", Purchase("gold600", "ios-2")},
        {"signature",
         google_->Sign(Purchase("gold600", "ios-2"))}}.dump());
    auto refused =
        server_->Post("/v1/receipts/ios", {{"receiptData", signedByGoogle}}, session_.ticket);
    EXPECT_EQ(refused.body["code"], 1131);
}

}  // namespace
}  // namespace backend::testing
