#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "services/rooms/rules/RulesConfig.h"

namespace rooms {

// Settings of one room-server process (one region).
struct ServerConfig {
    std::string region = "local";
    // The program's version, in /status, /metrics and /healthz.
    std::string version;
    std::string bind = "127.0.0.1";
    int port = 5055;  // 0 picks a free port, reported in the start-up log line
    std::string adminBind = "127.0.0.1";
    int adminPort = 5056;  // 0 picks a free port; -1 turns the admin endpoint off
    std::string tokenSecret;
    bool devAuth = false;
    std::size_t maxPeers = 4095;
    // UDP receive and send buffer of the game socket; the default is ENet's own. More
    // absorbs bursts from thousands of peers, but lets a saturated server queue up
    // hundreds of milliseconds where a small buffer drops instead.
    int socketBufferBytes = 256 * 1024;
    std::size_t maxMessageBytes = 16 * 1024;
    int maxMessagesPerSecond = 600;
    int maxBadMessages = 16;
    int authTimeoutMs = 5000;
    std::size_t maxObjectsPerRoom = 1024;
    int shutdownGraceMs = 1000;
    // Mean time the datagrams read in a tick may have waited for the loop before new
    // connections and room joins are refused with "server full"; 0 never refuses.
    double maxTurnLagMs = 2;
    std::vector<RegionEntry> regions;
};

}  // namespace rooms
