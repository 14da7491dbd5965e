/*
 * Checks a JSON value and converts it into an ObjectSpec tree without making any objects. Parse
 * first refuses wrong shapes and unknown keys, then reads the fields through small helpers and
 * calls itself for the children. The first problem ends the whole parse: error receives one
 * message with the path to the spot, and nullopt travels up through every level. Layer names,
 * template names and component types are not looked up here; that happens on building.
 */
#include "engine/content/ObjectSpec.h"

#include <array>
#include <string_view>

#include "engine/content/ContentFields.h"
#include "engine/core/LayerMask.h"

namespace engine {
namespace {

// A new field must be added here as well as read in Parse, or it is refused as unknown. The count
// has to grow with it. "comment" is accepted but not read.
constexpr std::array<std::string_view, 11> knownKeys = {
    "name",  "tag",        "layer",    "active",   "position", "rotation",
    "scale", "components", "children", "template", "comment"};

// Builds the path for messages: "children[2]" and "name" give "children[2].name", while an empty
// where gives just "name".
std::string Join(const std::string& where, std::string_view key) {
    return where.empty() ? std::string(key) : where + "." + std::string(key);
}

// An absent key is a success that leaves out empty, which lets later code tell "not given" from an
// empty string.
bool ReadString(const nlohmann::json& object, std::string_view key, const std::string& where,
                std::optional<std::string>& out, std::string& error) {
    const auto found = object.find(key);
    if (found == object.end())
        return true;
    if (!found->is_string()) {
        error = Join(where, key) + ": must be a string";
        return false;
    }
    out = found->get<std::string>();
    return true;
}

bool ReadVector(const nlohmann::json& object, std::string_view key, const std::string& where,
                std::optional<Vector3>& out, std::string& error) {
    const auto found = object.find(key);
    if (found == object.end())
        return true;
    // Read into a local first, so out stays unset when the shape is wrong.
    Vector3 value;
    if (!ContentFields::ToVector3(*found, value)) {
        error = Join(where, key) + ": must be [x, y, z]";
        return false;
    }
    out = value;
    return true;
}

}  // namespace

std::optional<ObjectSpec> ObjectSpec::Parse(const nlohmann::json& value, const std::string& where,
                                            std::string& error) {
    if (!value.is_object()) {
        error = (where.empty() ? std::string("the file") : where) + ": an object must be {...}";
        return std::nullopt;
    }
    for (const auto& [key, item] : value.items()) {
        bool known = false;
        for (std::string_view k : knownKeys)
            known = known || key == k;
        if (!known) {
            error = Join(where, key) + ": unknown key";
            return std::nullopt;
        }
    }
    ObjectSpec spec;
    std::optional<std::string> name;
    // The spec holds this as a plain string, so the optional is kept to tell an absent template
    // from "template": "", which is refused below.
    std::optional<std::string> templateName;
    // The || chain stops at the first failure, so error describes that field and is not
    // overwritten by a later one.
    if (!ReadString(value, "name", where, name, error) ||
        !ReadString(value, "template", where, templateName, error) ||
        !ReadString(value, "tag", where, spec.tag, error) ||
        !ReadVector(value, "position", where, spec.position, error) ||
        !ReadVector(value, "rotation", where, spec.rotation, error) ||
        !ReadVector(value, "scale", where, spec.scale, error)) {
        return std::nullopt;
    }
    spec.name = name.value_or("");
    spec.templateName = templateName.value_or("");
    if (templateName && templateName->empty()) {
        error = Join(where, "template") + ": must name a template";
        return std::nullopt;
    }
    if (const auto layer = value.find("layer"); layer != value.end()) {
        // 3.0 is stored as a floating-point number, so it fails both this test and the string test
        // and ends in the last branch.
        if (layer->is_number_integer()) {
            // Read wide and range-checked before narrowing: 4294967296 is refused here, where a
            // 32-bit int could have wrapped it to 0.
            const auto number = layer->get<long long>();
            if (number < 0 || number >= LayerMask::layerCount) {
                error = Join(where, "layer") + ": must be 0-31";
                return std::nullopt;
            }
            spec.layer = static_cast<int>(number);
        } else if (layer->is_string() && !layer->get<std::string>().empty()) {
            spec.layerName = layer->get<std::string>();
        } else {
            error = Join(where, "layer") + ": must be a layer name or a number 0-31";
            return std::nullopt;
        }
    }
    if (const auto active = value.find("active"); active != value.end()) {
        if (!active->is_boolean()) {
            error = Join(where, "active") + ": must be true or false";
            return std::nullopt;
        }
        spec.active = active->get<bool>();
    }
    if (const auto components = value.find("components"); components != value.end()) {
        if (!components->is_array()) {
            error = Join(where, "components") + ": must be an array";
            return std::nullopt;
        }
        for (std::size_t i = 0; i < components->size(); ++i) {
            const nlohmann::json& entry = (*components)[i];
            const std::string at = Join(where, "components[" + std::to_string(i) + "]");
            if (!entry.is_object()) {
                error = at + ": must be {\"type\": ...}";
                return std::nullopt;
            }
            const auto type = entry.find("type");
            if (type == entry.end() || !type->is_string() || type->get<std::string>().empty()) {
                error = at + ".type: must name a component type";
                return std::nullopt;
            }
            // The whole entry goes along, "type" included, because the factory and the "enabled"
            // check read their fields from it later.
            spec.components.push_back({type->get<std::string>(), entry});
        }
    }
    if (const auto children = value.find("children"); children != value.end()) {
        if (!children->is_array()) {
            error = Join(where, "children") + ": must be an array";
            return std::nullopt;
        }
        for (std::size_t i = 0; i < children->size(); ++i) {
            // The nested call gets the full path, as in "children[0].components[1]", so its error
            // is passed up unchanged.
            auto child =
                Parse((*children)[i], Join(where, "children[" + std::to_string(i) + "]"), error);
            if (!child)
                return std::nullopt;
            spec.children.push_back(std::move(*child));
        }
    }
    return spec;
}

}  // namespace engine
