#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace rooms {

struct RegionEntry {
    std::string name;
    std::string address;  // host:port
};

// The settings the room rules follow.
struct RulesConfig {
    // Told to every client at its connect.
    std::string region = "local";
    // Served by GetRegions.
    std::vector<RegionEntry> regions;
    // A connection that has not sent Connect by then is refused.
    int authTimeoutMs = 5000;
    std::size_t maxObjectsPerRoom = 1024;
};

}  // namespace rooms
