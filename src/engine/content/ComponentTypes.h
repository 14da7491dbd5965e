#pragma once
// ComponentTypes: the component types content files may name ({"type": "BoxCollider", ...}).
// A factory adds its component to the object and applies the entry's fields; it answers the
// component, or nullptr (after logging why) when the fields do not make one. The registry is
// process-wide like a project setting; the engine's own types (colliders, rigidbody, renderers,
// camera, particles, line renderers) are there from the first use, game code adds its own.
// Main thread only.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class Component;
class GameObject;

class ComponentTypes {
  public:
    using Factory = std::function<Component*(GameObject& object, const nlohmann::json& fields)>;

    // Replaces an earlier factory of the same name (also an engine type's).
    static void Register(std::string typeName, Factory factory);
    static bool Has(std::string_view typeName);
    // nullptr for an unknown type or a factory that made nothing; a factory's exception is
    // caught and logged here.
    static Component* Create(std::string_view typeName, GameObject& object,
                             const nlohmann::json& fields);
    static std::vector<std::string> Names();
};

}  // namespace engine
