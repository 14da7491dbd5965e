#pragma once
// A real zephurra-backend process on a free loopback port, with its own SQLite file, and a
// small JSON client for it.

#include "services/backend/api/RequestDigest.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace backend::testing {

struct Answer {
    int status = 0;
    nlohmann::json body;
};

struct Session {
    std::string playerId;
    std::string ticket;
};

class BackendProcess {
  public:
    // Seeds the title content, then serves with the extra flags.
    // databaseUrl empty: a SQLite file in a temporary directory.
    explicit BackendProcess(std::vector<std::string> flags = {}, std::string databaseUrl = {});
    ~BackendProcess();
    BackendProcess(const BackendProcess&) = delete;
    BackendProcess& operator=(const BackendProcess&) = delete;

    bool Running() const { return port_ > 0; }
    int Port() const { return port_; }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string DatabaseUrl() const {
        return databaseUrl_.empty() ? "sqlite://" + (dir_ / "backend.db").string() : databaseUrl_;
    }
    const std::filesystem::path& Dir() const { return dir_; }

    // Starts (again) on the same database; false when it did not come up within 10 s.
    bool Start();
    void Kill9();
    void Stop();
    // Runs another command of the binary on the same database; its exit code (-1 when it ran
    // for more than 10 s and was killed). output, when given, gets what it printed.
    int Command(const std::vector<std::string>& arguments, std::string* output = nullptr) const;
    // Everything the serving process wrote (stdout and stderr), over all its starts.
    std::string Log() const;
    // SIGTERM, without waiting.
    void SendTerminate();
    // The exit code once the process has ended, or -1 when it still ran after `within` (it is
    // killed then).
    int AwaitExit(std::chrono::milliseconds within);

    Answer Post(const std::string& path, const nlohmann::json& body,
                const std::string& ticket = {});
    Answer Get(const std::string& path, const std::string& ticket = {});
    Session Login(const std::string& deviceId);
    // A script's function result ("result" of the answer), or null.
    nlohmann::json Script(const Session& session, const std::string& name,
                          const nlohmann::json& parameters = nlohmann::json::object());
    // Parameters "value" and "hash" as the game signs them.
    nlohmann::json SignedScript(const Session& session, const std::string& name,
                                const std::string& value);

    static const RequestDigest& Digest();
    // The zephurra-backend binary, for runs this class does not cover.
    static std::string Binary();
    static std::int64_t Now();

  private:
    std::vector<std::string> flags_;
    std::string databaseUrl_;
    std::filesystem::path dir_;
    int pid_ = -1;
    int port_ = 0;
};

}  // namespace backend::testing
