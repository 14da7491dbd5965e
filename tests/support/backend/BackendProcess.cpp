/*
 * Runs the backend binary for tests and talks to it over HTTP. Construction seeds a database with
 * a one-off command and, if that succeeds, launches the server, whose port is read from its log
 * file. The requests go to that port, so they need a successful start first. The pid and the port
 * are the shared state: each way of ending the server reaps the child and resets both, which lets
 * it be started again on the same database and directory.
 */
#include "backend/BackendProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>

namespace backend::testing {
namespace {

// The pointers refer to the caller's strings, so that vector must outlive the result and stay
// unchanged. execv requires the null at the end.
std::vector<char*> Argv(std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

// The server starts only if seeding exits with 0. Otherwise the port stays 0 and Running() returns
// false, so tests should check it before sending requests.
BackendProcess::BackendProcess(std::vector<std::string> flags, std::string databaseUrl)
    : flags_(std::move(flags)), databaseUrl_(std::move(databaseUrl)) {
    std::random_device device;
    dir_ = std::filesystem::temp_directory_path() /
           ("zephurra-backend-" + std::to_string(device()) + std::to_string(device()));
    std::filesystem::create_directories(dir_);
    if (Command({"seed", ZEPHURRA_TITLE_DIR}) == 0)
        Start();
}

// The server is stopped first so that it no longer writes to the directory being removed. A failed
// removal is ignored, as a destructor should not throw.
BackendProcess::~BackendProcess() {
    Stop();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

std::string BackendProcess::Binary() {
    return ZEPHURRA_BACKEND_BINARY;
}

// The database option goes after the caller's arguments. A result of -1 means that the pipe could
// not be made, the command had to be killed, or it ended by a signal.
int BackendProcess::Command(const std::vector<std::string>& arguments, std::string* output) const {
    std::vector<std::string> all = {ZEPHURRA_BACKEND_BINARY};
    all.insert(all.end(), arguments.begin(), arguments.end());
    all.push_back("--database");
    all.push_back(DatabaseUrl());
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        if (output != nullptr) {
            dup2(pipeFds[1], 1);
            dup2(pipeFds[1], 2);
        } else {
            dup2(open("/dev/null", O_WRONLY), 1);
        }
        // Only the read end is closed. The write end stays open across execv even when no output
        // is wanted, so the parent sees the end of the stream no earlier than the command lets go
        // of it.
        close(pipeFds[0]);
        auto argv = Argv(all);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent must give up its own write end, or read would never report the end of the stream
    // and each command would last until the deadline.
    close(pipeFds[1]);
    // Reads until the command closes its output, for at most 10 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd fd{pipeFds[0], POLLIN, 0};
        // Waking every 100 ms lets the loop check the deadline even when the command prints
        // nothing.
        if (poll(&fd, 1, 100) <= 0)
            continue;
        char buffer[512];
        const auto n = read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        if (output != nullptr)
            output->append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    // The stream can end slightly before the process does, so the command gets up to one more
    // second to exit before it is killed.
    if (waitpid(child, &status, WNOHANG) != child) {
        const auto stopBy = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (waitpid(child, &status, WNOHANG) != child) {
            if (std::chrono::steady_clock::now() > stopBy) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                return -1;
            }
            usleep(10000);
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BackendProcess::SendTerminate() {
    if (pid_ > 0)
        kill(pid_, SIGTERM);
}

// Sends no signal itself, so it is normally used after SendTerminate. It also returns -1 when
// there is no process or when a signal ended it. Afterwards pid and port are reset in every case.
int BackendProcess::AwaitExit(std::chrono::milliseconds within) {
    if (pid_ <= 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + within;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) != pid_) {
        if (std::chrono::steady_clock::now() > deadline) {
            Kill9();
            return -1;
        }
        usleep(2000);
    }
    pid_ = -1;
    port_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Ends a running server first, which also resets the port to 0; the wait below depends on that.
// Extra flags come after the built-in ones.
bool BackendProcess::Start() {
    Stop();
    std::vector<std::string> all = {ZEPHURRA_BACKEND_BINARY,
                                    "serve",
                                    "--database",
                                    DatabaseUrl(),
                                    "--port",
                                    "0",
                                    "--threads",
                                    "8",
                                    "--room-token-secret",
                                    "test-room-secret"};
    all.insert(all.end(), flags_.begin(), flags_.end());
    // The server's lines go to a file of its own, which it can fill without anyone reading
    // (a pipe would stall it once full: every request writes a log line).
    const std::string logPath = (dir_ / "serve.log").string();
    // The log is appended to across starts, so the search must skip what is already there. If an
    // earlier run left 300 bytes, only text from byte 300 on is searched, and the old port line
    // cannot match.
    const std::size_t logStart = Log().size();
    const pid_t child = fork();
    if (child == 0) {
        const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(log, 1);
        dup2(log, 2);
        close(log);
        auto argv = Argv(all);
        execv(argv[0], argv.data());
        _exit(127);
    }
    pid_ = child;
    // Waits for the port to be announced, for at most 10 seconds.
    const std::regex listening("listening on [0-9.]+:([0-9]+)");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline && port_ == 0) {
        // substr throws when its start lies past the end, hence the min.
        const std::string output = Log().substr(std::min(logStart, Log().size()));
        std::smatch match;
        if (std::regex_search(output, match, listening)) {
            port_ = std::stoi(match[1].str());
            break;
        }
        // A server that exits early, for instance over a flag it rejects, ends the wait at once.
        // It is reaped here, so the Stop below has nothing left to signal.
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            break;
        }
        usleep(5000);
    }
    if (port_ == 0) {
        Stop();
        return false;
    }
    return true;
}

// A file that does not exist yet reads as an empty string, which Start relies on the first time.
std::string BackendProcess::Log() const {
    std::ifstream in(dir_ / "serve.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The server gets no chance to shut down in order, as in a crash. The wait blocks until it is
// gone, so a new start cannot overlap with it.
void BackendProcess::Kill9() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    port_ = 0;
}

// Allows about 2 seconds for an orderly exit, 100 checks 20 ms apart, before killing. Without a
// process it just resets the state.
void BackendProcess::Stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            usleep(20000);
        }
        if (pid_ > 0)
            Kill9();
    }
    pid_ = -1;
    port_ = 0;
}

// Builds a client for each call, so the port is always that of the latest start. Without a
// response the status is 0 and the body null; a body that is not JSON comes back as a discarded
// value instead of an exception.
Answer BackendProcess::Post(const std::string& path, const nlohmann::json& body,
                            const std::string& ticket) {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(10, 0);
    httplib::Headers headers;
    if (!ticket.empty())
        headers.emplace("Authorization", "Bearer " + ticket);
    auto result = client.Post(path.c_str(), headers, body.dump(), "application/json");
    if (!result)
        return {};
    return {result->status, nlohmann::json::parse(result->body, nullptr, false)};
}

Answer BackendProcess::Get(const std::string& path, const std::string& ticket) {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(10, 0);
    httplib::Headers headers;
    if (!ticket.empty())
        headers.emplace("Authorization", "Bearer " + ticket);
    auto result = client.Get(path.c_str(), headers);
    if (!result)
        return {};
    auto body = nlohmann::json::parse(result->body, nullptr, false);
    // Some answers are plain text; those are kept as a JSON string, unlike in Post.
    if (body.is_discarded())
        body = result->body;
    return {result->status, body};
}

// Any status but 200 gives an empty session. Its empty ticket makes later requests go out without
// an Authorization header.
Session BackendProcess::Login(const std::string& deviceId) {
    auto answer = Post("/v1/login/device", {{"deviceId", deviceId}});
    if (answer.status != 200)
        return {};
    return {answer.body.value("playerId", ""), answer.body.value("sessionTicket", "")};
}

nlohmann::json BackendProcess::Script(const Session& session, const std::string& name,
                                      const nlohmann::json& parameters) {
    auto answer =
        Post("/v1/scripts/" + name, {{"parameters", parameters}, {"generatePlayStreamEvent", true}},
             session.ticket);
    if (answer.status != 200 || !answer.body.contains("result"))
        return nullptr;
    return answer.body["result"];
}

// The hash covers only the value and comes from the same digest code the tests link, so a match
// depends on both sides using the same settings.
nlohmann::json BackendProcess::SignedScript(const Session& session, const std::string& name,
                                            const std::string& value) {
    return Script(session, name, {{"value", value}, {"hash", Digest().Hash(value)}});
}

// Built on first use and then shared by all instances.
const RequestDigest& BackendProcess::Digest() {
    static const RequestDigest digest = *RequestDigest::FromSettings();
    return digest;
}

std::int64_t BackendProcess::Now() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

}  // namespace backend::testing
