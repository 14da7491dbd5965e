#pragma once
// SingletonComponent<T>: base of the game's long-lived managers. `T::instance()` is the one way
// other code reaches a manager: it finds the first active T of the loaded scenes on first use,
// runs its Init once, and keeps it. A second T logs "<T> is duplicated" when it is created and
// is otherwise left alone (never returned).
//
// The kept reference is weak: once its manager is destroyed (for instance with the engine that
// owned it) it reads empty and the next access searches again, instead of handing out a
// dangling pointer.

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeName.h"
#include "game/match/ComponentWithInit.h"

namespace zephurra {

template <typename T>
class SingletonComponent : public ComponentWithInit {
  public:
    // The manager, or nullptr (with "<T> is nothing" logged) when none is active.
    static T* instance() {
        if (!_instance) {
            T* found = engine::Object::FindObjectOfType<T>();
            _instance = found;
            if (found == nullptr) {
                engine::Log::Error(engine::TypeName<T>() + " is nothing");
            } else {
                found->InitIfNeeded();
            }
        }
        return _instance.get();
    }

    void Awake() override {
        if (instance() != this)
            engine::Log::Error(engine::TypeName<T>() + " is duplicated");
    }

  protected:
    static inline engine::Ref<T> _instance;
};

}  // namespace zephurra
