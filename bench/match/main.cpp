// zephurra-match-bench: figures of a whole headless match over real servers, as JSON.
//
//   zephurra-match-bench                 one player and five bots, a team match at real speed
//   zephurra-match-bench --play-script   the time scripts/play takes to the countdown and to the
//                                        printed summary
#include <CLI/CLI.hpp>

#include <cstdio>

#include "MatchBench.h"

int main(int argc, char** argv) {
    zephurra::bench::MatchBenchOptions options;
    bool playScript = false;
    CLI::App app{"Figures of a headless match: client and server CPU, time to the countdown"};
    app.add_option("--mode", options.mode, "team or food")
        ->check(CLI::IsMember({"team", "food"}))
        ->capture_default_str();
    app.add_option("--time-scale", options.timeScale, "Game seconds per real second")
        ->check(CLI::Range(0.1, 50.0))
        ->capture_default_str();
    app.add_option("--seed", options.seed, "Autopilot seed")->capture_default_str();
    app.add_flag("--play-script", playScript, "Time scripts/play --headless instead");
    CLI11_PARSE(app, argc, argv);
    const auto figures = playScript ? zephurra::bench::MatchBench::RunPlayScript(options)
                                    : zephurra::bench::MatchBench::RunMatch(options);
    std::printf("%s\n", figures.dump().c_str());
    return figures.contains("error") ? 1 : 0;
}
