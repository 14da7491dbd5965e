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

}  // namespace zephurra::test
