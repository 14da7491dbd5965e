#pragma once
// GameObject: a named node of the scene with a tag, a layer (0-31), an active flag, one
// Transform and any number of components. Objects are made with GameObject::Create (or
// Object::Instantiate) and owned by the engine; Destroy marks them for the end of the frame.
//
// Deactivating an object (SetActive(false)) disables the hooks of every component in its tree
// and ends their routines; their delayed calls keep running.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"

namespace engine {

class Transform;

class GameObject final : public Object {
  public:
    // Only Create and the engine can make objects.
    class Passkey {
        Passkey() = default;
        friend class GameObject;
        friend struct EngineState;
    };
    GameObject(Passkey, std::string name);
    ~GameObject() override;

    // An active object with a Transform at the origin, in the active scene. With no engine
    // there is nowhere to put it: logged, nullptr.
    static GameObject* Create(std::string name = "GameObject");
    // The same, made a child of parent with the identity local transform.
    static GameObject* Create(std::string name, Transform* parent);

    std::string name;
    std::string tag = "Untagged";

    int layer() const { return layer_; }
    // Layers outside 0-31 are refused (logged, false).
    bool SetLayer(int layer);
    bool CompareTag(std::string_view value) const { return tag == value; }

    Transform* transform() const { return transform_; }
    bool activeSelf() const { return activeSelf_; }
    // Active itself and every parent active.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);
    Scene scene() const { return scene_; }

    // Constructs T with args, attaches it and, when the object is active (and not inside a
    // template or scene build), runs its Awake and OnEnable before returning. Every object has
    // exactly one Transform, made with it.
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
        static_assert(!std::is_base_of_v<Transform, T>, "an object has exactly one Transform");
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        Attach(std::move(component));
        return raw;
    }

    // Components of this object in the order they were added (the Transform first),
    // including ones already marked for destruction until the end of the frame.
    template <typename T>
    T* GetComponent() const {
        for (const auto& component : components_) {
            if (T* typed = dynamic_cast<T*>(component.get()))
                return typed;
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        for (const auto& component : components_) {
            if (T* typed = dynamic_cast<T*>(component.get()))
                found.push_back(typed);
        }
        return found;
    }
    // This object first, then its children depth-first in order; inactive objects are skipped
    // (with their trees) unless includeInactive.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        VisitInChildren(includeInactive, [&found](Component* component) {
            found = dynamic_cast<T*>(component);
            return found == nullptr;
        });
        return found;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        VisitInChildren(includeInactive, [&found](Component* component) {
            if (T* typed = dynamic_cast<T*>(component))
                found.push_back(typed);
            return true;
        });
        return found;
    }
    // This object first, then its parents upwards; inactive objects are skipped unless
    // includeInactive.
    template <typename T>
    T* GetComponentInParent(bool includeInactive = false) const {
        T* found = nullptr;
        VisitInParents(includeInactive, [&found](Component* component) {
            found = dynamic_cast<T*>(component);
            return found == nullptr;
        });
        return found;
    }

    std::size_t componentCount() const { return components_.size(); }
    Component* GetComponentAt(std::size_t index) const {
        return index < components_.size() ? components_[index].get() : nullptr;
    }

    // Calls fn on every awake component not marked for destruction, the Transform included;
    // an exception from fn is logged. For senders of messages such as the physics layer.
    void SendToComponents(const std::function<void(Component&)>& fn);

    // An active object by name, in creation order. A name with '/' is a path from a root
    // object ("/Canvas/HomeView/btn" or "Canvas/HomeView/btn"), whose later steps may be
    // inactive children, as with Transform::Find.
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

  private:
    friend class Component;
    friend class Transform;
    friend struct EngineState;

    void Attach(std::unique_ptr<Component> component);
    void VisitInChildren(bool includeInactive,
                         const std::function<bool(Component*)>& visitor) const;
    void VisitInParents(bool includeInactive, const std::function<bool(Component*)>& visitor) const;

    std::vector<std::unique_ptr<Component>> components_;
    Transform* transform_ = nullptr;
    Scene scene_;
    std::size_t registryIndex_ = 0;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool awaitingBuild_ = false;  // made inside a template or scene build not yet finished
};

template <typename T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <typename T>
std::vector<T*> Component::GetComponents() const {
    return gameObject_->GetComponents<T>();
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <typename T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject_->GetComponentsInChildren<T>(includeInactive);
}
template <typename T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return gameObject_->GetComponentInParent<T>(includeInactive);
}

}  // namespace engine
