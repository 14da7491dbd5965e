/*
 * Picks out of a room's stored state what a lobby filter may see, skipping listed keys that have
 * no property, and finds a returning player's kept actor number.
 */
#include "services/rooms/rules/Room.h"

namespace rooms {

ValueMap Room::LobbyProperties() const {
    ValueMap visibleProps;
    for (const auto& key : lobbyKeys) {
        auto it = properties.find(key);
        if (it != properties.end()) {
            visibleProps.emplace(key, it->second);
        }
    }
    return visibleProps;
}

std::int64_t Room::InactiveActorOf(const std::string& playerId) const {
    for (const auto& [actor, member] : inactive) {
        if (member.playerId == playerId) {
            return actor;
        }
    }
    return 0;
}

}  // namespace rooms
