#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace rooms::bench {

// The stage the whole fleet is in; the main thread moves it on, the load threads
// follow and report progress through the counters.
enum class Phase : int { Connect, Join, Instantiate, Run, Drain, Stop };

struct RunControl {
    std::atomic<Phase> phase{Phase::Connect};
    std::atomic<int> connected{0};
    std::atomic<int> joined{0};
    std::atomic<int> live{0};
    std::atomic<int> failed{0};
    std::atomic<int> refused{0};
};

// Which server the fleet talks to: the room server, or the raw ENet baseline.
enum class Wire { Rooms, Raw };

// What every load thread of one run does.
struct LoadPlan {
    Wire wire = Wire::Rooms;
    std::string host = "127.0.0.1";
    int port = 0;
    std::string appVersion = "bench-1";
    std::string lobby = "bench";
    int roomSize = 6;
    double transformHz = 16;
    double callHz = 1;
    bool idle = false;
    std::uint32_t totalClients = 0;
    int joinConcurrency = 2;      // per thread: outstanding matchmaking requests
    int connectConcurrency = 64;  // per thread: outstanding handshakes
    int loginTimeoutMs = 10000;
    std::size_t rawTransformBytes = 0;
    std::size_t rawCallBytes = 0;
    int socketBufferBytes = 4 << 20;
    // How long a load thread may sleep waiting for a datagram; 0 polls without sleeping.
    int clientWaitMs = 0;
    // 0: the fleet connects and forms rooms before the run. Otherwise the clients arrive one
    // by one, evenly over this long from the run's start, while those in play send, and each
    // starts sending once its room is full (so every member sees all of its calls).
    std::int64_t arrivalUs = 0;
    std::int64_t hardDeadlineUs = 0;  // the thread ends by then whatever the phase
};

}  // namespace rooms::bench
