/*
 * Drives a child process by line-based commands and answers over two pipes. The constructor forks
 * and execs the program; Ask writes a command through Send and takes the next line from ReadLine,
 * which keeps surplus bytes in pending_. Answers are paired with commands by order alone, so a
 * line left unread comes back as the answer to the next command. The destructor calls Stop before
 * it closes the pipes, since the quit command travels through in_.
 */
#include "PeerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace zephurra::test {

PeerProcess::PeerProcess(std::vector<std::string> args) {
    int toChild[2];
    int fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0)
        return;
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        return;
    }
    args.insert(args.begin(), ZEPHURRA_COMBAT_PEER);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        // The copies made by dup2 lack the close-on-exec flag, so they survive execv while the
        // original pipe descriptors close.
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(toChild[0]);
    // If the parent kept this write end, read would not report end of file once the child is gone.
    close(fromChild[1]);
    in_ = toChild[1];
    out_ = fromChild[0];
    // A peer that ends must not take the test down with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
}

PeerProcess::~PeerProcess() {
    Stop();
    if (in_ >= 0)
        close(in_);
    if (out_ >= 0)
        close(out_);
}

std::string PeerProcess::ReadLine(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        const std::size_t nl = pending_.find('\n');
        if (nl != std::string::npos) {
            std::string line = pending_.substr(0, nl);
            // One read may bring several lines: "a\nb\n" gives "a" now and leaves "b\n" for the
            // next call, which then needs no poll.
            pending_.erase(0, nl + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0 || out_ < 0)
            return {};
        pollfd fd{out_, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left)) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = read(out_, buffer, sizeof buffer);
        if (n <= 0)
            return {};
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
}

void PeerProcess::Send(const std::string& command) {
    if (in_ < 0)
        return;
    const std::string line = command + "\n";
    [[maybe_unused]] const ssize_t written = write(in_, line.data(), line.size());
}

std::string PeerProcess::Ask(const std::string& command, int timeoutMs) {
    Send(command);
    return ReadLine(timeoutMs);
}

int PeerProcess::Stop() {
    if (pid_ <= 0 || stopped_)
        return 0;
    stopped_ = true;
    Send("quit");
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid_, &status, WNOHANG) == pid_)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    return -1;
}

}  // namespace zephurra::test
