#pragma once
// VariableTable: a tree's shared variables by name. Each name has one type; reads and writes
// with another type are refused.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bt/SharedVariable.h"
#include "engine/bt/VariableTypes.h"

namespace engine::bt {

class VariableTable {
  public:
    // Adds the variable; false (nothing changed) when the name is taken.
    bool Add(std::shared_ptr<Variable> variable);
    template <typename T>
    bool Add(std::string name, T initial = T{}) {
        return Add(std::make_shared<TypedVariable<T>>(std::move(name), VariableTypes::NameOf<T>(),
                                                      std::move(initial)));
    }

    // nullptr when there is no such variable.
    Variable* Find(std::string_view name) const;
    std::shared_ptr<Variable> Share(std::string_view name) const;
    // nullopt when there is none of that name and type.
    template <typename T>
    std::optional<SharedVariable<T>> Get(std::string_view name) const {
        auto typed = Typed<T>(name);
        if (typed == nullptr)
            return std::nullopt;
        return SharedVariable<T>(std::move(typed));
    }
    template <typename T>
    const T* GetValue(std::string_view name) const {
        auto typed = Typed<T>(name);
        return typed != nullptr ? &typed->value : nullptr;
    }
    // False when there is none of that name and type.
    template <typename T>
    bool SetValue(std::string_view name, T value) {
        auto typed = Typed<T>(name);
        if (typed == nullptr)
            return false;
        typed->value = std::move(value);
        return true;
    }

    std::vector<std::string> Names() const;

  private:
    template <typename T>
    std::shared_ptr<TypedVariable<T>> Typed(std::string_view name) const {
        const auto found = variables_.find(name);
        if (found == variables_.end() || found->second->valueType() != typeid(T))
            return nullptr;
        return std::static_pointer_cast<TypedVariable<T>>(found->second);
    }

    std::map<std::string, std::shared_ptr<Variable>, std::less<>> variables_;
};

}  // namespace engine::bt
