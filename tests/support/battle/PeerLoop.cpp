#include "battle/PeerLoop.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "battle/BattleHarness.h"

namespace zephurra::test {

void RunPeerLoop(BattleHarness& harness, int frameMs,
                 const std::function<bool(const std::string& command)>& handle,
                 const std::function<void()>& afterFrame) {
    using Clock = std::chrono::steady_clock;
    std::string pending;
    bool running = true;
    while (running) {
        const Clock::time_point frameEnd = Clock::now() + std::chrono::milliseconds(frameMs);
        harness.Step();
        afterFrame();
        // Commands are read while waiting for the next frame's time.
        for (auto now = Clock::now(); running && now < frameEnd; now = Clock::now()) {
            pollfd fd{STDIN_FILENO, POLLIN, 0};
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(frameEnd - now).count();
            if (poll(&fd, 1, static_cast<int>(std::max<long long>(left, 0))) <= 0)
                break;
            char buffer[4096];
            const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {
                running = false;
                break;
            }
            pending.append(buffer, static_cast<std::size_t>(n));
            for (std::size_t nl; running && (nl = pending.find('\n')) != std::string::npos;) {
                const std::string command = pending.substr(0, nl);
                pending.erase(0, nl + 1);
                running = handle(command);
            }
        }
    }
}

}  // namespace zephurra::test
