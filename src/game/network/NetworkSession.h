#pragma once
// NetworkSession: one room client's networked objects in the current engine. It listens to the
// client's reports and keeps every room object of the room as an engine object built from its
// template by name: created when the server reports it (to the creator too, and to late joiners
// from the server's cache, in creation order), destroyed when the server reports its end (also
// when its player left), re-owned on transfers and master switches. Leaving the room or losing
// the connection destroys every networked object of this client.
//
// The game's session belongs to NetworkManager and is reached through NetworkObjects; a test
// may run several sessions (one per client) in one engine, each building its own copies.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"
#include "services/rooms/client/Client.h"
#include "services/rooms/client/Signal.h"

namespace zephurra {

class NetworkView;

// One breakable piece of a stage, as the stage data lists it.
struct StageBreakable {
    std::string templateName = "Crate";
    engine::Vector3 position;
    engine::Quaternion rotation;
};

class NetworkSession {
  public:
    // Room property set once the stage's breakables exist in the room.
    static constexpr const char* kBreakablesKey = "bx";

    explicit NetworkSession(rooms::Client& client);
    ~NetworkSession();
    NetworkSession(const NetworkSession&) = delete;
    NetworkSession& operator=(const NetworkSession&) = delete;

    rooms::Client& client() const { return client_; }

    // Asks the server for an object owned by this player; it appears on every client (this one
    // included) once the server reports it. False when not in a room.
    bool Instantiate(const std::string& templateName, engine::Vector3 position,
                     engine::Quaternion rotation, const rooms::Value& data = {});
    // An object owned by the room (driven by whoever is master); the master only.
    bool InstantiateRoomObject(const std::string& templateName, engine::Vector3 position,
                               engine::Quaternion rotation, const rooms::Value& data = {});
    // Asks the server to destroy the object on every client; its owner (or the master for a
    // room object) only, as the server enforces.
    bool Destroy(NetworkView* view);
    // The master creates the stage's breakables once per room, as room objects carrying their
    // index; false when this client is not the master or they were made already (a new master
    // or a reloaded stage must not make them twice; late joiners get the survivors from the
    // server's cache).
    bool SpawnStageBreakables(const std::vector<StageBreakable>& breakables);

    NetworkView* Find(std::int64_t viewID) const;
    // Every live networked object of this client, in creation order.
    std::vector<NetworkView*> Views() const;

    bool IsConnected() const { return client_.IsConnected(); }
    bool InRoom() const { return client_.InRoom(); }
    bool IsMasterClient() const { return client_.IsMasterClient(); }
    std::int64_t LocalActor() const { return client_.LocalActor(); }
    std::int64_t MasterClient() const { return client_.MasterClient(); }

  private:
    friend class NetworkView;

    void OnCreated(const rooms::msg::ObjectCreated& m);
    void OnDestroyed(const rooms::msg::ObjectDestroyed& m);
    void OnOwnershipChanged(const rooms::msg::OwnershipChanged& m);
    void OnMasterSwitched(std::int64_t master);
    void OnRemoteCall(const rooms::msg::RemoteCallEvent& m);
    void OnTransform(const rooms::msg::TransformEvent& m);
    // Destroys every networked object of this client.
    void DestroyAll();
    // A view that goes by itself (a scene unload, a local Destroy).
    void Forget(NetworkView* view);

    rooms::Client& client_;
    std::int64_t master_ = 0;
    // By view id, so creation order is id order (the server hands out growing ids).
    std::map<std::int64_t, engine::Ref<NetworkView>> views_;
    rooms::SignalScope reports_;
};

}  // namespace zephurra
