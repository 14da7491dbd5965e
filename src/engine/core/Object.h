#pragma once
// Object: what GameObject and Component share: an instance id, a life token for Ref<T>, and the
// engine-wide operations that components call unqualified (Destroy, Instantiate,
// DontDestroyOnLoad, FindObjectOfType).
//
// Destroy never frees at once: the object is marked, and at the end of the frame (after
// LateUpdate and the tween hook) it gets OnDisable and OnDestroy, children before parents, and
// is freed. A delay > 0 first waits that much scaled time.

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace engine {

class Component;
class GameObject;
class Template;
class Transform;

namespace detail {
struct ObjectLife {
    bool alive = true;
};

// Visits the components of the loaded scene and the survivors of scene loads, in creation
// order; with includeInactive false only those whose object is active in the hierarchy.
// The visitor returns false to stop.
void VisitComponents(bool includeInactive, const std::function<bool(Component*)>& visitor);
}  // namespace detail

class Object {
  public:
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Unique for the run of the process, increasing in creation order.
    int GetInstanceID() const { return instanceId_; }
    // False once the engine has destroyed the object (not yet when Destroy was only asked for).
    bool IsAlive() const { return life_->alive; }
    // True once Destroy was asked for, also while the object still lives until the frame's end.
    bool IsDestroyRequested() const { return destroyRequested_; }
    std::shared_ptr<const detail::ObjectLife> LifeToken() const { return life_; }

    // Destroying a Transform is refused (destroy its GameObject); nullptr is ignored.
    static void Destroy(Object* object, float delay = 0.0f);
    // Moves the object's whole tree (from its root) out of the loaded scene, so loading
    // another scene does not destroy it. A component stands for its object.
    static void DontDestroyOnLoad(Object* object);

    // Builds a copy of the template. Awake and OnEnable run once the whole tree is built and
    // placed, so they can find children and sibling components. Returns nullptr (logged) for a
    // missing template or a builder that built nothing.
    static GameObject* Instantiate(const Template& original);
    // Under parent; its local position, rotation and scale are the template's unless
    // instantiateInWorldSpace keeps the template's values as world values.
    static GameObject* Instantiate(const Template& original, Transform* parent,
                                   bool instantiateInWorldSpace = false);
    // At a world position and rotation, optionally under parent.
    static GameObject* Instantiate(const Template& original, Vector3 position, Quaternion rotation,
                                   Transform* parent = nullptr);
    static GameObject* Instantiate(const std::shared_ptr<const Template>& original);
    static GameObject* Instantiate(const std::shared_ptr<const Template>& original,
                                   Transform* parent, bool instantiateInWorldSpace = false);
    static GameObject* Instantiate(const std::shared_ptr<const Template>& original,
                                   Vector3 position, Quaternion rotation,
                                   Transform* parent = nullptr);

    // The first component of type T in creation order (see detail::VisitComponents).
    template <typename T>
    static T* FindObjectOfType(bool includeInactive = false) {
        T* found = nullptr;
        detail::VisitComponents(includeInactive, [&found](Component* component) {
            found = dynamic_cast<T*>(component);
            return found == nullptr;
        });
        return found;
    }
    template <typename T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
        std::vector<T*> found;
        detail::VisitComponents(includeInactive, [&found](Component* component) {
            if (T* typed = dynamic_cast<T*>(component))
                found.push_back(typed);
            return true;
        });
        return found;
    }

  protected:
    Object();

  private:
    friend struct EngineState;

    std::shared_ptr<detail::ObjectLife> life_;
    int instanceId_;
    bool destroyRequested_ = false;
};

}  // namespace engine
