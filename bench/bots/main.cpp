// zephurra-bots-bench: is a match against the bots a fair fight, and what does their thinking
// cost? Plays M seeded matches of one autopiloted player and five bots and prints JSON.
//
//   zephurra-bots-bench --matches 50 --mode team --json
#include <CLI/CLI.hpp>

#include <cstdio>

#include "BotsBench.h"

int main(int argc, char** argv) {
    zephurra::bench::BotsBenchOptions options;
    bool json = false;
    CLI::App app{"Seeded headless matches of an autopiloted player against the bots"};
    app.add_option("--matches", options.matches, "Matches to play")
        ->check(CLI::Range(1, 10000))
        ->capture_default_str();
    app.add_option("--mode", options.mode, "team or food")
        ->check(CLI::IsMember({"team", "food"}))
        ->capture_default_str();
    app.add_option("--seed", options.seed, "First match's seed")->capture_default_str();
    app.add_option("--max-seconds", options.maxSeconds, "Game seconds before a match is a draw")
        ->check(CLI::Range(10.0, 3600.0))
        ->capture_default_str();
    app.add_flag("--json", json, "One JSON object (the only output there is)");
    CLI11_PARSE(app, argc, argv);
    const auto figures = zephurra::bench::BotsBench::Run(options);
    std::printf("%s\n", figures.dump(json ? -1 : 2).c_str());
    return figures.contains("error") ? 1 : 0;
}
