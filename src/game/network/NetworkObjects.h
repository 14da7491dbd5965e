#pragma once
// NetworkObjects: the game's way to its networked objects, a static facade over the session of
// the current engine: the one bound with Use, else NetworkManager's (which listens to the room
// client it owns). The layer lives in the game, above the room client, because the engine knows
// nothing of the room service.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "game/network/NetworkSession.h"
#include "services/rooms/protocol/Value.h"

namespace zephurra {

class NetworkView;

class NetworkObjects {
  public:
    // The session of the current engine; nullptr when there is neither a bound session nor a
    // NetworkManager.
    static NetworkSession* Session();
    // Binds the statics of the current engine to a session (nullptr: NetworkManager's again);
    // for tools and tests that run a room client without the manager.
    static void Use(NetworkSession* session);

    // Player-owned.
    static bool Instantiate(const std::string& templateName, engine::Vector3 position,
                            engine::Quaternion rotation, const rooms::Value& data = {});
    // Room-owned, master only.
    static bool InstantiateRoomObject(const std::string& templateName, engine::Vector3 position,
                                      engine::Quaternion rotation, const rooms::Value& data = {});
    static bool Destroy(NetworkView* view);
    static bool SpawnStageBreakables(const std::vector<StageBreakable>& breakables);
    static NetworkView* Find(std::int64_t viewID);

    static bool IsConnected();
    static bool InRoom();
    static bool IsMasterClient();
    static std::int64_t LocalActor();
};

}  // namespace zephurra
