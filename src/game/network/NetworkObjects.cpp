/*
 * Static calls that look up the current engine's session each time and pass the request on.
 * Session prefers one bound through Use and otherwise takes the NetworkManager's. Without a
 * session nothing is sent or logged by these wrappers: the bool calls return false, Find returns
 * nullptr and LocalActor returns 0. Destroy is the exception, as it asks the view for its session
 * instead.
 */
#include "game/network/NetworkObjects.h"

#include "engine/core/Engine.h"
#include "game/match/NetworkManager.h"
#include "game/network/NetworkView.h"

namespace zephurra {
namespace {

// The session bound to the statics of one engine.
struct BoundSession {
    // Not owned: whoever binds a session must bind another or nullptr before destroying it.
    NetworkSession* session = nullptr;
};

}  // namespace

NetworkSession* NetworkObjects::Session() {
    engine::Engine* engine = engine::Engine::Current();
    if (engine == nullptr)
        return nullptr;
    // FindExtension only looks, while Use creates the entry. After Use(nullptr) the entry remains
    // with an empty pointer, so both are tested before falling back to the manager.
    if (BoundSession* bound = engine->FindExtension<BoundSession>();
        bound != nullptr && bound->session != nullptr)
        return bound->session;
    NetworkManager* manager = NetworkManager::instance();
    return manager != nullptr ? &manager->session() : nullptr;
}

void NetworkObjects::Use(NetworkSession* session) {
    // Without a current engine there is nowhere to keep the binding, so the call does nothing.
    if (engine::Engine* engine = engine::Engine::Current())
        engine->Extension<BoundSession>().session = session;
}

bool NetworkObjects::Instantiate(const std::string& templateName, engine::Vector3 position,
                                 engine::Quaternion rotation, const rooms::Value& data) {
    NetworkSession* s = Session();
    return s != nullptr && s->Instantiate(templateName, position, rotation, data);
}

bool NetworkObjects::InstantiateRoomObject(const std::string& templateName,
                                           engine::Vector3 position, engine::Quaternion rotation,
                                           const rooms::Value& data) {
    NetworkSession* s = Session();
    return s != nullptr && s->InstantiateRoomObject(templateName, position, rotation, data);
}

bool NetworkObjects::Destroy(NetworkView* view) {
    // The object's own session, which is the one that knows it.
    return view != nullptr && view->session() != nullptr && view->session()->Destroy(view);
}

bool NetworkObjects::SpawnStageBreakables(const std::vector<StageBreakable>& breakables) {
    NetworkSession* s = Session();
    return s != nullptr && s->SpawnStageBreakables(breakables);
}

NetworkView* NetworkObjects::Find(std::int64_t viewID) {
    NetworkSession* s = Session();
    return s != nullptr ? s->Find(viewID) : nullptr;
}

bool NetworkObjects::IsConnected() {
    NetworkSession* s = Session();
    return s != nullptr && s->IsConnected();
}

bool NetworkObjects::InRoom() {
    NetworkSession* s = Session();
    return s != nullptr && s->InRoom();
}

bool NetworkObjects::IsMasterClient() {
    NetworkSession* s = Session();
    return s != nullptr && s->IsMasterClient();
}

// The 0 also stands for "no session", so check InRoom before relying on the number.
std::int64_t NetworkObjects::LocalActor() {
    NetworkSession* s = Session();
    return s != nullptr ? s->LocalActor() : 0;
}

}  // namespace zephurra
