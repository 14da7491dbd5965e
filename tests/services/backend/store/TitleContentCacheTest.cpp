#include "StoreFixture.h"

namespace backend::testing {
namespace {

// Title content is served from memory once read; these check it never outlives a change.
class BackendTitleCacheTest : public BackendStoreTest {
  protected:
    Outcome<Done> Seed(Store& store, std::uint32_t price, const std::string& version) {
        CatalogItem gun;
        gun.itemId = "gun1";
        gun.itemClass = "gun";
        gun.virtualCurrencyPrices = {{"GO", price}};
        StoreItem offer{"gun1", {{"GO", price}}, std::nullopt};
        return store.Write([&](StoreTransaction& tx) -> Outcome<Done> {
            if (auto put = tx.PutCatalogItem(gun, 0); !put)
                return put;
            if (auto put = tx.PutStoreItem("default", offer, 0); !put)
                return put;
            return tx.SetTitleData("andVer", version);
        });
    }

    // Price in the store, price in the catalog and the title data value, as `store` reads them.
    std::tuple<std::int64_t, std::int64_t, std::string> Read(Store& store) {
        auto seen = store.Read([](StoreTransaction& tx)
                                   -> Outcome<std::tuple<std::int64_t, std::int64_t, std::string>> {
            // The single offer first, so it is the read that fills the cache.
            auto offer = tx.FindStoreItem("default", "gun1");
            auto unknown = tx.FindStoreItem("default", "gun2");
            auto offers = tx.GetStore("default");
            auto item = tx.FindCatalogItem("gun1");
            auto catalog = tx.GetCatalog();
            auto data = tx.GetTitleData();
            if (!offer || !unknown || !offers || !item || !catalog || !data)
                return StoreError{StoreFailure::kError, "read failed"};
            if (offers->size() != 1 || !offer->has_value() || !item->has_value() ||
                catalog->size() != 1)
                return StoreError{StoreFailure::kError, "content missing"};
            EXPECT_EQ(offers->front(), **offer);
            EXPECT_FALSE(unknown->has_value());
            EXPECT_EQ(catalog->front(), **item);
            // Asked again, now from the cache: the same offer.
            auto again = tx.FindStoreItem("default", "gun1");
            EXPECT_TRUE(again && again->has_value() && **again == **offer);
            return std::make_tuple(std::int64_t{offers->front().virtualCurrencyPrices.at("GO")},
                                   std::int64_t{(*item)->virtualCurrencyPrices.at("GO")},
                                   (*data)["andVer"]);
        });
        EXPECT_TRUE(seen) << seen.error().message;
        return seen ? *seen : std::make_tuple(std::int64_t{-1}, std::int64_t{-1}, std::string());
    }
};

TEST_P(BackendTitleCacheTest, ReSeedInTheSameProcessIsSeen) {
    ASSERT_TRUE(Seed(*store_, 100, "1.0.0"));
    EXPECT_EQ(Read(*store_), std::make_tuple(100, 100, std::string("1.0.0")));
    ASSERT_TRUE(Seed(*store_, 250, "1.0.1"));
    EXPECT_EQ(Read(*store_), std::make_tuple(250, 250, std::string("1.0.1")));
}

TEST_P(BackendTitleCacheTest, ReSeedByAnotherProcessIsSeen) {
    // A second Store on the same database has its own cache, as another server process would.
    auto other = Store::Open(url_, 2);
    ASSERT_TRUE(other) << other.error().message;
    ASSERT_TRUE(Seed(*store_, 100, "1.0.0"));
    EXPECT_EQ(Read(*store_), std::make_tuple(100, 100, std::string("1.0.0")));
    EXPECT_EQ(Read(**other), std::make_tuple(100, 100, std::string("1.0.0")));
    ASSERT_TRUE(Seed(**other, 300, "2.0.0"));
    EXPECT_EQ(Read(*store_), std::make_tuple(300, 300, std::string("2.0.0")));
}

TEST_P(BackendTitleCacheTest, ContentOfARolledBackSeedIsNeverServed) {
    ASSERT_TRUE(Seed(*store_, 100, "1.0.0"));
    EXPECT_EQ(Read(*store_), std::make_tuple(100, 100, std::string("1.0.0")));
    // The seeding transaction reads its own new prices, then gives up.
    auto failed = store_->Write([&](StoreTransaction& tx) -> Outcome<Done> {
        StoreItem offer{"gun1", {{"GO", 999}}, std::nullopt};
        if (auto put = tx.PutStoreItem("default", offer, 0); !put)
            return put;
        auto offers = tx.GetStore("default");
        if (!offers)
            return offers.error();
        EXPECT_EQ(offers->front().virtualCurrencyPrices.at("GO"), 999u);
        return StoreError{StoreFailure::kRefused, "changed my mind"};
    });
    ASSERT_FALSE(failed);
    EXPECT_EQ(Read(*store_), std::make_tuple(100, 100, std::string("1.0.0")));
    // A later committed change brings the content version to the number the rolled-back one
    // had; what that transaction read must not come back under it.
    ASSERT_TRUE(store_->Write([](StoreTransaction& tx) { return tx.SetTitleData("motd", "hi"); }));
    EXPECT_EQ(Read(*store_), std::make_tuple(100, 100, std::string("1.0.0")));
}

INSTANTIATE_TEST_SUITE_P(Databases, BackendTitleCacheTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace backend::testing
