/*
 * Answers who drives an object and passes its remote calls to registered receivers. Everything
 * hangs on session_: Bind sets it, Unbind and OnDestroy clear it, and without it the ownership
 * queries give 0 or false and requests are refused. The stored owner_ may be 0, so the effective
 * owner is worked out on each query from the session's current master.
 */
#include "game/network/NetworkView.h"

#include <exception>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/network/NetworkSession.h"
#include "game/network/NetworkTransform.h"

namespace zephurra {

std::int64_t NetworkView::ownerActorNr() const {
    if (!bound())
        return 0;
    return owner_ != 0 ? owner_ : session_->MasterClient();
}

bool NetworkView::isMine() const {
    if (!bound())
        return false;
    // A room object nobody holds is the master's; a master handing on the role has let go.
    return owner_ != 0 ? owner_ == session_->LocalActor() : session_->IsMasterClient();
}

bool NetworkView::RPC(const std::string& method, const rooms::Value& args) {
    if (!bound()) {
        engine::Log::Warning("RPC " + method + ": the object is not networked");
        return false;
    }
    return session_->client().RemoteCall(viewID_, method, args);
}

void NetworkView::RegisterRpc(const std::string& method, RpcReceiver receiver,
                              engine::Component* owner) {
    // The owned flag records that an owner was given, since a null reference alone cannot tell "no
    // owner" from "owner gone".
    receivers_[method].push_back(Receiver{std::move(receiver), owner, owner != nullptr});
}

void NetworkView::UnregisterRpc(const std::string& method) {
    receivers_.erase(method);
}

bool NetworkView::TransferOwnership(std::int64_t actor) {
    return bound() && session_->client().TransferOwnership(viewID_, actor);
}

bool NetworkView::RequestOwnership() {
    return bound() && TransferOwnership(session_->LocalActor());
}

void NetworkView::OnDestroy() {
    // Reached with a session only when the object goes by itself; the session unbinds first when
    // it does the destroying.
    if (session_ != nullptr)
        session_->Forget(this);
    session_ = nullptr;
}

void NetworkView::Bind(NetworkSession* session, std::int64_t viewID, std::int64_t owner,
                       std::int64_t creator, std::string templateName, std::int64_t group,
                       rooms::Value data) {
    session_ = session;
    viewID_ = viewID;
    owner_ = owner;
    creator_ = creator;
    templateName_ = std::move(templateName);
    group_ = group;
    data_ = std::move(data);
    // Looked up once per Bind, so a NetworkTransform added afterwards is not picked up.
    synchroniser_ = GetComponent<NetworkTransform>();
}

void NetworkView::Unbind() {
    // Only the session is cleared; the id, owner and creation data stay readable.
    session_ = nullptr;
}

void NetworkView::SetOwner(std::int64_t owner) {
    // Read before owner_ changes, as the answer is derived from it. With master 1, going from
    // owner 0 to owner 1 gives 1 both times and raises no event.
    const std::int64_t before = ownerActorNr();
    owner_ = owner;
    if (ownerActorNr() == before)
        return;  // the master taking over a room object it already drove
    // The synchroniser drops its old target before listeners hear of the change.
    if (NetworkTransform* sync = synchroniser())
        sync->OnOwnerChanged();
    onOwnerChanged(ownerActorNr(), before);
}

void NetworkView::Receive(std::int64_t sender, const std::string& method,
                          const rooms::Value& args) {
    auto it = receivers_.find(method);
    if (it == receivers_.end()) {
        engine::Log::Warning("RPC " + method + " has no receiver on " + name());
        return;
    }
    // A receiver may register more, or destroy the object: run the list as it was.
    const std::vector<Receiver> receivers = it->second;
    // Valid while the receivers run. Each catch lets the loop go on to the next receiver and then
    // to the reset below.
    rpcSender_ = sender;
    for (const Receiver& receiver : receivers) {
        if (receiver.owned && !receiver.owner)
            continue;
        try {
            receiver.call(args);
        } catch (const std::exception& e) {
            engine::Log::Error("RPC " + method + " failed: " + e.what());
        }
    }
    rpcSender_ = 0;
}

}  // namespace zephurra
