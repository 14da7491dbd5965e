/*
 * Creates engine objects from templates and passes destroy requests to the current EngineState.
 * Every Instantiate overload ends in Build, with a callback that places the new root where one is
 * needed; the shared_ptr overloads reject null first and then forward. Nothing is freed here:
 * Destroy either records a due time or marks the object. The life token made in the constructor is
 * how a Ref learns that its object is gone.
 */
#include "engine/core/Object.h"

#include "engine/core/EngineState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"

#include <cmath>

namespace engine {
namespace {
int nextInstanceId = 1;

GameObject* Build(const Template& original, const std::function<void(GameObject*)>& place) {
    EngineState* state = EngineState::Current();
    if (state == nullptr) {
        Log::Errorf("Instantiate of '{}' needs an engine", original.name());
        return nullptr;
    }
    GameObject* root = nullptr;
    state->BeginBuild();
    EngineState::Guarded(nullptr, "template builder", [&] { root = original.Build(); });
    // Placement comes before EndBuild, so Awake and OnEnable already see the final parent and
    // position.
    if (root != nullptr && place)
        place(root);
    // Reached with a null root too, so a builder that returns nothing still closes the BeginBuild
    // above.
    state->EndBuild();
    if (root == nullptr)
        Log::Errorf("Instantiate: the template '{}' built nothing", original.name());
    return root;
}

bool CheckTemplate(const std::shared_ptr<const Template>& original) {
    if (original == nullptr) {
        Log::Error("Instantiate: the template is missing");
        return false;
    }
    return true;
}
}  // namespace

Object::Object() : life_(std::make_shared<detail::ObjectLife>()), instanceId_(nextInstanceId++) {}

Object::~Object() {
    // Refs share ownership of this token, so it outlives the object and can be read after the
    // memory is freed.
    life_->alive = false;
}

void Object::Destroy(Object* object, float delay) {
    if (object == nullptr || !object->IsAlive())
        return;
    EngineState* state = EngineState::Current();
    if (state == nullptr)
        return;
    // Tested before the delay, so a delayed request for a Transform is refused at once and never
    // stored.
    if (auto* transform = dynamic_cast<Transform*>(object)) {
        Log::Errorf("Can't destroy the Transform of '{}'; destroy its GameObject instead",
                    transform->name());
        return;
    }
    if (delay > 0.0f) {
        // Holds a Ref because the object may be destroyed by other means before the delay ends.
        // The due time is in scaled nanoseconds: a delay of 0.5 adds 500000000.
        state->delayedDestroys.push_back(
            {Ref<Object>(object),
             state->scaledTimeNs + static_cast<std::int64_t>(std::llround(delay * 1e9))});
        return;
    }
    state->MarkForDestroy(object);
}

void Object::DontDestroyOnLoad(Object* object) {
    EngineState* state = EngineState::Current();
    if (object == nullptr || state == nullptr || !object->IsAlive())
        return;
    GameObject* gameObject = dynamic_cast<GameObject*>(object);
    if (gameObject == nullptr) {
        if (auto* component = dynamic_cast<Component*>(object))
            gameObject = component->gameObject();
    }
    if (gameObject == nullptr)
        return;
    state->SetSceneOfTree(gameObject->transform()->root()->gameObject(), state->survivorScene);
}

GameObject* Object::Instantiate(const Template& original) {
    return Build(original, {});
}

GameObject* Object::Instantiate(const Template& original, Transform* parent,
                                bool instantiateInWorldSpace) {
    return Build(original, [&](GameObject* root) {
        if (parent != nullptr)
            root->transform()->SetParent(parent, instantiateInWorldSpace);
    });
}

GameObject* Object::Instantiate(const Template& original, Vector3 position, Quaternion rotation,
                                Transform* parent) {
    return Build(original, [&](GameObject* root) {
        if (parent != nullptr)
            root->transform()->SetParent(parent, false);
        // Must follow SetParent: the pose is in world space, and attaching with false afterwards
        // would reinterpret it as local to the parent.
        root->transform()->SetPositionAndRotation(position, rotation);
    });
}

GameObject* Object::Instantiate(const std::shared_ptr<const Template>& original) {
    return CheckTemplate(original) ? Instantiate(*original) : nullptr;
}

GameObject* Object::Instantiate(const std::shared_ptr<const Template>& original, Transform* parent,
                                bool instantiateInWorldSpace) {
    return CheckTemplate(original) ? Instantiate(*original, parent, instantiateInWorldSpace)
                                   : nullptr;
}

GameObject* Object::Instantiate(const std::shared_ptr<const Template>& original, Vector3 position,
                                Quaternion rotation, Transform* parent) {
    return CheckTemplate(original) ? Instantiate(*original, position, rotation, parent) : nullptr;
}

}  // namespace engine
