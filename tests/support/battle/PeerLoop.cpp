/*
 * Turns a harness into a program that another process drives through standard input and output. It
 * reads the flags, starts the harness, prints one line saying whether that worked, and then
 * alternates game frames with reading commands. Frames, commands and the after-frame hook all run
 * on the same thread, so handlers can use the harness without locks, but a slow handler delays the
 * next frame.
 */
#include "battle/PeerLoop.h"

#include <poll.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "battle/BattleHarness.h"
#include "game/network/NetworkObjects.h"
#include "services/rooms/client/Client.h"

namespace zephurra::test {

void RunPeerLoop(BattleHarness& harness, int frameMs,
                 const std::function<bool(const std::string& command)>& handle,
                 const std::function<void()>& afterFrame) {
    using Clock = std::chrono::steady_clock;
    // Holds an unfinished line across reads and frames. If "fi" arrives and then "re\nqu", the
    // handler gets "fire" and "qu" waits for its newline.
    std::string pending;
    bool running = true;
    while (running) {
        // Taken before the step, so the step's own time counts: with 8 ms per frame and a 3 ms
        // step, about 5 ms remain for commands.
        const Clock::time_point frameEnd = Clock::now() + std::chrono::milliseconds(frameMs);
        harness.Step();
        afterFrame();
        // Commands are read while waiting for the next frame's time.
        for (auto now = Clock::now(); running && now < frameEnd; now = Clock::now()) {
            pollfd fd{STDIN_FILENO, POLLIN, 0};
            // Cut to whole milliseconds, so a rest of 0.6 ms becomes 0 and poll returns at once. A
            // negative timeout would make poll wait without limit, hence the floor of 0.
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(frameEnd - now).count();
            if (poll(&fd, 1, static_cast<int>(std::max<long long>(left, 0))) <= 0)
                break;
            char buffer[4096];
            const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            // Zero means the input was closed and a negative value an error. Both end the loop,
            // and a last line without a newline is dropped.
            if (n <= 0) {
                running = false;
                break;
            }
            pending.append(buffer, static_cast<std::size_t>(n));
            // One read may bring several lines. Checking running here keeps commands that follow a
            // stopping one from being handled.
            for (std::size_t nl; running && (nl = pending.find('\n')) != std::string::npos;) {
                const std::string command = pending.substr(0, nl);
                pending.erase(0, nl + 1);
                running = handle(command);
            }
        }
    }
}

void Reply(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

int RunPeerProgram(int argc, char** argv, const std::string& description,
                   const std::function<PeerHandlers(BattleHarness& harness)>& makePeer) {
    BattleHarness::Options options;
    // A frame is 1/30 s of game time, so 8 ms of real time runs the game at about four times
    // normal speed.
    int frameMs = 8;
    CLI::App app{description};
    app.add_option("--rooms", options.roomsAddress, "host:port of the room server")->required();
    app.add_option("--player", options.playerId, "Player id")->required();
    app.add_option("--room", options.roomName, "Friend room to meet in")->required();
    app.add_option("--stage", options.stage, "Stage")->capture_default_str();
    app.add_option("--frame-ms", frameMs, "Real milliseconds per frame")->capture_default_str();
    // The macro returns from this function with CLI11's exit code on bad flags or a help request,
    // before a harness exists.
    CLI11_PARSE(app, argc, argv);

    BattleHarness harness(options);
    std::string error;
    if (!harness.Start(error)) {
        Reply("error " + error);
        return 1;
    }
    Reply("ready actor=" + std::to_string(NetworkObjects::LocalActor()) +
          " master=" + (NetworkObjects::IsMasterClient() ? "1" : "0"));
    const PeerHandlers peer = makePeer(harness);
    RunPeerLoop(harness, frameMs, peer.handle, peer.afterFrame);
    harness.client().Disconnect();
    return 0;
}

}  // namespace zephurra::test
