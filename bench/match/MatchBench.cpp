/*
 * Measures a headless match from outside, by starting processes and waiting for lines in their
 * output. RunMatch brings up its own servers, starts a game client against them and reads the CPU
 * time of all three when the client logs the start and the end of play. RunPlayScript times the
 * script alone and samples no CPU. Both wait for the lines in the order the match produces them,
 * and a line that does not come ends the run with an error object that carries the child's last
 * output.
 */
#include "MatchBench.h"

#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include "BenchServers.h"
#include "ChildProcess.h"
#include "ProcessProbe.h"

namespace zephurra::bench {
namespace {

using rooms::bench::ChildProcess;
using rooms::bench::ProcessProbe;
using Clock = std::chrono::steady_clock;
using nlohmann::ordered_json;

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

ordered_json Failure(const std::string& why, const ChildProcess* child = nullptr) {
    ordered_json error{{"error", why}};
    if (child != nullptr)
        error["tail"] = child->Tail(20);
    return error;
}

// A process that cannot be sampled counts as 0 seconds instead of failing the run.
double Cpu(pid_t pid) {
    const auto sample = ProcessProbe::Read(pid);
    return sample ? sample->cpuSeconds : 0.0;
}

// Turns CPU readings into a cost per game second and a share of real time. With 3 s at the start
// of play, 9 s at its end, 10 s in total, 120 simulated seconds and 125 s of wall time, it gives
// 6, 0.05 and 0.08. A zero or negative divisor gives 0.
ordered_json CpuFigures(double atPlaying, double atEnd, double total, double simulated,
                        double wall) {
    return {{"cpuSecondsWhilePlaying", atEnd - atPlaying},
            {"cpuPerSimulatedSecond", simulated > 0 ? (atEnd - atPlaying) / simulated : 0.0},
            {"cpuSecondsTotal", total},
            {"cpuShareOfOneCore", wall > 0 ? total / wall : 0.0}};
}

}  // namespace

ordered_json MatchBench::RunMatch(const MatchBenchOptions& options) {
    const std::filesystem::path dir = BenchTempDir("match-bench");
    BenchServers servers;
    if (auto why = servers.Start(dir, options.timeScale); !why.empty())
        return Failure(why);

    // Declared after the servers, so on an early return the client is destroyed before the servers
    // it talks to.
    ChildProcess client;
    const Clock::time_point start = Clock::now();
    if (auto why =
            client.Start({{ZEPHURRA_GAME_BINARY, "--headless", "--autoplay", "--json", "--mode",
                           options.mode, "--seed", std::to_string(options.seed), "--time-scale",
                           fmt::format("{}", options.timeScale), "--backend", servers.BackendUrl(),
                           "--rooms", servers.RoomsAddress(), "--data-dir",
                           (dir / "player").string(), "--log", (dir / "game.log").string()},
                          {},
                          -1});
        !why.empty())
        return Failure(why);

    // Generous: a team match is two game minutes, a food brawl has no limit of its own.
    const int timeoutMs = static_cast<int>(900000 / options.timeScale);
    // The limit holds for each wait by itself, not for the whole match: at a time scale of 10 it
    // is 90 seconds per line.
    if (!client.WaitForLine(std::regex("\\] (state COUNTDOWN)"), timeoutMs))
        return Failure("no countdown", &client);
    const double toCountdown = Since(start);
    const auto playing = client.WaitForLine(std::regex("([0-9.]+)s\\] state PLAYING"), timeoutMs);
    if (!playing)
        return Failure("no play", &client);
    // The three readings are taken straight after the line arrives, since CPU used in between
    // would fall outside the measured stretch.
    const double clientAtPlaying = Cpu(client.Pid());
    const double backendAtPlaying = Cpu(servers.backend.Pid());
    const double roomsAtPlaying = Cpu(servers.rooms.Pid());
    const auto ended = client.WaitForLine(std::regex("([0-9.]+)s\\] state END"), timeoutMs);
    if (!ended)
        return Failure("no end", &client);
    const double clientAtEnd = Cpu(client.Pid());
    const double backendAtEnd = Cpu(servers.backend.Pid());
    const double roomsAtEnd = Cpu(servers.rooms.Pid());
    // The result is the one line that is a JSON object from its first character to its last, which
    // sets it apart from the log lines.
    const auto line = client.WaitForLine(std::regex("^(\\{.*\\})$"), timeoutMs);
    if (!line)
        return Failure("no result line", &client);
    // Read before the client is stopped, because a process that has been reaped has no /proc entry
    // left and would read as 0.
    const double clientTotal = Cpu(client.Pid());
    const double wall = Since(start);
    // The stamps in the two state lines are game seconds, so this is game time whatever the time
    // scale: 12.5 and 132.5 give 120.
    const double simulated = std::stod((*ended)) - std::stod(*playing);
    client.Stop(30000);
    // The servers' totals are likewise read while they still run, before Stop.
    const double backendTotal = Cpu(servers.backend.Pid());
    const double roomsTotal = Cpu(servers.rooms.Pid());
    servers.Stop();
    // With an error code remove_all does not throw for a file it cannot delete, and the figures
    // are still returned.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);

    ordered_json figures;
    figures["mode"] = options.mode;
    figures["timeScale"] = options.timeScale;
    figures["secondsToCountdown"] = toCountdown;
    figures["simulatedPlayingSeconds"] = simulated;
    figures["wallSeconds"] = wall;
    figures["client"] = CpuFigures(clientAtPlaying, clientAtEnd, clientTotal, simulated, wall);
    figures["backend"] = CpuFigures(backendAtPlaying, backendAtEnd, backendTotal, simulated, wall);
    figures["rooms"] = CpuFigures(roomsAtPlaying, roomsAtEnd, roomsTotal, simulated, wall);
    // The false turns off exceptions: text that is not valid JSON becomes a discarded value and
    // does not end the bench.
    figures["match"] = nlohmann::json::parse(*line, nullptr, false);
    return figures;
}

ordered_json MatchBench::RunPlayScript(const MatchBenchOptions& options) {
    ChildProcess play;
    const Clock::time_point start = Clock::now();
    if (auto why = play.Start({{ZEPHURRA_PLAY_SCRIPT, "--headless", "--mode", options.mode,
                                "--time-scale", fmt::format("{}", options.timeScale)},
                               {},
                               -1});
        !why.empty())
        return Failure(why);
    const int timeoutMs = static_cast<int>(900000 / options.timeScale);
    if (!play.WaitForLine(std::regex("\\] (state COUNTDOWN)"), timeoutMs))
        return Failure("no countdown", &play);
    const double toCountdown = Since(start);
    // Either wording ends the wait, so a match whose statistics were not written is timed as well.
    if (!play.WaitForLine(std::regex("(statistics (written|NOT written))"), timeoutMs))
        return Failure("no summary", &play);
    const double toSummary = Since(start);
    // It stops both servers and ends by itself after the summary.
    for (const auto deadline = Clock::now() + std::chrono::seconds(30);
         play.Running() && Clock::now() < deadline;)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The wait above lasts 30 seconds at most, so for a script still running then this is the time
    // at which the waiting stopped.
    const double toExit = Since(start);
    const int status = play.Stop(30000);
    return {{"command", "scripts/play --headless"},
            {"mode", options.mode},
            {"timeScale", options.timeScale},
            {"secondsToCountdown", toCountdown},
            {"secondsToSummary", toSummary},
            {"secondsToExit", toExit},
            {"exitStatus", status}};
}

}  // namespace zephurra::bench
