#pragma once

#include <atomic>
#include <cstdint>

namespace rooms {

// Figures the event loop publishes for the admin thread; plain relaxed atomics.
struct ServerStats {
    std::atomic<std::int64_t> rooms{0};
    std::atomic<std::int64_t> players{0};
    std::atomic<std::int64_t> playersInRooms{0};
    std::atomic<std::int64_t> playersOnMaster{0};
    std::atomic<std::int64_t> connections{0};
    std::atomic<std::int64_t> messagesReceived{0};
    std::atomic<std::int64_t> messagesSent{0};
    std::atomic<std::int64_t> garbageDatagrams{0};
    std::atomic<std::int64_t> badMessages{0};
    std::atomic<std::int64_t> refusedLogins{0};
    std::atomic<std::int64_t> abusersDisconnected{0};
    std::atomic<std::int64_t> roomsCreated{0};
    // Connects and room joins refused with "server full".
    std::atomic<std::int64_t> refusedFull{0};
    // The last tick's mean turn lag, in microseconds, and whether it made the server full.
    std::atomic<std::int64_t> turnLagUs{0};
    std::atomic<bool> full{false};
    std::atomic<bool> shuttingDown{false};
    // When the loop last published, on the steady clock in milliseconds.
    std::atomic<std::int64_t> loopTurnMs{0};
};

}  // namespace rooms
