#pragma once

#include <enet/enet.h>

#include <cstdint>
#include <string>
#include <vector>

namespace rooms::bench {

// What one simulated player did and saw. Written only by the thread that drives it;
// read by the main thread after that thread has ended.
struct FleetClient {
    enum class State {
        Waiting,        // not connected yet
        Connecting,     // ENet handshake under way
        LoggingIn,      // Connect sent (raw: waiting for the group number)
        OnMaster,       // logged in, not in a room
        Joining,        // JoinRandom sent
        Creating,       // no room matched; CreateRoom sent
        InRoom,         // joined, object not asked for
        Instantiating,  // Instantiate sent
        Live,           // owns its object (raw: knows its group); sends in the run
        Failed,
        Refused,  // the server was full (at connect or at the join)
    };

    // Reliable deliveries from one sender, checked for gaps and order.
    struct SenderTrack {
        std::uint32_t sender = 0;
        std::int64_t lastSeq = 0;
        std::int64_t count = 0;
    };

    std::uint32_t index = 0;
    std::string playerId;
    std::string token;
    ENetPeer* peer = nullptr;
    State state = State::Waiting;
    std::string failure;
    bool reachedLive = false;

    std::int64_t connectStartUs = 0;
    std::int64_t connectedUs = 0;
    std::int64_t joinStartUs = 0;
    std::int64_t joinedUs = 0;
    int joinAttempts = 0;
    bool createdRoom = false;

    std::string room;  // room name, or the raw group
    std::int64_t actor = 0;
    std::int64_t viewId = 0;
    int members = 0;       // in the room, as the client knows it
    bool sending = false;  // arrivals: sends once its room is full

    std::int64_t nextTransformUs = 0;
    std::int64_t nextCallUs = 0;
    std::int64_t transformsSent = 0;
    std::int64_t callsSent = 0;
    std::int64_t sendsSkipped = 0;  // periods missed because the thread fell behind

    std::int64_t transformsReceived = 0;
    std::int64_t callsReceived = 0;
    std::int64_t callsReordered = 0;
    std::uint64_t callOrderHash = 1469598103934665603ull;
    std::vector<SenderTrack> senders;

    SenderTrack& Track(std::uint32_t sender) {
        for (auto& t : senders) {
            if (t.sender == sender) {
                return t;
            }
        }
        senders.push_back({sender, 0, 0});
        return senders.back();
    }
};

}  // namespace rooms::bench
