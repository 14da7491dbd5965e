#pragma once
// One server process for a whole test suite; each test signs in with its own fresh devices.

#include "backend/BackendProcess.h"

#include "services/backend/store/Store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace backend::testing {

class SharedServer : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { server_ = std::make_unique<BackendProcess>(); }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override { ASSERT_TRUE(server_->Running()) << "the server did not start"; }

    static std::string NewDevice() {
        static std::atomic<int> next{0};
        return "device-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               std::to_string(next++) + "-" + std::to_string(BackendProcess::Now());
    }
    // A signed-in player that has run "InitPlayer".
    static Session NewPlayer() {
        Session session = server_->Login(NewDevice());
        server_->Script(session, "InitPlayer");
        return session;
    }
    static void Grant(const Session& session, const std::string& currency, int amount) {
        ASSERT_EQ(server_->Command(
                      {"player", "grant", session.playerId, currency, std::to_string(amount)}),
                  0);
    }
    // A direct look at the server's database.
    static std::unique_ptr<Store> OpenStore() {
        auto store = Store::Open(server_->DatabaseUrl(), 1);
        return store ? std::move(*store) : nullptr;
    }
    static std::int32_t Balance(const Session& session, const std::string& code) {
        auto answer = server_->Get("/v1/player/inventory", session.ticket);
        return answer.body["virtualCurrency"].value(code, -1);
    }

    static inline std::unique_ptr<BackendProcess> server_;
};

}  // namespace backend::testing
