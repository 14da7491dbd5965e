#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "services/rooms/protocol/Value.h"
#include "services/rooms/rules/NetObject.h"

namespace rooms {

struct Member;

// A member whose connection dropped in a room with a player time-to-live: its actor
// number, properties and objects wait for it to join again until expiresAtMs.
struct InactiveMember {
    std::string playerId;
    ValueMap properties;
    std::int64_t expiresAtMs = 0;
};

// A room: its options, properties, members by actor number and cached objects.
class Room {
  public:
    std::string name;
    std::string appVersion;
    std::string lobby;
    std::int64_t maxPlayers = 0;  // 0: no limit but the server's
    bool visible = true;
    bool open = true;
    std::int64_t playerTtlMs = 0;
    std::int64_t emptyRoomTtlMs = 0;
    ValueMap properties;
    std::vector<std::string> lobbyKeys;
    std::map<std::int64_t, Member*> players;
    std::map<std::int64_t, InactiveMember> inactive;
    std::map<std::int64_t, NetObject> objects;
    std::int64_t nextActor = 1;
    std::int64_t nextViewId = 1;
    std::int64_t master = 0;
    std::uint64_t createdSeq = 0;
    std::int64_t emptySinceMs = -1;

    bool IsFull() const {
        return maxPlayers > 0 &&
               static_cast<std::int64_t>(players.size() + inactive.size()) >= maxPlayers;
    }
    // The inactive slot kept for this player, 0 when there is none.
    std::int64_t InactiveActorOf(const std::string& playerId) const;
    // The properties a lobby filter may look at.
    ValueMap LobbyProperties() const;
    // Lowest active actor number, 0 when none is active.
    std::int64_t LowestActor() const { return players.empty() ? 0 : players.begin()->first; }
};

}  // namespace rooms
