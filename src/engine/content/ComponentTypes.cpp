/*
 * Maps component type names to the factories that build them. The map is filled with the engine's
 * render and physics types on first use, and Register then adds to it or replaces entries. Create
 * looks up the factory and keeps its standard exceptions from reaching the caller.
 */
#include "engine/content/ComponentTypes.h"

#include <map>

#include <nlohmann/json.hpp>

#include "engine/content/ContentFields.h"
#include "engine/content/EngineComponentTypes.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

using FactoryMap = std::map<std::string, ComponentTypes::Factory, std::less<>>;

FactoryMap& Factories() {
    static FactoryMap factories = [] {
        FactoryMap engineTypes;
        // The engine types are added through this callback because the static map is still being
        // initialised; calling Register from here would re-enter Factories.
        const AddComponentType add = [&engineTypes](std::string name,
                                                    ComponentTypes::Factory factory) {
            engineTypes[std::move(name)] = std::move(factory);
        };
        AddRenderComponentTypes(add);
        AddPhysicsComponentTypes(add);
        return engineTypes;
    }();
    return factories;
}

}  // namespace

void ComponentTypes::Register(std::string typeName, Factory factory) {
    Factories()[std::move(typeName)] = std::move(factory);
}

bool ComponentTypes::Has(std::string_view typeName) {
    const FactoryMap& factories = Factories();
    return factories.find(typeName) != factories.end();
}

Component* ComponentTypes::Create(std::string_view typeName, GameObject& object,
                                  const nlohmann::json& fields) {
    const FactoryMap& factories = Factories();
    const auto found = factories.find(typeName);
    // An empty std::function can be registered; it is treated like an unknown type here, although
    // Has answers true for it.
    if (found == factories.end() || !found->second)
        return nullptr;
    try {
        return found->second(object, fields);
    } catch (const std::exception& error) {
        // The message starts with the place set by the innermost ContentContext. Whatever the
        // factory did to the object before throwing is not undone here.
        Log::Errorf("{}: {} failed: {}", ContentContext::Where(), typeName, error.what());
        return nullptr;
    }
}

// The names come out sorted, as the map is ordered.
std::vector<std::string> ComponentTypes::Names() {
    std::vector<std::string> names;
    for (const auto& [name, factory] : Factories())
        names.push_back(name);
    return names;
}

}  // namespace engine
