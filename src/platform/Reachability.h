#pragma once
// Whether the device can reach the network. With a probe target set (the backend's host and
// port) the answer is whether that host resolves and accepts a TCP connection within a short
// time; without one, whether any interface other than loopback is up with an address. Tests
// and the debug options force the answer.
//
// The probe can take its whole time-out when packets are dropped, so IsReachable never runs it
// on the caller's thread: it answers with the last probe's result and has a background thread
// probe again when that result is older than kRefreshInterval. Until a target's first probe
// has finished, the interface check answers.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

class Reachability {
  public:
    static constexpr std::chrono::milliseconds kDefaultProbeTimeout{1500};
    static constexpr std::chrono::milliseconds kRefreshInterval{1000};

    // The forced answer when one is set, otherwise the check above. Never waits on the network.
    static bool IsReachable();

    // Runs the probe of the current target now, on this thread, and keeps its result for
    // IsReachable. Without a target it is the interface check.
    static bool Probe();

    // nullopt goes back to the real check.
    static void SetOverride(std::optional<bool> reachable);
    static std::optional<bool> Override();

    // Empty host: no probe target (the interface check). A new target forgets the last result
    // and is probed in the background at once.
    static void SetProbeTarget(std::string host, std::uint16_t port,
                               std::chrono::milliseconds timeout = kDefaultProbeTimeout);

    // The two checks on their own.
    static bool CanConnect(const std::string& host, std::uint16_t port,
                           std::chrono::milliseconds timeout);
    static bool HasNonLoopbackInterface();
};

}  // namespace platform
