#pragma once
// Whether the device can reach the network. With a probe target set (the backend's host and
// port) the answer is whether that host resolves and accepts a TCP connection within a short
// time; without one, whether any interface other than loopback is up with an address. Tests
// and the debug options force the answer.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

class Reachability {
  public:
    static constexpr std::chrono::milliseconds kDefaultProbeTimeout{1500};

    // The forced answer when one is set, otherwise the check above.
    static bool IsReachable();

    // nullopt goes back to the real check.
    static void SetOverride(std::optional<bool> reachable);
    static std::optional<bool> Override();

    // Empty host: no probe target (the interface check).
    static void SetProbeTarget(std::string host, std::uint16_t port,
                               std::chrono::milliseconds timeout = kDefaultProbeTimeout);

    // The two checks on their own.
    static bool CanConnect(const std::string& host, std::uint16_t port,
                           std::chrono::milliseconds timeout);
    static bool HasNonLoopbackInterface();
};

}  // namespace platform
