// zephurra-startup-bench: how long the real zephurra program takes from its start to the first
// drawn frame of the home screen, in a window on a private Xvfb with Mesa's software OpenGL,
// and side by side the same program headless to the home view, as JSON. Both servers run on
// loopback for the whole bench (started as scripts/play starts them); each run is a new
// process, timed from before it is started to its own line "home screen drawn" (after the
// frame that showed the home screen was presented) or "home screen up" (headless), then
// stopped. Window and headless runs alternate, so a busy moment of the machine weighs on both.
#include <fmt/format.h>
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <system_error>
#include <vector>

#include "BenchServers.h"
#include "ChildProcess.h"
#include "XvfbServer.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::ordered_json;
using rooms::bench::ChildProcess;
using zephurra::bench::BenchServers;

struct Run {
    double wallSeconds = 0;
    // The game's own clock at the line (seconds since its engine started).
    double gameSeconds = 0;
};

struct Mode {
    const char* name;
    bool headless;
    std::filesystem::path dataDir;
    std::optional<Run> firstRun;
    std::vector<Run> runs;
    std::vector<std::string> failures;
};

double Percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const double at = p / 100.0 * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(at);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}

// One start of the game to its home screen; nothing (and why in `failure`) when it did not
// get there.
std::optional<Run> StartOnce(const Mode& mode, const BenchServers& servers,
                             const std::filesystem::path& log, std::string& failure) {
    std::vector<std::string> argv = {ZEPHURRA_GAME_BINARY,
                                     "--backend",
                                     servers.BackendUrl(),
                                     "--rooms",
                                     servers.RoomsAddress(),
                                     "--data-dir",
                                     mode.dataDir.string(),
                                     "--log",
                                     log.string(),
                                     "--name",
                                     "Bench"};
    if (mode.headless)
        argv.push_back("--headless");
    ChildProcess game;
    const Clock::time_point start = Clock::now();
    if (auto why = game.Start({argv, {}, -1}); !why.empty()) {
        failure = why;
        return std::nullopt;
    }
    const std::regex home(mode.headless ? "([0-9.]+)s\\] home screen up"
                                        : "([0-9.]+)s\\] home screen drawn");
    const auto line = game.WaitForLine(home, 60000);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    if (!line) {
        const auto tail = game.Tail(6);
        failure = tail.empty() ? "no home screen within 60 s" : "no home screen: " + tail.back();
        game.Stop(5000);
        return std::nullopt;
    }
    game.Stop(10000);
    return Run{wall, std::stod(*line)};
}

ordered_json Figures(const Mode& mode) {
    std::vector<double> wall;
    std::vector<double> game;
    for (const Run& run : mode.runs) {
        wall.push_back(run.wallSeconds);
        game.push_back(run.gameSeconds);
    }
    ordered_json figures = {{"p50", Percentile(wall, 50)},
                            {"p90", Percentile(wall, 90)},
                            {"min", wall.empty() ? 0 : *std::min_element(wall.begin(), wall.end())},
                            {"max", wall.empty() ? 0 : *std::max_element(wall.begin(), wall.end())},
                            {"gameClockP50", Percentile(game, 50)},
                            {"runs", wall}};
    if (mode.firstRun)
        figures["firstRun"] = mode.firstRun->wallSeconds;
    if (!mode.failures.empty())
        figures["failures"] = mode.failures;
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 10;
    bool useDisplay = false;
    CLI::App app{
        "Seconds from the start of zephurra to its first drawn home screen (window "
        "under Xvfb and software OpenGL, and headless), as JSON."};
    app.add_option("--runs", runs, "Measured starts of each kind (after one first start each)")
        ->check(CLI::Range(1, 200))
        ->capture_default_str();
    app.add_flag("--use-display", useDisplay, "Open the windows on $DISPLAY, not a private Xvfb");
    CLI11_PARSE(app, argc, argv);

    std::string error;
    std::unique_ptr<zephurra::test::XvfbServer> xvfb;
    if (!useDisplay) {
        // It also selects Mesa's software OpenGL, for this process and the games it starts.
        xvfb = zephurra::test::XvfbServer::Start(error, 900, 1500);
        if (xvfb == nullptr) {
            std::fprintf(stderr, "zephurra-startup-bench: %s\n", error.c_str());
            return 1;
        }
    }
    const std::filesystem::path dir = zephurra::bench::BenchTempDir("startup-bench");
    BenchServers servers;
    if (auto why = servers.Start(dir); !why.empty()) {
        std::fprintf(stderr, "zephurra-startup-bench: %s\n", why.c_str());
        return 1;
    }

    // One player per kind, so each measured run signs in to an account that exists, as a
    // player's every start but the first does; the first start is reported apart.
    std::vector<Mode> modes = {{"window", false, dir / "window", {}, {}, {}},
                               {"headless", true, dir / "headless", {}, {}, {}}};
    for (int round = 0; round <= runs; ++round) {
        for (std::size_t k = 0; k < modes.size(); ++k) {
            Mode& mode = modes[(k + static_cast<std::size_t>(round)) % modes.size()];
            std::string failure;
            const auto run =
                StartOnce(mode, servers, dir / fmt::format("{}.log", mode.name), failure);
            if (!run)
                mode.failures.push_back(failure);
            else if (round == 0)
                mode.firstRun = run;
            else
                mode.runs.push_back(*run);
        }
    }
    servers.Stop();

    const ordered_json window = Figures(modes[0]);
    const ordered_json headless = Figures(modes[1]);
    ordered_json document = {
        {"bench", "startup"}, {"runs", runs}, {"window", window}, {"headless", headless}};
    if (!modes[0].runs.empty() && !modes[1].runs.empty())
        document["windowOverHeadlessP50"] =
            window["p50"].get<double>() / headless["p50"].get<double>();
    std::printf("%s\n", document.dump(2).c_str());
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    // Nothing measured of either kind is a failed bench.
    return modes[0].runs.empty() || modes[1].runs.empty() ? 1 : 0;
}
