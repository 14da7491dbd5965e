#pragma once
// NetworkView: binds an engine object to its room object. The NetworkSession fills it when the
// room reports the object (on every client, the creator's included) and empties it when the
// object goes. It names the object across clients (viewID), says who drives it (owner, isMine),
// carries the creation data, and routes the remote calls addressed to the object to the
// receivers registered here, in the one order the server gives.
//
// Room objects (creator 0) are driven by the master while no player has taken them over, so
// their owner is whoever is master now.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "services/rooms/protocol/Value.h"

namespace zephurra {

class NetworkSession;
class NetworkTransform;

class NetworkView : public engine::Component {
  public:
    using RpcReceiver = std::function<void(const rooms::Value& args)>;

    // 0 until the room has reported the object.
    std::int64_t viewID() const { return viewID_; }
    // The actor that drives the object: its player, or the master for a room object that no
    // player has taken over. 0 while unbound.
    std::int64_t ownerActorNr() const;
    // 0 for a room object.
    std::int64_t creatorActorNr() const { return creator_; }
    // This client drives the object (for room objects: this client is the master).
    bool isMine() const;
    bool isRoomObject() const { return bound() && creator_ == 0; }
    bool bound() const { return session_ != nullptr && viewID_ != 0; }
    const std::string& templateName() const { return templateName_; }
    const rooms::Value& instantiationData() const { return data_; }
    std::int64_t group() const { return group_; }
    NetworkSession* session() const { return session_; }

    // To every client through the server, this one included; false when not in a room.
    bool RPC(const std::string& method, const rooms::Value& args = {});
    // Receivers of one method run in the order they were registered. With an owner, the
    // receiver is skipped once that component is gone.
    void RegisterRpc(const std::string& method, RpcReceiver receiver,
                     engine::Component* owner = nullptr);
    void UnregisterRpc(const std::string& method);
    // The actor whose call is being received; 0 outside a receiver.
    std::int64_t rpcSender() const { return rpcSender_; }

    // Hands the object to another actor (the owner, or the master for room objects, may).
    bool TransferOwnership(std::int64_t actor);
    // Takes the object for this client.
    bool RequestOwnership();

    // (owner, previous owner) as ownerActorNr() reads them, after every change: a transfer,
    // or a master switch for a room object that no player holds.
    engine::Event<std::int64_t, std::int64_t> onOwnerChanged;

    void OnDestroy() override;

  private:
    friend class NetworkSession;

    struct Receiver {
        RpcReceiver call;
        engine::Ref<engine::Component> owner;
        bool owned = false;
    };

    // Run by the session.
    void Bind(NetworkSession* session, std::int64_t viewID, std::int64_t owner,
              std::int64_t creator, std::string templateName, std::int64_t group,
              rooms::Value data);
    void Unbind();
    void SetOwner(std::int64_t owner);
    void Receive(std::int64_t sender, const std::string& method, const rooms::Value& args);
    NetworkTransform* synchroniser() const { return synchroniser_.get(); }

    NetworkSession* session_ = nullptr;
    std::int64_t viewID_ = 0;
    std::int64_t owner_ = 0;  // as the server keeps it: 0 for a room object no player holds
    std::int64_t creator_ = 0;
    std::string templateName_;
    std::int64_t group_ = 0;
    rooms::Value data_;
    std::int64_t rpcSender_ = 0;
    std::map<std::string, std::vector<Receiver>> receivers_;
    engine::Ref<NetworkTransform> synchroniser_;
};

}  // namespace zephurra
