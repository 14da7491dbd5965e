/*
 * Lets a test use the asynchronous client as if its calls were blocking. Await starts a call and
 * runs the dispatcher queue on the test's own thread until the callback has delivered; Login,
 * Script and the helpers built on them go through it. Grant takes another way and changes the
 * player by a command of the backend binary. The server is shared by the tests of a suite, so
 * tests stay apart by using new device ids rather than a clean database.
 */
#pragma once
// One real backend per test suite; each test gets its own client and dispatcher queue, and
// signs in with fresh devices.

#include "backend/BackendProcess.h"

#include "services/backend/api/RequestDigest.h"
#include "services/backend/client/Client.h"
#include "services/backend/client/QueueDispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <optional>

namespace backend::testing {

class ClientFixture : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { server_ = std::make_unique<BackendProcess>(); }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a
        // null client_.
        ASSERT_TRUE(server_ && server_->Running()) << "the backend did not start";
        client_ = MakeClient(server_->BaseUrl());
    }
    void TearDown() override { client_.reset(); }

    // Clients made here share the test's dispatcher, so Await serves a second client as well. The
    // default of 5 seconds lies below the 15 seconds in Await, so that the client's own timeout
    // can be reported first.
    std::unique_ptr<Client> MakeClient(
        const std::string& baseUrl, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        ClientSettings settings;
        settings.baseUrl = baseUrl;
        settings.requestTimeout = timeout;
        settings.connectTimeout = timeout;
        return std::make_unique<Client>(settings, dispatcher_);
    }

    // Starts a call with a callback and drains the queue (on this thread) until it answers.
    template <typename T, typename Start>
    ClientResult<T> Await(Start start) {
        std::optional<ClientResult<T>> answer;
        start([&answer](ClientResult<T> result) { answer.emplace(std::move(result)); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        // The callback runs inside WaitAndRun, on this thread, so the answer needs no lock. The
        // short wait lets the loop check its deadline.
        while (!answer && std::chrono::steady_clock::now() < deadline)
            dispatcher_->WaitAndRun(std::chrono::milliseconds(20));
        if (!answer) {
            // ASSERT macros return without a value and cannot be used in a function with a result.
            // The failure is recorded and an error returned, so the caller's own checks still
            // work.
            ADD_FAILURE() << "no answer was delivered";
            return ClientError::Timeout("test");
        }
        return std::move(*answer);
    }

    ClientResult<LoginResult> Login(Client& client, const std::string& deviceId) {
        DeviceLoginRequest request;
        request.deviceId = deviceId;
        request.deviceModel = "test-model";
        request.os = "test-os";
        return Await<LoginResult>(
            [&](auto callback) { client.LoginWithDevice(request, std::move(callback)); });
    }

    ClientResult<ScriptResult> Script(Client& client, const std::string& name,
                                      std::map<std::string, std::string> parameters = {}) {
        ScriptRequest request{name, std::move(parameters)};
        return Await<ScriptResult>(
            [&](auto callback) { client.ExecuteScript(request, std::move(callback)); });
    }

    // Parameters "value" and "hash" as the game signs them.
    ClientResult<ScriptResult> SignedScript(Client& client, const std::string& name,
                                            const std::string& value) {
        // The words are read once per test process, so a later change of the environment has no
        // effect here. They must be the words the backend uses, or it will not accept the hash.
        static const RequestDigest digest = *RequestDigest::FromSettings();
        return Script(client, name, {{"value", value}, {"hash", digest.Hash(value)}});
    }

    // A signed-in player that has run "InitPlayer".
    LoginResult NewPlayer(Client& client) {
        auto login = Login(client, NewDevice());
        EXPECT_TRUE(login.ok()) << login.error().report;
        auto init = Script(client, "InitPlayer");
        // Two things must hold: the call got through, and the script returned a result.
        EXPECT_TRUE(init.ok() && init->functionResult);
        // EXPECT does not stop the helper, so a failed login ends in an empty LoginResult and the
        // test goes on with that.
        return login ? *login : LoginResult{};
    }

    // A failed ASSERT leaves only this function. The test itself continues, without the money.
    static void Grant(const std::string& playerId, const std::string& currency, int amount) {
        ASSERT_EQ(server_->Command({"player", "grant", playerId, currency, std::to_string(amount)}),
                  0);
    }

    static std::string NewDevice() {
        // The counter separates ids within one process, the seed and the time those of different
        // runs. The fourth id might read client-device-0-3-1700000000.
        static std::atomic<int> next{0};
        return "client-device-" +
               std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               std::to_string(next++) + "-" + std::to_string(Now());
    }
    static std::int64_t Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

    static inline std::unique_ptr<BackendProcess> server_;
    // GoogleTest builds a new fixture object for each test, and with it a new queue. The
    // dispatcher is declared before client_, so it is destroyed after it.
    std::shared_ptr<QueueDispatcher> dispatcher_ = std::make_shared<QueueDispatcher>();
    std::unique_ptr<Client> client_;
};

}  // namespace backend::testing
