/*
 * Creates GameObjects, attaches components, switches objects on and off, and searches the
 * hierarchy. The engine state owns the objects, so the pointers handed out here are plain ones
 * that go stale after a destroy. Creation and activation are passed on to EngineState, which
 * decides when callbacks such as Awake run. Searches walk either the state's object list, in
 * creation order, or the transform tree.
 */
#include "engine/core/GameObject.h"

#include "engine/core/EngineState.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace engine {

// The transform is wired up by hand instead of through Attach, because the object isn't registered
// yet; AddObject registers it later. Setting awoken_ lets it receive messages although it gets no
// Awake.
GameObject::GameObject(Passkey, std::string objectName) : name(std::move(objectName)) {
    auto made = std::make_unique<Transform>();
    made->gameObject_ = this;
    made->isTransform_ = true;
    made->awoken_ = true;
    transform_ = made.get();
    components_.push_back(std::move(made));
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name) {
    EngineState* state = EngineState::Current();
    if (state == nullptr) {
        Log::Errorf("GameObject '{}' can't be made without an engine", name);
        return nullptr;
    }
    auto object = std::make_unique<GameObject>(Passkey{}, std::move(name));
    GameObject* raw = object.get();
    state->AddObject(std::move(object));
    return raw;
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    GameObject* object = Create(std::move(name));
    // The object is first registered as a root of the active scene and only then moved under
    // parent.
    if (object != nullptr && parent != nullptr)
        object->transform_->SetParent(parent, false);
    return object;
}

bool GameObject::SetLayer(int value) {
    // A value out of range leaves the old layer in place.
    if (value < 0 || value >= LayerMask::layerCount) {
        Log::Errorf("layer {} of '{}' is outside 0-31", value, name);
        return false;
    }
    layer_ = value;
    return true;
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value)
        return;
    activeSelf_ = value;
    // Only this object's own flag was changed. Under an inactive parent the effective state stays
    // false, so no callbacks run until the parent is activated.
    if (EngineState* state = EngineState::Current())
        state->RefreshHierarchy(this);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    // Must be set before UpdateActivation, which reads the object's state through it.
    raw->gameObject_ = this;
    components_.push_back(std::move(component));
    EngineState* state = EngineState::Current();
    if (state == nullptr)
        return;
    state->AddComponent(raw);
    // On an active object this runs Awake, and OnEnable if enabled, before Attach returns. The
    // component is already in components_ by then, so its Awake can find it there. During a build
    // both wait for EndBuild.
    state->UpdateActivation(raw);
}

void GameObject::SendToComponents(const std::function<void(Component&)>& fn) {
    std::vector<Component*> list;
    for (const auto& component : components_)
        list.push_back(component.get());
    for (Component* component : list) {
        // Tested at call time, as an earlier fn may have destroyed a later component. Disabled
        // components still get the message.
        if (component->IsAlive() && component->awoken_ && !component->IsDestroyRequested())
            EngineState::Guarded(component, "message", [&] { fn(*component); });
    }
}

void GameObject::VisitInChildren(bool includeInactive,
                                 const std::function<bool(Component*)>& visitor) const {
    // Depth-first with an explicit stack of transforms, visiting children in order.
    std::vector<const Transform*> stack{transform_};
    while (!stack.empty()) {
        const Transform* current = stack.back();
        stack.pop_back();
        const GameObject* object = current->gameObject();
        // Skips the whole subtree, since nothing below an inactive object is active. The visitor
        // must not add or remove components here, because the list is walked directly.
        if (!includeInactive && !object->activeInHierarchy_)
            continue;
        for (const auto& component : object->components_) {
            if (!visitor(component.get()))
                return;
        }
        // Pushed last to first, so the first child is popped next. For A with children B and C,
        // and D under B, the visit order is A, B, D, C.
        for (int i = current->childCount() - 1; i >= 0; --i)
            stack.push_back(current->GetChild(i));
    }
}

void GameObject::VisitInParents(bool includeInactive,
                                const std::function<bool(Component*)>& visitor) const {
    for (const Transform* current = transform_; current != nullptr; current = current->parent()) {
        const GameObject* object = current->gameObject();
        // Moves on to the parent instead of stopping, because an ancestor of an inactive object
        // may be active.
        if (!includeInactive && !object->activeInHierarchy_)
            continue;
        for (const auto& component : object->components_) {
            if (!visitor(component.get()))
                return;
        }
    }
}

GameObject* GameObject::Find(std::string_view name) {
    EngineState* state = EngineState::Current();
    if (state == nullptr)
        return nullptr;
    // A plain name matches an active object at any depth, and the oldest match wins.
    if (name.find('/') == std::string_view::npos) {
        for (const auto& object : state->objects) {
            if (object != nullptr && object->activeInHierarchy_ && object->name == name)
                return object.get();
        }
        return nullptr;
    }
    std::string_view path = name;
    if (path.front() == '/')
        path.remove_prefix(1);
    // "/Level/Door/Handle" gives the root name "Level" and the rest "Door/Handle"; "/Level" leaves
    // the rest empty and means the root itself.
    const std::size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // Several roots may share a name, so the search goes on to the next when one lacks the path or
    // its match is inactive.
    for (const auto& object : state->objects) {
        if (object == nullptr || object->transform_->parent() != nullptr ||
            object->name != rootName)
            continue;
        Transform* found = rest.empty() ? object->transform_ : object->transform_->Find(rest);
        if (found != nullptr && found->gameObject()->activeInHierarchy_)
            return found->gameObject();
    }
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    EngineState* state = EngineState::Current();
    if (state == nullptr)
        return nullptr;
    for (const auto& object : state->objects) {
        // Slots are null between a destroy and the next compaction, and callbacks can search in
        // that time.
        if (object != nullptr && object->activeInHierarchy_ && object->tag == tag)
            return object.get();
    }
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> found;
    EngineState* state = EngineState::Current();
    if (state == nullptr)
        return found;
    for (const auto& object : state->objects) {
        if (object != nullptr && object->activeInHierarchy_ && object->tag == tag)
            found.push_back(object.get());
    }
    return found;
}

}  // namespace engine
