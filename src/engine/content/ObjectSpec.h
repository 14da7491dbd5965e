#pragma once
// ObjectSpec: one object of a content file, parsed and checked once, built many times.
//
//   {"name": "turret", "tag": "Untagged", "layer": "TankEntity" | 10, "active": true,
//    "position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z],
//    "components": [{"type": "BoxCollider", "size": [1, 1, 1]}, ...],
//    "children": [ ...objects... ],
//    "template": "Wall"          // this object is a copy of that template's tree; the other
//                                // keys given here override or add to its root
//    "comment": "..."}           // ignored
//
// Unknown keys and values of the wrong shape are errors: Parse answers nullopt and says where.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Vector3.h"

namespace engine {

struct ComponentSpec {
    std::string type;
    nlohmann::json fields;  // the whole entry, "type" included
};

struct ObjectSpec {
    std::string name;          // empty: the template's root name, else "GameObject"
    std::string templateName;  // empty: a plain object
    std::optional<std::string> tag;
    std::optional<int> layer;              // a number given in the file
    std::optional<std::string> layerName;  // a name, resolved when built (the game names layers)
    std::optional<bool> active;
    std::optional<Vector3> position;
    std::optional<Vector3> rotation;  // Euler degrees
    std::optional<Vector3> scale;
    std::vector<ComponentSpec> components;
    std::vector<ObjectSpec> children;

    // `where` names the value in error messages ("children[2]"); error gets the first problem.
    static std::optional<ObjectSpec> Parse(const nlohmann::json& value, const std::string& where,
                                           std::string& error);
};

}  // namespace engine
