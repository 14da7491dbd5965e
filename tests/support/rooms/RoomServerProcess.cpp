/*
 * Starts the room server as a child process and follows it through its printed output, its exit
 * status and its admin HTTP port. The constructor forks, starts a thread that collects output
 * lines, and searches those lines until the ports show up, the child ends or ten seconds pass. The
 * lines are shared between that thread and the callers under mutex_. Ending the child closes its
 * side of the pipe, which is what lets the reader thread finish.
 */
#include "rooms/RoomServerProcess.h"

#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <regex>

namespace rooms::test {

// Failure is not thrown: port_ stays 0, so callers check Started().
RoomServerProcess::RoomServerProcess(std::vector<std::string> extraArgs) {
    // Port 0 lets the system pick free ports, so the real numbers have to be read from the
    // server's output.
    std::vector<std::string> args = {ZEPHURRA_ROOMS_BINARY, "--bind", "127.0.0.1", "--port", "0",
                                     "--admin-port",        "0",      "--region",  "test"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    // Tests share a machine with many other processes, so the loop's turn can lag by whole
    // scheduler slices: admission by lag stays off unless a test asks for it.
    if (std::find(args.begin(), args.end(), "--max-turn-lag-ms") == args.end()) {
        args.push_back("--max-turn-lag-ms");
        args.push_back("0");
    }
    int fds[2];
    // Close-on-exec keeps the original pipe ends out of the new program. The copies dup2 makes
    // below lose that flag, so its stdout and stderr stay connected.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return;
    }
    // Built before fork: the child of a threaded process may only exec.
    std::vector<char*> argv;
    // The pointers refer to the strings inside args, so args must not change from here until the
    // exec.
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        execv(argv[0], argv.data());
        // Reached only if execv fails. _exit skips the exit handlers and buffers copied from the
        // parent, which then sees status 127.
        _exit(127);
    }
    // While the parent held a write end, the reader would never see end of input and the join in
    // the destructor would hang.
    close(fds[1]);
    outFd_ = fds[0];
    reader_ = std::thread([this]() { ReadOutput(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const std::regex listening(R"(listening on [0-9.]+:([0-9]+) region \S+ admin (-?[0-9]+))");
    while (std::chrono::steady_clock::now() < deadline) {
        {
            std::lock_guard lock(mutex_);
            for (const auto& line : lines_) {
                std::smatch m;
                if (std::regex_search(line, m, listening)) {
                    port_ = std::stoi(m[1]);
                    adminPort_ = std::stoi(m[2]);
                    return;
                }
            }
        }
        int status = 0;
        // This call reaps the child, so stopped_ is set to keep Stop from signalling a process id
        // the system may have reused.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            stopped_ = true;
            exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

RoomServerProcess::~RoomServerProcess() {
    // The order matters: stopping the child ends the reader's input, joining waits for the reader,
    // and only then is the descriptor it was reading closed.
    Stop();
    if (reader_.joinable()) {
        reader_.join();
    }
    if (outFd_ >= 0) {
        close(outFd_);
    }
}

void RoomServerProcess::ReadOutput() {
    std::string pending;
    char buffer[4096];
    while (true) {
        const ssize_t n = read(outFd_, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t nl;
        while ((nl = pending.find('\n')) != std::string::npos) {
            // The lock covers storing one line and not the blocking read, so Lines() can answer
            // while the server is silent.
            std::lock_guard lock(mutex_);
            lines_.push_back(pending.substr(0, nl));
            pending.erase(0, nl + 1);
        }
    }
}

int RoomServerProcess::ExitStatus() const {
    return exitStatus_;
}

int RoomServerProcess::Stop() {
    // With no child, or one already reaped, the stored status is returned, so calling Stop again
    // does no harm.
    if (pid_ <= 0 || stopped_) {
        return exitStatus_;
    }
    stopped_ = true;
    kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return exitStatus_;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // SIGKILL can't be caught or ignored, so this wait needs no time limit.
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    exitStatus_ = -1;
    return exitStatus_;
}

std::vector<std::string> RoomServerProcess::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::string RoomServerProcess::Binary() {
    return ZEPHURRA_ROOMS_BINARY;
}

// Connecting and reading time out after 2 seconds each. A 200 answer with an empty body looks the
// same as a failure.
std::string RoomServerProcess::Get(const std::string& path) const {
    httplib::Client client("127.0.0.1", adminPort_);
    client.set_connection_timeout(2);
    client.set_read_timeout(2);
    auto res = client.Get(path.c_str());
    if (!res || res->status != 200) {
        return {};
    }
    return res->body;
}

}  // namespace rooms::test
