/*
 * Starts a rooms server as a child process, learns its port from what it prints, and makes sure it
 * is ended and reaped. The constructor forks and then polls the output until a port shows up, the
 * child exits or ten seconds pass; a port of 0 afterwards means the start failed. The stopping
 * calls share one routine, and a pid of -1 marks that no child is left to signal. The file also
 * holds a bound UDP socket that nothing reads, which stands in for a server that does not respond.
 */
#include "RoomsProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <thread>

namespace rooms::test {

RoomsProcess::RoomsProcess(const std::string& region, const std::vector<std::string>& extraArgs) {
    std::vector<std::string> args = {ZEPHURRA_ROOMS_BINARY, "--bind", "127.0.0.1", "--port", "0",
                                     "--admin-port",        "-1",     "--region",  region};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    // The defaults are added after the extra arguments so that this search sees what the caller
    // passed and does not contradict it.
    if (std::find(args.begin(), args.end(), "--token-secret") == args.end()) {
        args.push_back("--dev-auth");
    }
    // The tests share a busy machine: admission by the loop's lag stays off unless asked for.
    if (std::find(args.begin(), args.end(), "--max-turn-lag-ms") == args.end()) {
        args.push_back("--max-turn-lag-ms");
        args.push_back("0");
    }
    // execv needs a null-terminated array of mutable pointers. They point into the strings of
    // `args`, which must not change from here on.
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    // Output goes to a temporary file: nothing has to drain it while the tests run.
    char logPath[] = "/tmp/zephurra-rooms-client-test-XXXXXX";
    const int logFd = mkstemp(logPath);
    if (logFd < 0) {
        return;
    }
    // With its name gone, the file lives only as long as a descriptor is open on it, so no cleanup
    // is needed however the test ends.
    unlink(logPath);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(logFd, STDOUT_FILENO);
        dup2(logFd, STDERR_FILENO);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit ends the child without running the exit handlers it
        // inherited from the test program.
        _exit(127);
    }
    if (pid_ < 0) {
        close(logFd);
        return;
    }
    // The server names its port on its start line.
    const std::regex listening(R"(listening on [0-9.]+:([0-9]+))");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (port_ == 0 && std::chrono::steady_clock::now() < deadline) {
        std::string output;
        char buffer[1024];
        ssize_t n;
        off_t offset = 0;
        // pread leaves the file offset alone. The child's stdout and stderr share that offset, so
        // a plain read or seek here would move the place where the server writes next.
        while ((n = pread(logFd, buffer, sizeof buffer, offset)) > 0) {
            output.append(buffer, static_cast<std::size_t>(n));
            offset += n;
        }
        std::smatch m;
        if (std::regex_search(output, m, listening)) {
            port_ = std::stoi(m[1]);
            break;
        }
        int status = 0;
        // The child ended before naming a port. This call has reaped it, so the pid is dropped and
        // Stop will not signal a number the system may reuse.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    close(logFd);
}

RoomsProcess::~RoomsProcess() {
    Stop(SIGKILL);
}

void RoomsProcess::Terminate() {
    Stop(SIGTERM);
}

// Keeps the pid, so a later Terminate, Kill or the destructor still waits for the process and
// reaps it.
void RoomsProcess::RequestStop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
    }
}

void RoomsProcess::Kill() {
    Stop(SIGKILL);
}

// Sends the signal and polls for the exit every 5 ms. After five seconds it falls back to SIGKILL,
// which cannot be ignored, so the blocking wait that follows ends. Calling it again, or without a
// child, does nothing.
void RoomsProcess::Stop(int signal) {
    if (pid_ <= 0) {
        return;
    }
    kill(pid_, signal);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) != pid_) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
}

// The zeroed address asks for port 0, so the system picks a free one and getsockname reads it
// back. If any step fails the port stays 0.
SilentPort::SilentPort() {
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port_ = ntohs(address.sin_port);
    }
}

SilentPort::~SilentPort() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

}  // namespace rooms::test
