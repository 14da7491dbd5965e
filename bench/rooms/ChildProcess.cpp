/*
 * Launches a program with fork and execve, its stdout and stderr joined on one pipe, and splits
 * what it prints into stored lines. Start hands the pipe's read end to a reader thread, which
 * shares lines_ with WaitForLine and Tail under mutex_. Running polls for the exit without
 * blocking and Stop forces it; whichever reaps the child sets reaped_, after which the pid is
 * neither waited for nor signalled again.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>

extern char** environ;

namespace rooms::bench {

namespace {

// Bounds the memory of a talkative child. Later lines are counted but not stored, and since
// nothing is erased, indexes into lines_ stay valid.
constexpr std::size_t kMaxKeptLines = 20000;

}  // namespace

ChildProcess::~ChildProcess() {
    // The child has to end before the join: the reader leaves its loop when the pipe's write end
    // closes.
    Stop();
    if (reader_.joinable()) {
        reader_.join();
    }
}

std::string ChildProcess::Start(const Options& options) {
    if (options.argv.empty()) {
        return "no program given";
    }
    // Everything the child needs is built before fork: after it, in a threaded
    // process, the child may only make system calls.
    std::vector<std::string> args = options.argv;
    // These pointers lead into the strings of args, which must stay alive and unchanged until
    // execve.
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    // A map holds each name once, so an entry of options.env replaces the inherited one instead of
    // standing beside it.
    std::map<std::string, std::string> envMap;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        const std::size_t eq = entry.find('=');
        if (eq != std::string::npos) {
            envMap[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
    }
    for (const auto& [key, value] : options.env) {
        envMap[key] = value;
    }
    std::vector<std::string> envStrings;
    for (const auto& [key, value] : envMap) {
        envStrings.push_back(key + "=" + value);
    }
    std::vector<char*> envp;
    for (auto& e : envStrings) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (options.cpu >= 0) {
        CPU_SET(options.cpu, &cpus);
    }

    int fds[2];
    // Both descriptors close at exec, but the copies dup2 makes do not carry the flag, so the
    // program keeps its stdout and stderr.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return std::string("pipe: ") + std::strerror(errno);
    }
    pid_ = fork();
    if (pid_ < 0) {
        close(fds[0]);
        close(fds[1]);
        return std::string("fork: ") + std::strerror(errno);
    }
    if (pid_ == 0) {
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        if (options.cpu >= 0 && sched_setaffinity(0, sizeof cpus, &cpus) != 0) {
            _exit(126);
        }
        // No PATH search happens here, so argv[0] must be a usable path. A failure shows up as
        // exit status 127, not in the result of Start.
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // While the parent held this write end, the reader would never see end of file.
    close(fds[1]);
    reader_ = std::thread([this, fd = fds[0]]() { ReadOutput(fd); });
    return {};
}

void ChildProcess::ReadOutput(int fd) {
    std::string pending;
    char buffer[4096];
    while (true) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t nl;
        // One read may bring several lines or part of one: "ab\ncd" stores "ab" and leaves "cd"
        // for the next read.
        while ((nl = pending.find('\n')) != std::string::npos) {
            std::lock_guard lock(mutex_);
            if (lines_.size() < kMaxKeptLines) {
                lines_.push_back(pending.substr(0, nl));
            } else {
                ++droppedLines_;
            }
            pending.erase(0, nl + 1);
        }
    }
    close(fd);
}

bool ChildProcess::Running() {
    if (pid_ <= 0 || reaped_) {
        return false;
    }
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return false;
    }
    return true;
}

std::optional<std::string> ChildProcess::WaitForLine(const std::regex& pattern, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Kept across the polls, so a line is matched once however long the wait lasts.
    std::size_t scanned = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        {
            std::lock_guard lock(mutex_);
            for (; scanned < lines_.size(); ++scanned) {
                std::smatch m;
                // A pattern without a capture group gives m.size() 1 and so never succeeds.
                if (std::regex_search(lines_[scanned], m, pattern) && m.size() > 1) {
                    return m[1].str();
                }
            }
        }
        if (!Running()) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
}

int ChildProcess::Stop(int graceMs) {
    if (pid_ <= 0 || reaped_) {
        return exitStatus_;
    }
    kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!Running()) {
            return exitStatus_;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    reaped_ = true;
    exitStatus_ = -1;
    return exitStatus_;
}

std::vector<std::string> ChildProcess::Tail(std::size_t count) const {
    std::lock_guard lock(mutex_);
    // The test keeps the unsigned subtraction from wrapping: 3 lines with count 10 start at 0.
    const std::size_t from = lines_.size() > count ? lines_.size() - count : 0;
    return {lines_.begin() + static_cast<std::ptrdiff_t>(from), lines_.end()};
}

}  // namespace rooms::bench
