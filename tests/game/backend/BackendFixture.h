#pragma once
// The game's backend side against a real zephurra-backend on loopback: one server process for a
// test suite, and per test a fresh engine on the manual clock, a recording ViewManager, a new
// data folder (so a new device id, so a new account) and a client pointed at the server.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "backend/BackendProcess.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/backend/BackendManager.h"
#include "game/progression/DataManager.h"
#include "game/storage/LocalDataManager.h"
#include "game/ui/ViewManager.h"
#include "platform/DeviceIdentifier.h"
#include "platform/MemorySaveStore.h"
#include "platform/Reachability.h"

namespace zephurra::testing {

class BackendFixture : public ::testing::Test {
  protected:
    using Request = ViewManager::Request;

    static void SetUpTestSuite() { server_ = std::make_unique<backend::testing::BackendProcess>(); }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        ASSERT_TRUE(server_->Running()) << "the backend did not start";
        std::random_device random;
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("zephurra-backendmgr-" + std::to_string(random()) + std::to_string(random()));
        DataManager::ResetForTests();
        BackendManager::ResetForTests();
        platform::Reachability::SetOverride(std::nullopt);
        LocalDataManager::AttachStore(std::make_shared<platform::MemorySaveStore>());
        LocalDataManager::language("en");
        ViewManager::currentView = VIEW::None;
        engine_ = std::make_unique<engine::Engine>();
        views_ = engine::GameObject::Create("ViewManager")->AddComponent<ViewManager>();
        PointAt(server_->Port());
        BackendManager::dataDirectory = dataDir_;
        BackendManager::roomCredentialsHook = [this](const std::string& id,
                                                     const std::string& token) {
            roomCredentials_.emplace_back(id, token);
        };
    }

    void TearDown() override {
        BackendManager::ResetForTests();
        engine_.reset();
        DataManager::ResetForTests();
        platform::Reachability::SetOverride(std::nullopt);
        ViewManager::currentView = VIEW::None;
        std::error_code ignored;
        std::filesystem::remove_all(dataDir_, ignored);
    }

    static void PointAt(int port) {
        backend::ClientSettings settings;
        settings.baseUrl = "http://127.0.0.1:" + std::to_string(port);
        settings.connectTimeout = std::chrono::milliseconds(2000);
        settings.requestTimeout = std::chrono::milliseconds(5000);
        BackendManager::Configure(settings);
    }

    // Steps frames until done() holds; at most about 10 s of real time.
    bool StepUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 5000; ++i) {
            if (done())
                return true;
            engine_->Step(1.0f / 30.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }

    // Runs the sign-in chain (no user interface) to its end; false when it failed.
    bool SignIn() {
        bool finished = false;
        bool ok = false;
        BackendManager::Login([&](backend::ClientResult<backend::LoginResult> answer) {
            finished = true;
            ok = answer.ok();
        });
        return StepUntil([&] { return finished; }) && ok;
    }

    std::string DeviceId() const { return *platform::DeviceIdentifier::Get(dataDir_); }

    // The session of the signed-in player, for direct looks at the server.
    backend::testing::Session Session() const {
        return {BackendManager::BackendPlayerId, BackendManager::client().SessionTicket()};
    }

    std::vector<const Request*> Dialogs() const {
        std::vector<const Request*> dialogs;
        for (const Request& request : views_->requests())
            if (request.kind == Request::Kind::MessageDialog)
                dialogs.push_back(&request);
        return dialogs;
    }
    int Count(Request::Kind kind) const {
        int count = 0;
        for (const Request& request : views_->requests())
            count += request.kind == kind ? 1 : 0;
        return count;
    }

    // Device logins the server has answered so far.
    static long LoginRequests() {
        const auto metrics = server_->Get("/metrics");
        const std::string text = metrics.body.is_string() ? metrics.body.get<std::string>() : "";
        const std::string key = "zephurra_backend_requests_total{route=\"login_device\"} ";
        const auto at = text.find(key);
        return at == std::string::npos ? 0 : std::stol(text.substr(at + key.size()));
    }

    // A loopback port nothing listens on (bound once, then let go).
    static int DeadPort() {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        close(fd);
        return ntohs(address.sin_port);
    }

    static inline std::unique_ptr<backend::testing::BackendProcess> server_;
    std::filesystem::path dataDir_;
    std::unique_ptr<engine::Engine> engine_;
    ViewManager* views_ = nullptr;
    std::vector<std::pair<std::string, std::string>> roomCredentials_;
};

}  // namespace zephurra::testing
