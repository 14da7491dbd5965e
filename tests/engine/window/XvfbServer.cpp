/*
 * Runs Xvfb as a child process and learns its display number through a pipe. Start blocks until a
 * whole line has arrived or the time is up, and changes the environment only on success. The
 * destructor ends the child and waits for it.
 */
#include "XvfbServer.h"

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace zephurra::test {

namespace {

constexpr int kStartMillis = 10000;

}  // namespace

std::unique_ptr<XvfbServer> XvfbServer::Start(std::string& error, int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) {
        error = "pipe failed";
        return nullptr;
    }
    const std::string fd = std::to_string(fds[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        error = "fork failed";
        return nullptr;
    }
    if (pid == 0) {
        close(fds[0]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        // Reached only when exec fails; _exit keeps the child from running the parent's exit
        // handlers.
        _exit(127);
    }
    // With this copy of the write end open, read would not see the end of the pipe when Xvfb dies.
    close(fds[1]);
    // From here the object owns the child, so the failing return below also stops and reaps it.
    std::unique_ptr<XvfbServer> server(new XvfbServer());
    server->pid_ = pid;

    // Xvfb writes the display number it took, then a newline, once it accepts clients.
    std::string number;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMillis);
    while (number.empty() || number.back() != '\n') {
        // Recomputed for each byte, so the whole line shares one deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd watch{fds[0], POLLIN, 0};
        if (left <= 0 || poll(&watch, 1, static_cast<int>(left)) <= 0)
            break;
        char c = 0;
        if (read(fds[0], &c, 1) != 1)
            break;
        number += c;
    }
    close(fds[0]);
    if (number.empty() || number.back() != '\n') {
        error = "Xvfb did not start (is the xvfb package installed?)";
        return nullptr;
    }
    // "99\n" becomes ":99".
    number.pop_back();
    server->display_ = ":" + number;
    setenv("DISPLAY", server->display_.c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    return server;
}

XvfbServer::~XvfbServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}

}  // namespace zephurra::test
