#pragma once
// GameProcess: one zephurra process of a test, with its standard output (the JSON lines) and
// standard error (the progress lines) collected line by line as it runs.

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace zephurra::test {

class GameProcess {
  public:
    explicit GameProcess(std::vector<std::string> args);
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // Waits until a progress line matches; the match and its groups, or nullopt after the
    // timeout (or once the process has ended without one).
    std::optional<std::vector<std::string>> WaitForProgress(const std::regex& pattern,
                                                            std::chrono::milliseconds timeout);
    // The exit code once it has ended within the timeout; -1 otherwise (it is killed then).
    int Wait(std::chrono::milliseconds timeout);
    // SIGTERM: the game leaves its room and quits.
    void Terminate();

    std::vector<std::string> Output() const;
    std::vector<std::string> Progress() const;
    // Everything it printed, for a failure message.
    std::string Transcript() const;

  private:
    void Read(int fd, std::vector<std::string>& lines);
    bool Ended();

    pid_t pid_ = -1;
    std::optional<int> exitCode_;
    std::thread outReader_;
    std::thread errReader_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> out_;
    std::vector<std::string> err_;
    int openStreams_ = 2;
};

}  // namespace zephurra::test
