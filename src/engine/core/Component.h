#pragma once
// Component: behaviour attached to a GameObject. Subclasses override the hooks they need; the
// engine calls them on the main thread:
//
//   Awake        once, when the component exists on an active object (at AddComponent, or when
//                the object first becomes active; for a template or scene, once the whole tree
//                is built). Runs even if the component is disabled.
//   OnEnable     each time it becomes enabled on an active object (right after Awake at first).
//   Start        once, before its first Update, in the frame after it became enabled.
//   Update, FixedUpdate (per fixed step), LateUpdate   every frame while enabled and active.
//   OnDisable    each time it stops being enabled on an active object, and before OnDestroy.
//   OnDestroy    once, when it is destroyed, if Awake ran.
//
// Construct components only through GameObject::AddComponent; gameObject() is not set inside
// the constructor, so do set-up in Awake. An exception escaping a hook is caught by the engine
// and logged; it never reaches other components.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

// Defined by the physics layer.
class Collider;
class Collision;
class GameObject;
class Transform;

class Component : public Object {
  public:
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    // The object's name and tag.
    const std::string& name() const;
    bool CompareTag(std::string_view tag) const;

    // A disabled component gets no Start, Update, FixedUpdate or LateUpdate; its delayed calls
    // and routines keep running. A Transform is always enabled.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Shorthands for the same calls on gameObject().
    template <typename T>
    T* GetComponent() const;
    template <typename T>
    std::vector<T*> GetComponents() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent(bool includeInactive = false) const;

    // Delayed calls by name, on scaled time, run in the frame's delayed-call phase; they also run
    // while the component is disabled or its object inactive, and end with the component.
    void Invoke(std::string name, float seconds, std::function<void()> fn);
    // First after delay, then every rate seconds (at most once per frame; a late call keeps the
    // schedule, so the next one is rate after the time it was due). rate <= 0 is refused.
    bool InvokeRepeating(std::string name, float delay, float rate, std::function<void()> fn);
    bool IsInvoking(std::string_view name) const;
    bool IsInvoking() const;
    void CancelInvoke(std::string_view name);
    void CancelInvoke();

    // Runs the routine at once up to its first wait (see Routine.h). Refused (logged, empty
    // handle) when the object is inactive, the component is being destroyed, or the routine is
    // empty.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(const RoutineHandle& handle);
    void StopAllCoroutines();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Messages. The physics layer reports triggers and collisions of this object's colliders.
    virtual void OnTriggerEnter(Collider* other) { (void)other; }
    virtual void OnTriggerExit(Collider* other) { (void)other; }
    virtual void OnCollisionEnter(const Collision& collision) { (void)collision; }
    // Sent to every awake component on an active object by Engine::SendApplicationPause/Quit.
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationQuit() {}
    // After this object's parent changed / after its list of children changed.
    virtual void OnTransformParentChanged() {}
    virtual void OnTransformChildrenChanged() {}

  protected:
    Component() = default;

  private:
    friend class Engine;
    friend class GameObject;
    friend struct EngineState;

    GameObject* gameObject_ = nullptr;
    std::size_t registryIndex_ = 0;
    bool enabled_ = true;
    bool isTransform_ = false;
    bool awoken_ = false;
    bool onEnableCalled_ = false;  // between OnEnable and OnDisable
    bool started_ = false;
    bool dying_ = false;  // its OnDisable/OnDestroy are running at the end of the frame
    int routineCount_ = 0;
    int invokeCount_ = 0;
};

}  // namespace engine

// The template members above are defined there, after GameObject.
#include "engine/core/GameObject.h"
