#pragma once
// PeerProcess: a zephurra-combat-peer process (one game client) with its stdin and stdout on
// pipes. Commands are lines; each answer is the next line it prints.

#include <sys/types.h>

#include <string>
#include <vector>

namespace zephurra::test {

class PeerProcess {
  public:
    explicit PeerProcess(std::vector<std::string> args);
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // The next line it prints, or "" after timeoutMs (or when it has ended).
    std::string ReadLine(int timeoutMs = 30000);
    // Sends one command and returns its answer.
    std::string Ask(const std::string& command, int timeoutMs = 30000);
    void Send(const std::string& command);
    // Asks it to quit and waits (bounded) for its exit status; -1 if it had to be killed.
    int Stop();

  private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string pending_;
    bool stopped_ = false;
};

}  // namespace zephurra::test
