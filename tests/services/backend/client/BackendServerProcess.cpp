/*
 * Runs the backend binary as a child process, either for one command that is waited for or as a
 * server that stays up. The constructor seeds the database, then starts the server and learns its
 * port from the server's own output. port_ doubles as the sign of success: it stays 0 when seeding
 * or starting fails. Stop ends the child, closes the pipe and returns the fields to their idle
 * values.
 */
#include "BackendServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <regex>

namespace backend::testing {
namespace {

// The argv pointers refer to the strings in the by-value parameter, which must not change until
// execv has run. A negative outFd sends standard output to /dev/null.
pid_t Spawn(std::vector<std::string> arguments, int outFd) {
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        dup2(outFd >= 0 ? outFd : open("/dev/null", O_WRONLY), 1);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent, which exit() would run and flush a second time.
        _exit(127);
    }
    return child;
}

}  // namespace

BackendServerProcess::BackendServerProcess(std::vector<std::string> flags) {
    std::random_device device;
    // Two random numbers in the name keep test runs that go on at the same time out of each
    // other's database.
    dir_ = std::filesystem::temp_directory_path() /
           ("zephurra-backend-client-" + std::to_string(device()) + std::to_string(device()));
    std::filesystem::create_directories(dir_);
    if (Command({"seed", ZEPHURRA_TITLE_DIR}) == 0)
        Start(flags);
}

BackendServerProcess::~BackendServerProcess() {
    Stop();
    // The overload with an error code does not throw on a file system error, which matters in a
    // destructor. Stop comes first, so that the server no longer uses the files.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

int BackendServerProcess::Command(const std::vector<std::string>& arguments) const {
    std::vector<std::string> all = {ZEPHURRA_BACKEND_BINARY};
    all.insert(all.end(), arguments.begin(), arguments.end());
    all.insert(all.end(), {"--database", DatabaseUrl()});
    const pid_t child = Spawn(all, -1);
    int status = 0;
    waitpid(child, &status, 0);
    // A command that was killed by a signal has no exit code and gives -1; a binary that could not
    // be started gives 127.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool BackendServerProcess::Start(const std::vector<std::string>& flags) {
    // Port 0 lets the system choose a free port, so the real number has to be read from the
    // output.
    std::vector<std::string> all = {ZEPHURRA_BACKEND_BINARY,
                                    "serve",
                                    "--database",
                                    DatabaseUrl(),
                                    "--port",
                                    "0",
                                    "--threads",
                                    "8",
                                    "--room-token-secret",
                                    "client-test-room-secret"};
    all.insert(all.end(), flags.begin(), flags.end());
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    pid_ = Spawn(all, fds[1]);
    // The parent must give up its copy of the write end. Otherwise read would never see the end of
    // the output if the child dies early, and the loop would run to its deadline.
    close(fds[1]);
    // The port is announced on a start-up line; wait for it at most 10 seconds.
    std::string output;
    const std::regex listening("listening on [0-9.]+:([0-9]+)");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (port_ == 0 && std::chrono::steady_clock::now() < deadline) {
        pollfd fd{fds[0], POLLIN, 0};
        // Waiting in slices of 100 ms lets the loop look at the deadline again even if the server
        // prints nothing.
        if (poll(&fd, 1, 100) <= 0)
            continue;
        char buffer[512];
        const auto n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        output.append(buffer, static_cast<std::size_t>(n));
        std::smatch match;
        if (std::regex_search(output, match, listening))
            port_ = std::stoi(match[1].str());
    }
    // Kept open while the server runs, so its later lines never meet a closed pipe.
    outFd_ = fds[0];
    if (port_ == 0)
        Stop();
    return port_ > 0;
}

void BackendServerProcess::Stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        bool exited = false;
        // The server gets 100 tries of 20 ms, about 2 seconds, to end by itself before SIGKILL.
        // waitpid also collects the child, so no zombie is left.
        for (int i = 0; i < 100 && !exited; ++i) {
            exited = waitpid(pid_, nullptr, WNOHANG) == pid_;
            if (!exited)
                usleep(20000);
        }
        if (!exited) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    if (outFd_ >= 0)
        close(outFd_);
    // These resets make a second Stop harmless: after a failed Start the destructor calls it
    // again, and an old pid might by then belong to another process.
    outFd_ = -1;
    pid_ = -1;
    port_ = 0;
}

}  // namespace backend::testing
