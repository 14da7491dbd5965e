#pragma once
// A zephurra-backend process this tool starts on a free loopback port and stops again.

#include <string>
#include <vector>

namespace backend {

class SpawnedServer {
  public:
    SpawnedServer() = default;
    SpawnedServer(const SpawnedServer&) = delete;
    SpawnedServer& operator=(const SpawnedServer&) = delete;
    ~SpawnedServer();

    // Runs `binary serve --port 0 <flags>` pinned to cpus (when given) and waits up to 20 s for
    // the line that names its port; the error when it did not come.
    std::string Start(const std::string& binary, const std::vector<std::string>& flags,
                      const std::vector<int>& cpus);
    // SIGTERM, and SIGKILL when the process is still there after 5 s.
    struct Stopped {
        double seconds = 0;
        // Exited on SIGTERM with status 0.
        bool clean = false;
    };
    Stopped Stop();

    int Port() const { return port_; }

  private:
    int pid_ = -1;
    int outFd_ = -1;
    int port_ = 0;
};

}  // namespace backend
