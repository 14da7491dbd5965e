#pragma once

#include <sys/types.h>

#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace rooms::bench {

// A process the bench starts (the room server or its own echo mode): output read on
// a thread so the child never blocks on a full pipe, stopped with SIGTERM.
class ChildProcess {
  public:
    struct Options {
        std::vector<std::string> argv;
        // Added to (or replacing in) the inherited environment; how a secret reaches
        // the child without showing in its command line.
        std::vector<std::pair<std::string, std::string>> env;
        int cpu = -1;  // pinned to this CPU when >= 0
    };

    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Empty on success, otherwise why it could not start.
    std::string Start(const Options& options);
    // First capture group of the first output line matching, waiting at most timeoutMs;
    // nothing if it does not come or the child ends first.
    std::optional<std::string> WaitForLine(const std::regex& pattern, int timeoutMs);
    // SIGTERM, then SIGKILL after graceMs; the exit status, or -1 when killed or gone.
    int Stop(int graceMs = 10000);
    bool Running();
    pid_t Pid() const { return pid_; }
    // The last lines it wrote, for an error message.
    std::vector<std::string> Tail(std::size_t count) const;

  private:
    void ReadOutput(int fd);

    pid_t pid_ = -1;
    bool reaped_ = false;
    int exitStatus_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::size_t droppedLines_ = 0;
};

}  // namespace rooms::bench
