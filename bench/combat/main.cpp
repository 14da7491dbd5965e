// zephurra-combat-bench: frame times of a headless battle of N autopiloted tanks, as JSON.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "CombatBench.h"
#include "engine/core/Log.h"

// Turns the command line into one battle and prints its figures on standard output, as a line of
// JSON or as a sentence. A battle that cannot be set up gives its reason on standard error and
// exit status 1.
int main(int argc, char** argv) {
    zephurra::bench::CombatOptions options;
    bool json = false;
    bool log = false;

    CLI::App app{
        "Frame times of a headless battle: N tanks, half per team, on a stage, on the manual "
        "clock at 30 frames a second, in one process. The local player is autopiloted through "
        "the stick and the fire control; the other tanks are room bots driven by the same "
        "plan. Times are the wall time of each frame."};
    app.add_option("--tanks", options.tanks, "Tanks in the battle")
        ->check(CLI::Range(2, 256))
        ->capture_default_str();
    // The lower bound is one frame, 1/30 s, so the percentiles have at least one sample to work
    // on.
    app.add_option("--seconds", options.seconds, "Simulated seconds")
        ->check(CLI::Range(1.0 / 30.0, 3600.0))
        ->capture_default_str();
    app.add_option("--stage", options.stage, "Stage scene")->capture_default_str();
    app.add_option("--seed", options.seed, "Seed of the tanks' looks, weapons and plans")
        ->capture_default_str();
    // Without the option the path stays empty and goes to the battle set-up that way.
    app.add_option("--assets", options.assetsDir,
                   "Assets folder (default: ZEPHURRA_ASSETS_DIR, else the source tree's)");
    app.add_flag("--json", json, "Print the figures as one JSON document only");
    app.add_flag("--log", log, "Write the game's log lines to standard error (dropped otherwise)");
    // The macro returns from main on a bad option or on --help, so nothing below runs then.
    CLI11_PARSE(app, argc, argv);
    // Terminal output is not the game's work: by default the lines are dropped.
    if (!log)
        engine::Log::SetSink([](engine::LogLevel, std::string_view) {});

    zephurra::bench::CombatFigures figures;
    std::string error;
    if (!zephurra::bench::RunCombat(options, figures, error)) {
        // The reason goes to standard error, so a reader of the JSON on standard output does not
        // meet it there.
        std::fprintf(stderr, "zephurra-combat-bench: %s\n", error.c_str());
        return 1;
    }

    // An ordered_json keeps the keys in the order written here, where a plain json object would
    // sort them by name.
    const nlohmann::ordered_json document = {
        {"tanks", options.tanks},
        {"stage", options.stage},
        {"simulatedSeconds", options.seconds},
        {"frames", figures.frames},
        {"frameMicros",
         {{"p50", figures.p50Micros}, {"p99", figures.p99Micros}, {"max", figures.maxMicros}}},
        {"shellsFired", figures.shellsFired},
        {"hits", figures.hits},
        {"kills", figures.kills},
    };
    // The sentence also tells the player's taps and auto-aims, which the document does not carry.
    if (json) {
        std::printf("%s\n", document.dump().c_str());
    } else {
        std::printf(
            "%d tanks on %s, %d frames (%.1f s): frame p50 %.0f us, p99 %.0f us, max %.0f us; "
            "%d shots, %d hits, %d kills; the player tapped %d times and auto-aimed %d times\n",
            options.tanks, options.stage.c_str(), figures.frames, options.seconds,
            figures.p50Micros, figures.p99Micros, figures.maxMicros, figures.shellsFired,
            figures.hits, figures.kills, figures.playerTaps, figures.playerAutoAims);
    }
    return 0;
}
