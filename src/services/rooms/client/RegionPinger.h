#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct _ENetHost;
struct _ENetPeer;

namespace rooms {

// Measures the round trip to each region's server (the transport handshake, no login),
// all at once and without blocking: Start, then Service once per frame until Done.
// The caller remembers the best region where it keeps its settings.
class RegionPinger {
  public:
    struct Measurement {
        std::string name;
        std::string address;
        bool reachable = false;
        int roundTripMs = 0;
    };

    RegionPinger();
    ~RegionPinger();
    RegionPinger(const RegionPinger&) = delete;
    RegionPinger& operator=(const RegionPinger&) = delete;

    // names[i] is served at addresses[i] ("host:port"). False if nothing can be measured.
    bool Start(const std::vector<std::string>& names, const std::vector<std::string>& addresses,
               int timeoutMs);
    void Service();
    bool Done() const { return pending_ == 0; }
    const std::vector<Measurement>& Results() const { return results_; }
    // The reachable region with the lowest round trip.
    std::optional<std::string> Best() const;
    // Stops measuring; the results so far stay.
    void Cancel();

    std::function<std::int64_t()> clock;

  private:
    void Close();

    _ENetHost* host_ = nullptr;
    std::vector<_ENetPeer*> peers_;
    std::vector<Measurement> results_;
    std::int64_t startedMs_ = 0;
    std::int64_t deadlineMs_ = 0;
    int pending_ = 0;
};

}  // namespace rooms
