// zephurra: the game client. It signs in to zephurra-backend, reaches the home screen, and
// plays matches through zephurra-rooms: in a window, or headless (--headless, or without a
// display), where --autoplay lets an autopilot press the buttons and play.
#include <CLI/CLI.hpp>

#include <atomic>
#include <csignal>
#include <cstdio>

#include "ClientOptions.h"
#include "GameClient.h"

namespace {

std::atomic<bool> stopRequested{false};

void OnSignal(int) {
    stopRequested.store(true);
}

}  // namespace

int main(int argc, char** argv) {
    zephurra::app::ClientOptions options;
    CLI::App app{"Zephurra, the game (an autopilot plays with --autoplay)"};
    options.AddTo(app);
    CLI11_PARSE(app, argc, argv);
    options.Read(app);
    if (auto problem = options.Check()) {
        std::fprintf(stderr, "%s\n", problem->c_str());
        return 2;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    return zephurra::app::GameClient(options, stopRequested).Run();
}
