#pragma once
// VariableTypes: the value types tree files may name for shared variables ("SharedFloat",
// "SharedTank"), with how a literal of the type is read from JSON. Process-wide, like the
// content's component types; the engine's own are there from the first use:
//
//   SharedFloat (float), SharedInt (int), SharedBool (bool), SharedString (std::string),
//   SharedVector3 (Vector3, [x, y, z]), SharedGameObject (Ref<GameObject>, no literal)
//
// Game code adds its own before its trees are loaded:
//   engine::bt::VariableTypes::Register<engine::Ref<Tank>>("SharedTank");
// A type registered without a reader takes no literal in a tree file: its variables start
// empty (T{}) and code fills them in. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "engine/bt/SharedVariable.h"

namespace engine::bt {

class VariableTypes {
  public:
    template <typename T>
    using Reader = std::function<bool(const nlohmann::json& value, T& out)>;

    struct Entry {
        std::string name;
        std::type_index type = typeid(void);
        // A variable of this type holding T{}.
        std::function<std::shared_ptr<Variable>(std::string name)> make;
        // Reads a literal into a variable of this type; empty when the type takes none.
        std::function<bool(const nlohmann::json& value, Variable& into)> read;
    };

    // Replaces an earlier type of the same name, or the name an earlier registration gave T.
    template <typename T>
    static void Register(std::string typeName, Reader<T> read = {}) {
        Add(Describe<T>(std::move(typeName), std::move(read)));
    }
    // The entry Register makes.
    template <typename T>
    static Entry Describe(std::string typeName, Reader<T> read) {
        Entry entry;
        entry.name = typeName;
        entry.type = typeid(T);
        entry.make = [typeName](std::string name) -> std::shared_ptr<Variable> {
            return std::make_shared<TypedVariable<T>>(std::move(name), typeName);
        };
        if (read) {
            entry.read = [read = std::move(read)](const nlohmann::json& value, Variable& into) {
                return read(value, static_cast<TypedVariable<T>&>(into).value);
            };
        }
        return entry;
    }

    static const Entry* Find(std::string_view typeName);
    static const Entry* Find(std::type_index type);
    // The registered name of T, or empty.
    template <typename T>
    static std::string NameOf() {
        const Entry* entry = Find(typeid(T));
        return entry != nullptr ? entry->name : std::string();
    }

  private:
    static void Add(Entry entry);
};

}  // namespace engine::bt
