#pragma once
// The frame loop of a game client process in the e2e tests: a frame every frameMs of real time
// (so the clients of a room keep about the same pace), and between frames the commands that
// arrive on standard input, one per line. Ends when input closes or handle answers false.

#include <functional>
#include <string>

namespace zephurra::test {

class BattleHarness;

void RunPeerLoop(BattleHarness& harness, int frameMs,
                 const std::function<bool(const std::string& command)>& handle,
                 const std::function<void()>& afterFrame);

// One line on standard output, flushed: the test reading it waits for whole lines.
void Reply(const std::string& line);

struct PeerHandlers {
    std::function<bool(const std::string& command)> handle;
    std::function<void()> afterFrame;
};

// The whole program of a peer: its flags (--rooms, --player, --room, --stage, --frame-ms), the
// harness started in the room, the line "ready actor=N master=0|1" (or "error ..."), then the
// loop with the handlers made for the started harness. Returns the exit code.
int RunPeerProgram(int argc, char** argv, const std::string& description,
                   const std::function<PeerHandlers(BattleHarness& harness)>& makePeer);

}  // namespace zephurra::test
