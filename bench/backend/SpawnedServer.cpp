/*
 * Starts a server as a child process, learns its port from its standard output and ends it again.
 * Start forks with a pipe as the child's output, scans that output for the listening line and then
 * hands the read end to a detached thread that drains it. Stop signals and reaps the child and
 * resets the fields, so it can run repeatedly; Start, its failure path and the destructor rely on
 * that.
 */
#include "SpawnedServer.h"

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <thread>

namespace backend {

SpawnedServer::~SpawnedServer() {
    Stop();
}

std::string SpawnedServer::Start(const std::string& binary, const std::vector<std::string>& flags,
                                 const std::vector<int>& cpus) {
    Stop();
    std::vector<std::string> arguments = {binary, "serve", "--host", "127.0.0.1", "--port", "0"};
    arguments.insert(arguments.end(), flags.begin(), flags.end());
    // These pointers refer into arguments, which must stay unchanged until execv; the array has to
    // end with a null pointer.
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return "cannot make a pipe";
    const pid_t child = fork();
    if (child < 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        return "cannot fork";
    }
    if (child == 0) {
        if (!cpus.empty()) {
            cpu_set_t set;
            CPU_ZERO(&set);
            for (const int cpu : cpus)
                CPU_SET(cpu, &set);
            sched_setaffinity(0, sizeof set, &set);
        }
        // The child's standard output becomes the pipe, and both original ends are closed so no
        // extra copy of the write end survives in it.
        dup2(pipeFds[1], 1);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execv(argv[0], argv.data());
        // Reached when execv fails. _exit skips the exit handlers and stream flushing that belong
        // to the parent.
        _exit(127);
    }
    // With the parent's write end closed, a child that dies makes the read below return
    // end-of-file instead of leaving the loop to run to its deadline.
    close(pipeFds[1]);
    pid_ = child;
    outFd_ = pipeFds[0];
    std::string output;
    const std::regex listening("listening on [0-9.]+:([0-9]+)");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd fd{outFd_, POLLIN, 0};
        // Short waits let the loop recheck the deadline while the server is silent.
        if (poll(&fd, 1, 100) <= 0)
            continue;
        char buffer[512];
        const auto n = read(outFd_, buffer, sizeof buffer);
        if (n <= 0)
            break;
        output.append(buffer, static_cast<std::size_t>(n));
        std::smatch match;
        if (std::regex_search(output, match, listening)) {
            port_ = std::stoi(match[1].str());
            break;
        }
    }
    if (port_ == 0) {
        Stop();
        return "the server did not announce its port: " + output;
    }
    // The read end stays open, and the server's later lines are drained so it never blocks on
    // a full pipe.
    const int fd = outFd_;
    std::thread([fd] {
        char buffer[4096];
        while (read(fd, buffer, sizeof buffer) > 0) {
        }
        close(fd);
    }).detach();
    // From here the drain thread owns the descriptor and closes it at end-of-file.
    outFd_ = -1;
    return {};
}

SpawnedServer::Stopped SpawnedServer::Stop() {
    Stopped stopped;
    if (pid_ > 0) {
        const auto started = std::chrono::steady_clock::now();
        kill(pid_, SIGTERM);
        bool reaped = false;
        int status = 0;
        for (int i = 0; i < 5000 && !reaped; ++i) {
            reaped = waitpid(pid_, &status, WNOHANG) == pid_;
            if (!reaped)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        stopped.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // The reaped test is needed because status is still 0 after a timeout, which would
        // otherwise read as a normal exit.
        stopped.clean = reaped && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!reaped) {
            kill(pid_, SIGKILL);
            // Waits for the killed process so it does not remain as a zombie.
            waitpid(pid_, nullptr, 0);
        }
    }
    // Open here only if Start failed before the drain thread took the descriptor.
    if (outFd_ >= 0)
        close(outFd_);
    pid_ = -1;
    outFd_ = -1;
    port_ = 0;
    return stopped;
}

}  // namespace backend
