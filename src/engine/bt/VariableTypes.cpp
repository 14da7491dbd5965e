/*
 * Holds the process-wide registry of variable types in two maps: entries by name, and the current
 * name of each C++ type. Put is the one place that writes both, for the built-in types and for
 * those added later. Lookup by name goes straight to the entry, while lookup by type first finds
 * the name and then the entry.
 */
#include "engine/bt/VariableTypes.h"

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/content/ContentFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"

namespace engine::bt {
namespace {

struct Registry {
    std::map<std::string, VariableTypes::Entry, std::less<>> byName;
    std::map<std::type_index, std::string> names;
};

void Put(Registry& registry, VariableTypes::Entry entry) {
    // A type keeps one name: a new name for it retires the old one.
    const auto old = registry.names.find(entry.type);
    // If a type known as "A" is registered again as "B", the entry "A" is erased here, so tree
    // files can no longer use it.
    if (old != registry.names.end() && old->second != entry.name)
        registry.byName.erase(old->second);
    registry.names[entry.type] = entry.name;
    registry.byName[entry.name] = std::move(entry);
}

// Filled on first use, so registration during static initialisation works too. The lambda calls
// Put on a local registry, since going through Add would re-enter this initialisation.
Registry& TheRegistry() {
    static Registry registry = [] {
        Registry engineTypes;
        Put(engineTypes,
            VariableTypes::Describe<float>("SharedFloat", [](const nlohmann::json& v, float& out) {
                // Whole numbers are accepted as well: 3 is read as 3.0f.
                if (!v.is_number())
                    return false;
                out = v.get<float>();
                return true;
            }));
        Put(engineTypes,
            VariableTypes::Describe<int>("SharedInt", [](const nlohmann::json& v, int& out) {
                // A number written with a fraction is refused, even 2.0, because the parser stores
                // it as floating point.
                if (!v.is_number_integer())
                    return false;
                out = v.get<int>();
                return true;
            }));
        Put(engineTypes,
            VariableTypes::Describe<bool>("SharedBool", [](const nlohmann::json& v, bool& out) {
                if (!v.is_boolean())
                    return false;
                out = v.get<bool>();
                return true;
            }));
        Put(engineTypes, VariableTypes::Describe<std::string>(
                             "SharedString", [](const nlohmann::json& v, std::string& out) {
                                 if (!v.is_string())
                                     return false;
                                 out = v.get<std::string>();
                                 return true;
                             }));
        Put(engineTypes, VariableTypes::Describe<Vector3>(
                             "SharedVector3", [](const nlohmann::json& v, Vector3& out) {
                                 return ContentFields::ToVector3(v, out);
                             }));
        // The null reader leaves Entry::read empty, so a tree file cannot give this type a value.
        Put(engineTypes, VariableTypes::Describe<Ref<GameObject>>("SharedGameObject", nullptr));
        return engineTypes;
    }();
    return registry;
}

}  // namespace

void VariableTypes::Add(Entry entry) {
    Put(TheRegistry(), std::move(entry));
}

const VariableTypes::Entry* VariableTypes::Find(std::string_view typeName) {
    const Registry& registry = TheRegistry();
    const auto found = registry.byName.find(typeName);
    // The pointer stays valid while other types are added, as map nodes do not move, but not after
    // its entry is erased.
    return found != registry.byName.end() ? &found->second : nullptr;
}

const VariableTypes::Entry* VariableTypes::Find(std::type_index type) {
    const Registry& registry = TheRegistry();
    const auto name = registry.names.find(type);
    return name != registry.names.end() ? Find(name->second) : nullptr;
}

}  // namespace engine::bt
