/*
 * Runs a program with its output and error streams on separate pipes, each drained by its own
 * thread, so the child does not stall on a full pipe while the test waits. The reader threads
 * split the bytes into lines and signal changed_, which WaitForProgress sleeps on. The line lists
 * and openStreams_ are shared under mutex_; the exit code is touched only by the calling side,
 * through Ended and Wait.
 */
#include "GameProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zephurra::test {

GameProcess::GameProcess(std::vector<std::string> args) {
    int out[2];
    int err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        return;
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    // The parent must give up both write ends, or Read would never see end of file and the joins
    // in the destructor would hang.
    close(err[1]);
    outReader_ = std::thread([this, fd = out[0]] { Read(fd, out_); });
    errReader_ = std::thread([this, fd = err[0]] { Read(fd, err_); });
}

GameProcess::~GameProcess() {
    if (!Ended()) {
        Terminate();
        if (Wait(std::chrono::seconds(5)) < 0 && pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // Joining comes after the child has ended, because a reader returns only when its pipe closes.
    // A thread that was never started is not joinable.
    if (outReader_.joinable())
        outReader_.join();
    if (errReader_.joinable())
        errReader_.join();
}

void GameProcess::Read(int fd, std::vector<std::string>& lines) {
    std::string pending;
    char buffer[4096];
    while (true) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
            std::lock_guard lock(mutex_);
            lines.push_back(pending.substr(0, nl));
            pending.erase(0, nl + 1);
            changed_.notify_all();
        }
    }
    close(fd);
    std::lock_guard lock(mutex_);
    if (!pending.empty())
        lines.push_back(pending);
    // Counted down under the same lock that adds the unterminated last line, so a waiter that sees
    // zero has every line in reach.
    --openStreams_;
    changed_.notify_all();
}

bool GameProcess::Ended() {
    if (exitCode_)
        return true;
    if (pid_ <= 0)
        return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_)
        return false;
    // Kept because a child can be reaped only once; later calls answer from here. Death by signal
    // 9 gives 128 + 9 = 137.
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

std::optional<std::vector<std::string>> GameProcess::WaitForProgress(
    const std::regex& pattern, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Each call scans from the first line, so a line printed before the call matches too, and a
    // zero timeout tests what has already arrived.
    std::size_t seen = 0;
    std::unique_lock lock(mutex_);
    while (true) {
        for (; seen < err_.size(); ++seen) {
            std::smatch match;
            if (std::regex_search(err_[seen], match, pattern))
                return std::vector<std::string>(match.begin(), match.end());
        }
        if (openStreams_ == 0 || std::chrono::steady_clock::now() > deadline)
            return std::nullopt;
        changed_.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() +
                                                         std::chrono::milliseconds(100)));
    }
}

int GameProcess::Wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!Ended()) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            // Marks the killed child as ended, so that Ended does not wait again for a process
            // already reaped.
            exitCode_ = -1;
            return -1;
        }
        usleep(10000);
    }
    return *exitCode_;
}

void GameProcess::Terminate() {
    if (pid_ > 0 && !Ended())
        kill(pid_, SIGTERM);
}

std::vector<std::string> GameProcess::Output() const {
    std::lock_guard lock(mutex_);
    return out_;
}

std::vector<std::string> GameProcess::Progress() const {
    std::lock_guard lock(mutex_);
    return err_;
}

std::string GameProcess::Transcript() const {
    std::lock_guard lock(mutex_);
    std::string text;
    for (const auto& line : err_)
        text += "  err| " + line + "\n";
    for (const auto& line : out_)
        text += "  out| " + line + "\n";
    return text;
}

}  // namespace zephurra::test
