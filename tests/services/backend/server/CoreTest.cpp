#include "services/backend/server/core/BackendCore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace backend::testing {
namespace {

using nlohmann::json;

// The core in-process on a manual clock, for what depends on time passing.
class BackendCoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device device;
        dir_ =
            std::filesystem::temp_directory_path() / ("zephurra-core-" + std::to_string(device()));
        std::filesystem::create_directories(dir_);
        auto store = Store::Open("sqlite://" + (dir_ / "b.db").string(), 2);
        ASSERT_TRUE(store);
        store_ = std::move(*store);
        ASSERT_TRUE(store_->Migrate());
        core_ = std::make_unique<BackendCore>(*store_, ServerSettings{}, RequestDigest::Default(),
                                              [this] { return now_; });
    }
    void TearDown() override {
        core_.reset();
        store_.reset();
        std::filesystem::remove_all(dir_);
    }

    std::filesystem::path dir_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<BackendCore> core_;
    std::int64_t now_ = 1797811200;
};

TEST_F(BackendCoreTest, TicketsLastADayAndPruningRemovesThem) {
    auto login = core_->LoginWithDevice({{"deviceId", "core-device"}});
    ASSERT_TRUE(login);
    const std::string ticket = (*login)["sessionTicket"];
    now_ += 24 * 3600 - 1;
    EXPECT_TRUE(core_->Authenticate(ticket));
    now_ += 1;
    auto expired = core_->Authenticate(ticket);
    ASSERT_FALSE(expired);
    EXPECT_EQ(expired.error().code, 1074);
    auto pruned = core_->Prune();
    ASSERT_TRUE(pruned);
    EXPECT_EQ(*pruned, 1);
}

TEST_F(BackendCoreTest, LoginBonusAndAdRewardReopenAfterTheirPeriods) {
    auto login = core_->LoginWithDevice({{"deviceId", "core-device"}});
    const std::string player = (*login)["playerId"];
    const auto sign = [&](const std::string& value) {
        return json{
            {"parameters", {{"value", value}, {"hash", RequestDigest::Default().Hash(value)}}}};
    };
    EXPECT_TRUE(
        (*core_->RunScript(player, "LoginBonus", json::object()))["result"].contains("reward"));
    now_ += 24 * 3600 - 1;
    EXPECT_EQ((*core_->RunScript(player, "LoginBonus", json::object()))["result"]["error"],
              "Already received");
    now_ += 1;
    auto again = *core_->RunScript(player, "LoginBonus", json::object());
    EXPECT_EQ(again["result"]["reward"]["Balance"], 200);
    EXPECT_EQ(again["result"]["prevSec"], now_);

    EXPECT_TRUE(
        (*core_->RunScript(player, "GetAdReward", sign(std::to_string(now_))))["result"].contains(
            "reward"));
    now_ += 3599;
    EXPECT_EQ(
        (*core_->RunScript(player, "GetAdReward", sign(std::to_string(now_))))["result"]["error"],
        "Too early");
    now_ += 1;
    auto paid = *core_->RunScript(player, "GetAdReward", sign(std::to_string(now_)));
    EXPECT_EQ(paid["result"]["reward"]["Balance"], 40);
    EXPECT_EQ(paid["result"]["adRewardNextTime"], now_ + 3600);
}

}  // namespace
}  // namespace backend::testing
