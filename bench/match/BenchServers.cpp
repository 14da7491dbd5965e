/*
 * Prepares a database with two short backend commands, then starts the backend and the room server
 * and learns from their output which ports they got. Start has to succeed before the addresses
 * mean anything, since the ports are 0 until then. Errors travel as text, and an empty string
 * means success.
 */
#include "BenchServers.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <regex>
#include <thread>
#include <vector>

namespace zephurra::bench {
namespace {

using rooms::bench::ChildProcess;
using Clock = std::chrono::steady_clock;

const char* const kSecret = "bench-room-secret";

// Runs a short command of the backend binary to its end.
bool RunToEnd(const std::vector<std::string>& argv) {
    ChildProcess command;
    if (!command.Start({argv, {}, -1}).empty())
        return false;
    // The command is polled for up to 30 seconds; past that it counts as failed.
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (command.Running()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return command.Stop() == 0;
}

}  // namespace

std::string BenchServers::Start(const std::filesystem::path& dir, double timeScale) {
    const std::string database = "sqlite://" + (dir / "backend.db").string();
    // The schema has to exist before the content goes in; the || skips seeding when migrating has
    // failed.
    if (!RunToEnd({ZEPHURRA_BACKEND_BINARY, "migrate", "--database", database}) ||
        !RunToEnd({ZEPHURRA_BACKEND_BINARY, "seed", ZEPHURRA_TITLE_DIR, "--database", database}))
        return "the backend database could not be set up";
    const std::vector<std::pair<std::string, std::string>> env = {
        {"ZEPHURRA_ROOM_TOKEN_SECRET", kSecret}};
    if (auto why = backend.Start({{ZEPHURRA_BACKEND_BINARY, "serve", "--database", database,
                                   "--host", "127.0.0.1", "--port", "0"},
                                  env,
                                  -1});
        !why.empty())
        return why;
    // Both servers are given port 0, which lets the system pick a free one, so the real port is
    // read from the capture group of this line.
    const std::regex listening("listening on [0-9.]+:([0-9]+)");
    auto port = backend.WaitForLine(listening, 10000);
    if (!port)
        return "zephurra-backend did not start";
    backendPort = std::stoi(*port);
    // The limit is 1200 messages a second at normal speed or slower, because the scale is raised
    // to at least 1, and grows with a faster clock: a scale of 5 gives 6000.
    const int rate = static_cast<int>(600 * std::max(1.0, timeScale) * 2);
    if (auto why =
            rooms.Start({{ZEPHURRA_ROOMS_BINARY, "--bind", "127.0.0.1", "--port", "0",
                          "--admin-port", "0", "--max-messages-per-second", std::to_string(rate)},
                         env,
                         -1});
        !why.empty())
        return why;
    port = rooms.WaitForLine(listening, 10000);
    if (!port)
        return "zephurra-rooms did not start";
    roomsPort = std::stoi(*port);
    return {};
}

std::string BenchServers::BackendUrl() const {
    return "http://127.0.0.1:" + std::to_string(backendPort);
}

std::string BenchServers::RoomsAddress() const {
    return "127.0.0.1:" + std::to_string(roomsPort);
}

// Stops in the reverse of the starting order.
void BenchServers::Stop() {
    rooms.Stop();
    backend.Stop();
}

// The random number in the name keeps runs apart, so that one does not open another's database.
std::filesystem::path BenchTempDir(const std::string& bench) {
    std::random_device device;
    auto dir = std::filesystem::temp_directory_path() /
               ("zephurra-" + bench + "-" + std::to_string(device()));
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace zephurra::bench
