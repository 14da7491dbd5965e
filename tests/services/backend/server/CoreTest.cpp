/*
 * Tests BackendCore in-process, over a SQLite store in a temporary directory, against limits that
 * depend on time. A test signs in through Login, then calls the core directly or sends scripts
 * through Run, which turns the core's JSON back into a typed answer. Time stands still unless a
 * test adds to now_, so a limit can be checked one second early and again on the exact second.
 */
#include "services/backend/server/core/BackendCore.h"

#include "services/backend/api/RecordJson.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace backend::testing {
namespace {

using nlohmann::json;
using namespace std::string_literals;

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
        // The lambda reads now_ at each call, so adding to now_ moves the core's time without
        // building a new core.
        core_ = std::make_unique<BackendCore>(*store_, ServerSettings{}, RequestDigest::Default(),
                                              [this] { return now_; });
    }
    void TearDown() override {
        // The core was built on *store_, so it goes first; the files go last, once the store is
        // gone.
        core_.reset();
        store_.reset();
        std::filesystem::remove_all(dir_);
    }

    LoginResult Login(const std::string& device) {
        DeviceLoginRequest request;
        request.deviceId = device;
        auto login = core_->LoginWithDevice(request);
        EXPECT_TRUE(login);
        // A failed login is reported above; the empty result lets the test run on without
        // dereferencing a missing one.
        return login ? *login : LoginResult{};
    }

    // The script's answer read back as the game reads it.
    template <typename Answer>
    Answer Run(const std::string& player, const std::map<std::string, std::string>& params = {}) {
        ScriptRequest request;
        request.functionName = Answer::kFunctionName;
        request.functionParameter = params;
        auto answer = core_->RunScript(player, Answer::kFunctionName, request);
        EXPECT_TRUE(answer);
        // Only an error of the script call itself fails here. A refusal travels in the answer's
        // own error field, which the tests compare.
        EXPECT_FALSE(answer && answer->error) << Answer::kFunctionName;
        if (!answer || !answer->functionResult)
            return ScriptRefusal<Answer>("no answer");
        auto read = FromJson<Answer>(*answer->functionResult);
        EXPECT_TRUE(read) << answer->functionResult->dump();
        return read ? *read : ScriptRefusal<Answer>("unreadable");
    }

    // Hashes with the same default digest that SetUp gives the core, so the two agree on the
    // signature.
    std::map<std::string, std::string> Signed(const std::string& value) {
        return {{"value", value}, {"hash", RequestDigest::Default().Hash(value)}};
    }

    std::filesystem::path dir_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<BackendCore> core_;
    std::int64_t now_ = 1797811200;
};

TEST_F(BackendCoreTest, TicketsLastADayAndPruningRemovesThem) {
    const auto login = Login("core-device");
    EXPECT_EQ(login.serverTime, now_);
    now_ += 24 * 3600 - 1;
    EXPECT_TRUE(core_->Authenticate(login.sessionTicket));
    now_ += 1;
    // The ticket held at an age of 86399 s and is refused at 86400 s, so the last second is
    // excluded.
    auto expired = core_->Authenticate(login.sessionTicket);
    ASSERT_FALSE(expired);
    EXPECT_EQ(expired.error().code, 1074);
    auto pruned = core_->Prune();
    ASSERT_TRUE(pruned);
    EXPECT_EQ(*pruned, 1);
}

TEST_F(BackendCoreTest, LoginBonusAndAdRewardReopenAfterTheirPeriods) {
    const std::string player = Login("core-device").playerId;
    EXPECT_TRUE(Run<LoginBonusAnswer>(player).reward.has_value());
    now_ += 24 * 3600 - 1;
    const auto early = Run<LoginBonusAnswer>(player);
    EXPECT_EQ(early.error, "Already received");
    // now_ is 86399 s past the first claim, so this works out to the time of that claim: the
    // refused one did not move it.
    EXPECT_EQ(early.prevSec, static_cast<std::uint64_t>(now_ - 24 * 3600 + 1));
    now_ += 1;
    auto again = Run<LoginBonusAnswer>(player);
    ASSERT_TRUE(again.reward);
    EXPECT_EQ(again.reward->balance, 200);
    EXPECT_EQ(again.prevSec, static_cast<std::uint64_t>(now_));

    // The signed value is the current time in seconds, so each claim below signs a different one.
    EXPECT_TRUE(Run<GetAdRewardAnswer>(player, Signed(std::to_string(now_))).reward);
    now_ += 3599;
    const auto tooEarly = Run<GetAdRewardAnswer>(player, Signed(std::to_string(now_)));
    EXPECT_EQ(tooEarly.error, "Too early");
    // A claim at T opens the next at T + 3600. Here now_ is T + 3599, which makes that now_ + 1.
    EXPECT_EQ(tooEarly.adRewardNextTime, static_cast<std::uint64_t>(now_ + 1));
    now_ += 1;
    auto paid = Run<GetAdRewardAnswer>(player, Signed(std::to_string(now_)));
    ASSERT_TRUE(paid.reward);
    EXPECT_EQ(paid.reward->balance, 40);
    EXPECT_EQ(paid.adRewardNextTime, static_cast<std::uint64_t>(now_ + 3600));
}

TEST_F(BackendCoreTest, ARefusedScriptChangesNothing) {
    const std::string player = Login("core-device").playerId;
    // Signed and fresh, but the statistics are malformed: the refusal also gives the value
    // back, so the same value is refused for what it says, not as a replay.
    const std::string value = "0,1,1,1,1,7,15000000,3500000,600,"s + std::to_string(now_);
    EXPECT_EQ(Run<UpdateStatsAnswer>(player, Signed(value)).error, "Invalid value");
    EXPECT_EQ(Run<UpdateStatsAnswer>(player, Signed(value)).error, "Invalid value");

    // A bonus refused at the balance limit leaves the bonus time where it was.
    ASSERT_TRUE(core_->Grant(player, "CA", INT32_MAX, "fill"));
    EXPECT_EQ(Run<LoginBonusAnswer>(player).error, "Balance limit reached");
    ASSERT_TRUE(core_->Grant(player, "CA", -INT32_MAX, "empty"));
    // now_ has not moved since the refusal, so this would be refused as already received if the
    // failed bonus had stored its time.
    EXPECT_TRUE(Run<LoginBonusAnswer>(player).reward.has_value());
}

}  // namespace
}  // namespace backend::testing
