/*
 * Stores variables under their own names in an ordered map that shares ownership with whoever
 * calls Share.
 */
#include "engine/bt/VariableTable.h"

namespace engine::bt {

bool VariableTable::Add(std::shared_ptr<Variable> variable) {
    if (variable == nullptr)
        return false;
    // Copied first, because the emplace call moves the pointer it would be read through.
    const std::string name = variable->name();
    return variables_.emplace(name, std::move(variable)).second;
}

// The raw pointer does not keep the variable alive; Share does.
Variable* VariableTable::Find(std::string_view name) const {
    const auto found = variables_.find(name);
    return found != variables_.end() ? found->second.get() : nullptr;
}

std::shared_ptr<Variable> VariableTable::Share(std::string_view name) const {
    const auto found = variables_.find(name);
    return found != variables_.end() ? found->second : nullptr;
}

std::vector<std::string> VariableTable::Names() const {
    std::vector<std::string> names;
    for (const auto& [name, variable] : variables_)
        names.push_back(name);
    return names;
}

}  // namespace engine::bt
