// zephurra-render-bench: frame times of a battle of six autopiloted tanks on a stage, drawn in
// a 750 x 1334 window (a portrait phone) on a private Xvfb with Mesa's software OpenGL, as JSON.
// Each frame is timed whole (input, game, physics, drawing and presenting) and its draw phase
// alone (the renderer's passes and the buffer swap, which is where llvmpipe rasterises).
#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "FrameTimes.h"
#include "XvfbServer.h"
#include "battle/BattleHarness.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RandomStream.h"
#include "engine/window/Window.h"
#include "game/network/NetworkObjects.h"
#include "game/tank/Autopilot.h"
#include "game/tank/AutopilotDriver.h"
#include "game/tank/Tank.h"

namespace {

using Clock = std::chrono::steady_clock;
using zephurra::bench::FrameTimes;
using zephurra::test::BattleHarness;
using zephurra::test::TankSpec;

struct Options {
    int tanks = 6;
    int width = 750;
    int height = 1334;
    double seconds = 20;
    double warmupSeconds = 2;
    std::string stage = "stage1";
    std::uint32_t seed = 1;
    bool ownDisplay = true;
};

double Micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

}  // namespace

// Sets up display, battle and window in that order, plays a warm-up, measures the frames and
// prints the document. The exit status is 0 for a good run, 1 when something could not be set up
// or written, and 2 when the figures were printed but the renderer counted OpenGL errors.
int main(int argc, char** argv) {
    Options options;
    bool json = false;
    bool log = false;
    bool useDisplay = false;
    CLI::App app{"Frame times of a battle drawn in a window under Xvfb and software OpenGL."};
    app.add_option("--tanks", options.tanks, "Tanks in the battle")
        ->check(CLI::Range(2, 64))
        ->capture_default_str();
    app.add_option("--width", options.width, "Window width in pixels")->capture_default_str();
    app.add_option("--height", options.height, "Window height in pixels")->capture_default_str();
    app.add_option("--seconds", options.seconds, "Measured simulated seconds (30 frames each)")
        ->check(CLI::Range(1.0, 600.0))
        ->capture_default_str();
    app.add_option("--warmup", options.warmupSeconds, "Seconds played before measuring")
        ->capture_default_str();
    app.add_option("--stage", options.stage, "Stage scene")->capture_default_str();
    app.add_option("--seed", options.seed, "Seed of the tanks' looks, weapons and plans")
        ->capture_default_str();
    app.add_flag("--use-display", useDisplay, "Draw on $DISPLAY instead of a private Xvfb");
    app.add_flag("--json", json, "Print the figures as one JSON document only");
    app.add_flag("--log", log, "Write the game's log lines to standard error");
    std::string screenshot;
    app.add_option("--screenshot", screenshot, "Also write the last measured frame to this PNG");
    CLI11_PARSE(app, argc, argv);
    if (!log)
        engine::Log::SetSink([](engine::LogLevel, std::string_view) {});

    std::string error;
    // Declared before the harness and the window, so the display is destroyed after them on each
    // way out of main. It stays null with --use-display.
    std::unique_ptr<zephurra::test::XvfbServer> xvfb;
    if (!useDisplay) {
        // The virtual screen is 100 pixels larger than the window each way, 850 x 1434 by default,
        // so the window fits inside it.
        xvfb = zephurra::test::XvfbServer::Start(error, options.width + 100, options.height + 100);
        if (xvfb == nullptr) {
            std::fprintf(stderr, "zephurra-render-bench: %s\n", error.c_str());
            return 1;
        }
    }

    BattleHarness::Options setup;
    setup.assetsDir = ZEPHURRA_BENCH_ASSETS_DIR;
    setup.stage = options.stage;
    setup.screenWidth = options.width;
    setup.screenHeight = options.height;
    // Held by pointer so that it can be torn down by hand before the figures are printed.
    auto harness = std::make_unique<BattleHarness>(setup);
    if (!harness->Start(error)) {
        std::fprintf(stderr, "zephurra-render-bench: %s\n", error.c_str());
        return 1;
    }
    const auto local = static_cast<int>(zephurra::NetworkObjects::LocalActor());
    // The draws below have a fixed order per seat, so the same seed and number of tanks give the
    // same weapons and looks from run to run.
    engine::RandomStream random(options.seed);
    std::vector<TankSpec> seats;
    for (int seat = 0; seat < options.tanks; ++seat) {
        TankSpec s;
        // Seat 0 is the local player; the bots count up from -999, which leaves them negative for
        // the 64 tanks allowed.
        s.id = seat == 0 ? local : seat - 1000;
        s.name = seat == 0 ? "pilot" : "bot" + std::to_string(seat);
        s.isAI = seat != 0;
        s.team = seat % 2;
        // Teams alternate and each has three places: seats 0 to 5 fill places 0, 1 and 2 of both
        // teams, and seat 6 shares place 0 of team 0 with seat 0.
        s.indexInTeam = (seat / 2) % 3;
        s.weaponID = random.Range(0, 6);
        s.catID = random.Range(1, 15);
        s.decoID = random.Range(0, 13);
        seats.push_back(s);
        if (!harness->CreateTank(s)) {
            std::fprintf(stderr, "zephurra-render-bench: cannot create tank %d\n", s.id);
            return 1;
        }
    }
    for (const TankSpec& s : seats) {
        zephurra::Tank* tank = harness->WaitForTank(s.id);
        if (tank == nullptr) {
            std::fprintf(stderr, "zephurra-render-bench: tank %d never appeared\n", s.id);
            return 1;
        }
        // Only bots get a driver on their tank; the local tank is played by the Autopilot object
        // created below. The id wraps in the unsigned sum and gives each driver a different seed.
        if (s.isAI)
            tank->gameObject()->AddComponent<zephurra::AutopilotDriver>(options.seed * 7919u +
                                                                        s.id);
    }
    engine::GameObject::Create("Autopilot")->AddComponent<zephurra::Autopilot>(options.seed);
    BattleHarness::AddRoster(seats, local);
    BattleHarness::SetPlaying();

    // Hooks of one phase run in the order added: these two bracket the window's draw hook.
    Clock::time_point drawStart;
    // Overwritten in each step by the second hook, so it has to be read before the next step.
    Clock::duration drawTime{};
    engine::Engine& engine = harness->engine();
    // This has to be added before the window is opened. Added later, it would run after the
    // window's drawing and the measured time would leave the drawing out.
    engine.AddFrameHook(engine::FramePhase::Draw, [&] { drawStart = Clock::now(); });
    engine::WindowSettings settings;
    settings.title = "zephurra-render-bench";
    settings.width = options.width;
    settings.height = options.height;
    settings.resizable = false;
    std::unique_ptr<engine::Window> window = engine::Window::Open(settings, error);
    if (window == nullptr) {
        std::fprintf(stderr, "zephurra-render-bench: %s\n", error.c_str());
        return 1;
    }
    // Added after the window is open, so it runs once the window has drawn and presented.
    engine.AddFrameHook(engine::FramePhase::Draw, [&] { drawTime = Clock::now() - drawStart; });

    // The warm-up, 60 frames by default, runs through the same hooks, but its times and counts are
    // not recorded.
    harness->StepFrames(static_cast<int>(options.warmupSeconds * 30));
    const int frames = static_cast<int>(options.seconds * 30.0 + 0.5);
    FrameTimes total;
    FrameTimes draw;
    long long meshes = 0, drawCalls = 0, glyphs = 0, particles = 0, lines = 0;
    for (int frame = 0; frame < frames; ++frame) {
        const auto start = Clock::now();
        harness->Step();
        total.Add(Micros(Clock::now() - start));
        // The draw phase lies inside the step timed above, so the two series overlap and must not
        // be added up.
        draw.Add(Micros(drawTime));
        // The counts are read after each step and summed here, to be divided by the number of
        // frames at the end.
        const engine::RenderStats& stats = window->renderer().stats();
        meshes += stats.meshes;
        drawCalls += stats.drawCalls;
        glyphs += stats.glyphs;
        particles += stats.particles;
        lines += stats.lines;
    }
    // A copy and not a reference, since the error count is still needed after the window and its
    // renderer are gone.
    const engine::RenderStats stats = window->renderer().stats();
    // Taken while the window is still open; the picture is that of the last step, as nothing is
    // stepped in between.
    if (!screenshot.empty() && !window->renderer().SaveScreenshot(screenshot)) {
        std::fprintf(stderr, "zephurra-render-bench: cannot write %s\n", screenshot.c_str());
        return 1;
    }
    // The window goes first because its draw hook belongs to the harness's engine. After the next
    // line the engine reference must not be used either.
    window.reset();
    harness.reset();

    // There are at least 30 frames, as --seconds starts at 1, so the division is sound: 90000 draw
    // calls over 600 frames give 150.
    const auto perFrame = [frames](long long sum) { return static_cast<double>(sum) / frames; };
    const nlohmann::ordered_json document = {
        {"bench", "render"},
        {"width", options.width},
        {"height", options.height},
        {"tanks", options.tanks},
        {"stage", options.stage},
        {"frames", frames},
        {"frameMillis",
         {{"p50", total.Percentile(50) / 1000},
          {"p99", total.Percentile(99) / 1000},
          {"max", total.Max() / 1000}}},
        {"drawMillis", {{"p50", draw.Percentile(50) / 1000}, {"p99", draw.Percentile(99) / 1000}}},
        {"perFrame",
         {{"meshes", perFrame(meshes)},
          {"drawCalls", perFrame(drawCalls)},
          {"glyphs", perFrame(glyphs)},
          {"particles", perFrame(particles)},
          {"lines", perFrame(lines)}}},
        {"glErrors", stats.glErrors},
    };
    if (json) {
        std::printf("%s\n", document.dump().c_str());
    } else {
        std::printf("%s\n", document.dump(2).c_str());
    }
    return stats.glErrors == 0 ? 0 : 2;
}
