#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace rooms::test {

// A real zephurra-rooms process on a free loopback port, no admin port; dev authentication
// unless a --token-secret is given.
class RoomsProcess {
  public:
    RoomsProcess(const std::string& region, const std::vector<std::string>& extraArgs = {});
    ~RoomsProcess();
    RoomsProcess(const RoomsProcess&) = delete;
    RoomsProcess& operator=(const RoomsProcess&) = delete;

    bool Started() const { return port_ > 0; }
    int Port() const { return port_; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
    // SIGTERM (graceful: clients are told) or SIGKILL (silent); waits for the exit, bounded.
    void Terminate();
    void Kill();
    // SIGTERM without waiting, so clients can be serviced while the server says goodbye.
    void RequestStop();

  private:
    void Stop(int signal);

    pid_t pid_ = -1;
    int port_ = 0;
};

// A UDP port that is bound but never answers: an unreachable server.
class SilentPort {
  public:
    SilentPort();
    ~SilentPort();
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
    int Port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace rooms::test
