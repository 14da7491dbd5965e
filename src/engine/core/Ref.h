#pragma once
// Ref<T>: a weak handle to an engine object (a GameObject or a Component) that reads empty once
// the object is destroyed, so code that keeps a reference across frames never dangles.
//
//   Ref<Tank> target = tank;          // from a raw pointer
//   ...next frame...
//   if (Tank* t = target.get()) t->Aim();
//
// When raw pointers are safe: Destroy only marks an object; it is destroyed, and its memory
// freed, at the end of the frame (or on a scene load, or with the engine). A raw pointer is
// therefore good for the rest of the frame in which it was obtained, and no further. Keep a Ref
// for anything held across frames or across a callback you do not control.
// The handle is for the main thread, as every engine object is.

#include <cstddef>
#include <memory>
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

template <typename T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : ptr_(object) {
        if (object != nullptr)
            life_ = static_cast<const Object*>(object)->LifeToken();
    }
    template <typename U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
        : ptr_(other.ptr_), life_(other.life_) {}

    // The object, or nullptr once it has been destroyed (or when the handle is empty).
    T* get() const { return life_ != nullptr && life_->alive ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    void reset() {
        ptr_ = nullptr;
        life_.reset();
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

  private:
    template <typename U>
    friend class Ref;

    T* ptr_ = nullptr;
    std::shared_ptr<const detail::ObjectLife> life_;
};

}  // namespace engine
