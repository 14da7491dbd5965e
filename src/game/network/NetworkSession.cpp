/*
 * Carries requests one way and reports the other. Instantiate and Destroy only ask the room client
 * and change nothing locally; views_ gains or loses an entry when the matching report reaches
 * OnCreated or OnDestroyed. Later reports look their view up there by id and pass ownership, calls
 * and poses on to it. A view is unbound before its object is destroyed, so its OnDestroy no longer
 * calls back into Forget.
 */
#include "game/network/NetworkSession.h"

#include <exception>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "game/network/INetworkInstantiated.h"
#include "game/network/NetworkTransform.h"
#include "game/network/NetworkView.h"

namespace zephurra {
namespace {

// Components are copied one to one, with no change of axes or units.
rooms::Vec3 ToRoom(engine::Vector3 v) {
    return {v.x, v.y, v.z};
}
rooms::Quat ToRoom(engine::Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}
engine::Vector3 ToEngine(rooms::Vec3 v) {
    return {v.x, v.y, v.z};
}
engine::Quaternion ToEngine(rooms::Quat q) {
    return {q.x, q.y, q.z, q.w};
}

}  // namespace

NetworkSession::NetworkSession(rooms::Client& client) : client_(client) {
    reports_.Add(client_.onJoinedRoom, [this](const rooms::RoomState& room) {
        // What a previous room left behind is stale; the new room's objects follow.
        DestroyAll();
        // Kept here because the master-switch report names just the new master, while
        // OnMasterSwitched also has to tell listeners the previous one.
        master_ = room.master;
    });
    reports_.Add(client_.onLeftRoom, [this] { DestroyAll(); });
    reports_.Add(client_.onDisconnected, [this](rooms::DisconnectCause, rooms::ErrorCode,
                                                const std::string&) { DestroyAll(); });
    reports_.Add(client_.onInstantiate,
                 [this](const rooms::msg::ObjectCreated& m) { OnCreated(m); });
    reports_.Add(client_.onDestroy,
                 [this](const rooms::msg::ObjectDestroyed& m) { OnDestroyed(m); });
    reports_.Add(client_.onOwnershipChanged,
                 [this](const rooms::msg::OwnershipChanged& m) { OnOwnershipChanged(m); });
    reports_.Add(client_.onMasterSwitched,
                 [this](std::int64_t master) { OnMasterSwitched(master); });
    reports_.Add(client_.onRemoteCall,
                 [this](const rooms::msg::RemoteCallEvent& m) { OnRemoteCall(m); });
    reports_.Add(client_.onTransform,
                 [this](const rooms::msg::TransformEvent& m) { OnTransform(m); });
}

NetworkSession::~NetworkSession() {
    // The handlers capture this, so they are disconnected before anything else is taken apart.
    reports_.RemoveAll();
    // The objects may outlive the session (the engine destroys them later); they stop asking.
    for (auto& [id, ref] : views_) {
        // The reference reads null when the engine object went first. A view left bound would call
        // Forget on a session that no longer exists.
        if (NetworkView* view = ref.get())
            view->Unbind();
    }
}

bool NetworkSession::Instantiate(const std::string& templateName, engine::Vector3 position,
                                 engine::Quaternion rotation, const rooms::Value& data) {
    // The last argument is the difference from InstantiateRoomObject: false makes this player the
    // owner, true the room.
    return client_.Instantiate(templateName, ToRoom(position), ToRoom(rotation), 0, data, false);
}

bool NetworkSession::InstantiateRoomObject(const std::string& templateName,
                                           engine::Vector3 position, engine::Quaternion rotation,
                                           const rooms::Value& data) {
    if (!client_.IsMasterClient()) {
        engine::Log::Warning("InstantiateRoomObject " + templateName + ": not the master client");
        return false;
    }
    return client_.Instantiate(templateName, ToRoom(position), ToRoom(rotation), 0, data, true);
}

bool NetworkSession::Destroy(NetworkView* view) {
    // The session check turns away unbound views and views of another session in the same engine,
    // whose id could name a different object here. The engine object stays until OnDestroyed runs.
    return view != nullptr && view->session() == this && client_.Destroy(view->viewID());
}

bool NetworkSession::SpawnStageBreakables(const std::vector<StageBreakable>& breakables) {
    // The key's presence decides, whatever value it holds.
    if (!client_.IsMasterClient() || client_.Room().properties.count(kBreakablesKey) != 0)
        return false;
    // The mark goes first: a master that leaves half-way hands on a room that has them.
    if (!client_.SetRoomProperties({{kBreakablesKey, rooms::Value(true)}}))
        return false;
    bool all = true;
    for (std::size_t i = 0; i < breakables.size(); ++i) {
        const StageBreakable& b = breakables[i];
        // The call stands left of && so that an earlier failure cannot short-circuit it: if piece
        // 1 of 3 fails, piece 2 is still requested and the result is false.
        all = InstantiateRoomObject(b.templateName, b.position, b.rotation,
                                    rooms::Value(static_cast<std::int64_t>(i))) &&
              all;
    }
    return all;
}

NetworkView* NetworkSession::Find(std::int64_t viewID) const {
    auto it = views_.find(viewID);
    // Null covers both an unknown id and an entry whose view is already gone.
    return it == views_.end() ? nullptr : it->second.get();
}

std::vector<NetworkView*> NetworkSession::Views() const {
    std::vector<NetworkView*> live;
    for (const auto& [id, ref] : views_) {
        // An object with a destroy request still exists for a while, so it is filtered out here.
        // Callers get a separate list and may change views_ while walking it.
        if (NetworkView* view = ref.get();
            view != nullptr && !view->gameObject()->IsDestroyRequested())
            live.push_back(view);
    }
    return live;
}

void NetworkSession::OnCreated(const rooms::msg::ObjectCreated& m) {
    // A repeated report must not build a second copy. An entry whose view is gone does not count,
    // so the object is built again and the entry replaced below.
    if (Find(m.viewId) != nullptr)
        return;
    const auto original = engine::Resources::Load<engine::Template>(m.templateName);
    if (!original) {
        engine::Log::Error("networked object " + std::to_string(m.viewId) + ": no template \"" +
                           m.templateName + "\"");
        return;
    }
    engine::GameObject* root =
        engine::Object::Instantiate(original, ToEngine(m.position), ToEngine(m.rotation));
    if (root == nullptr)
        return;
    // The template need not carry a NetworkView; one is added when it is missing.
    NetworkView* view = root->GetComponent<NetworkView>();
    if (view == nullptr)
        view = root->AddComponent<NetworkView>();
    view->Bind(this, m.viewId, m.owner, m.creator, m.templateName, m.group, m.data);
    // The synchroniser looks for its view in Awake, which finds nothing if the view was only just
    // added, so the link is set again here.
    if (NetworkTransform* sync = view->synchroniser())
        sync->view_ = view;
    // Registered before the listeners run, so a listener can already Find the object.
    views_[m.viewId] = view;

    const bool mine = view->isMine();
    for (INetworkInstantiated* listener : root->GetComponents<INetworkInstantiated>()) {
        // One listener's exception is logged and the remaining listeners still run.
        try {
            listener->OnNetworkInstantiate(view->instantiationData(), mine);
        } catch (const std::exception& e) {
            engine::Log::Error("OnNetworkInstantiate of " + m.templateName +
                               " failed: " + e.what());
        }
    }
}

void NetworkSession::OnDestroyed(const rooms::msg::ObjectDestroyed& m) {
    // Searches the map directly instead of using Find, because the entry has to go even when its
    // view is already gone.
    auto it = views_.find(m.viewId);
    if (it == views_.end())
        return;
    NetworkView* view = it->second.get();
    views_.erase(it);
    if (view != nullptr) {
        view->Unbind();
        engine::Object::Destroy(view->gameObject());
    }
}

void NetworkSession::OnOwnershipChanged(const rooms::msg::OwnershipChanged& m) {
    if (NetworkView* view = Find(m.viewId))
        view->SetOwner(m.owner);
}

void NetworkSession::OnMasterSwitched(std::int64_t master) {
    // SetOwner cannot serve here: owner_ stays 0 and only its meaning changes. When the master
    // goes from 1 to 2, an object with owner_ 0 raises onOwnerChanged(2, 1), while one with owner_
    // 5 is skipped.
    const std::int64_t previous = master_;
    master_ = master;
    // Room objects that no player holds follow the master.
    for (NetworkView* view : Views()) {
        if (view->owner_ != 0)
            continue;
        if (NetworkTransform* sync = view->synchroniser())
            sync->OnOwnerChanged();
        view->onOwnerChanged(master, previous);
    }
}

void NetworkSession::OnRemoteCall(const rooms::msg::RemoteCallEvent& m) {
    // Id 0 addresses no object, so there is no view to deliver to.
    if (m.viewId == 0)
        return;
    if (NetworkView* view = Find(m.viewId))
        view->Receive(m.sender, m.method, m.args);
}

void NetworkSession::OnTransform(const rooms::msg::TransformEvent& m) {
    // Only the current owner's poses count: after a transfer from actor 2 to actor 3, a late pose
    // from 2 is dropped.
    NetworkView* view = Find(m.viewId);
    // A pose still in flight from a previous owner must not pull this client's own object.
    if (view == nullptr || view->isMine() || m.sender != view->ownerActorNr())
        return;
    if (NetworkTransform* sync = view->synchroniser())
        sync->Receive(ToEngine(m.position), ToEngine(m.rotation));
}

void NetworkSession::DestroyAll() {
    // The entries move to a local map first, so nothing that runs during the destruction can
    // disturb the loop. A moved-from map has unspecified contents, hence the clear.
    auto views = std::move(views_);
    views_.clear();
    for (auto& [id, ref] : views) {
        if (NetworkView* view = ref.get()) {
            view->Unbind();
            engine::Object::Destroy(view->gameObject());
        }
    }
}

void NetworkSession::Forget(NetworkView* view) {
    // The entry may by now belong to a newer view with the same id, which has to stay. A reference
    // that already reads null is removed as well.
    auto it = views_.find(view->viewID());
    if (it != views_.end() && (!it->second || it->second.get() == view))
        views_.erase(it);
}

}  // namespace zephurra
