#pragma once

#include <sys/types.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace rooms::test {

// A real zephurra-rooms process on free loopback ports (admin port included), stopped with
// SIGTERM. Shared by every suite that talks to a room server.
class RoomServerProcess {
  public:
    explicit RoomServerProcess(std::vector<std::string> extraArgs);
    ~RoomServerProcess();

    bool Started() const { return port_ > 0; }
    int Port() const { return port_; }
    int AdminPort() const { return adminPort_; }
    // Sends SIGTERM and waits (bounded) for the exit status; -1 if it had to be killed.
    int Stop();
    // Exit status once the process has ended (also when it failed to start).
    int ExitStatus() const;
    std::vector<std::string> Lines() const;
    // Admin GET; empty on failure.
    std::string Get(const std::string& path) const;
    // The zephurra-rooms binary, for runs this class does not cover.
    static std::string Binary();

  private:
    void ReadOutput();

    pid_t pid_ = -1;
    int outFd_ = -1;
    int port_ = 0;
    int adminPort_ = 0;
    bool stopped_ = false;
    int exitStatus_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace rooms::test
