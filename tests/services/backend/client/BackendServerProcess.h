#pragma once
// A real zephurra-backend process on a free loopback port with its own SQLite file in a
// temporary directory and the title content seeded.

#include <filesystem>
#include <string>
#include <vector>

namespace backend::testing {

class BackendServerProcess {
  public:
    // Seeds, then serves with the extra flags; Running() says whether it came up.
    explicit BackendServerProcess(std::vector<std::string> flags = {});
    ~BackendServerProcess();
    BackendServerProcess(const BackendServerProcess&) = delete;
    BackendServerProcess& operator=(const BackendServerProcess&) = delete;

    bool Running() const { return port_ > 0; }
    int Port() const { return port_; }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // Runs another command of the binary on the same database; its exit code.
    int Command(const std::vector<std::string>& arguments) const;

  private:
    bool Start(const std::vector<std::string>& flags);
    void Stop();
    std::string DatabaseUrl() const { return "sqlite://" + (dir_ / "backend.db").string(); }

    std::filesystem::path dir_;
    int pid_ = -1;
    int outFd_ = -1;
    int port_ = 0;
};

}  // namespace backend::testing
