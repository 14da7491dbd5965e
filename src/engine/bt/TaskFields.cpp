/*
 * Reads a tree node's fields for a task factory, keeping the first error and the keys asked for.
 * The typed getters and Bind go through Get, which marks a present key as read even when its value
 * then proves wrong. Fail drops later problems, so a factory can read all its fields and test ok()
 * once. UnreadKeys tells something useful only after the factory has done its reads.
 */
#include "engine/bt/TaskFields.h"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/bt/VariableTable.h"
#include "engine/bt/VariableTypes.h"
#include "engine/content/ContentFields.h"

namespace engine::bt {
namespace {

// Serves error texts only, so an unregistered type gets a phrase instead of causing a failure of
// its own.
std::string TypeName(std::type_index type) {
    const VariableTypes::Entry* entry = VariableTypes::Find(type);
    return entry != nullptr ? entry->name : std::string("an unregistered type");
}

}  // namespace

// Both arguments are kept as references, so the node and the table must outlive this object.
TaskFields::TaskFields(const nlohmann::json& node, const VariableTable& variables)
    : node_(node), variables_(variables) {}

const nlohmann::json* TaskFields::Get(std::string_view key) {
    if (!node_.is_object())
        return nullptr;
    const auto found = node_.find(key);
    if (found == node_.end())
        return nullptr;
    if (std::find(read_.begin(), read_.end(), key) == read_.end())
        read_.emplace_back(key);
    return &*found;
}

void TaskFields::Fail(std::string_view key, std::string_view problem) {
    if (error_.empty())
        error_ = fmt::format("field \"{}\": {}", key, problem);
}

float TaskFields::GetFloat(std::string_view key, float fallback) {
    const nlohmann::json* value = Get(key);
    if (value == nullptr)
        return fallback;
    if (!value->is_number()) {
        Fail(key, "must be a number");
        return fallback;
    }
    return value->get<float>();
}

int TaskFields::GetInt(std::string_view key, int fallback) {
    const nlohmann::json* value = Get(key);
    if (value == nullptr)
        return fallback;
    // The JSON library stores 3.0 as a floating-point number, so it is refused here although 3 is
    // accepted; GetFloat takes both.
    if (!value->is_number_integer()) {
        Fail(key, "must be a whole number");
        return fallback;
    }
    return value->get<int>();
}

bool TaskFields::GetBool(std::string_view key, bool fallback) {
    const nlohmann::json* value = Get(key);
    if (value == nullptr)
        return fallback;
    if (!value->is_boolean()) {
        Fail(key, "must be true or false");
        return fallback;
    }
    return value->get<bool>();
}

std::string TaskFields::GetString(std::string_view key, std::string fallback) {
    const nlohmann::json* value = Get(key);
    if (value == nullptr)
        return fallback;
    if (!value->is_string()) {
        Fail(key, "must be a string");
        return fallback;
    }
    return value->get<std::string>();
}

Vector3 TaskFields::GetVector3(std::string_view key, Vector3 fallback) {
    const nlohmann::json* value = Get(key);
    if (value == nullptr)
        return fallback;
    Vector3 out;
    if (!ContentFields::ToVector3(*value, out)) {
        Fail(key, "must be [x, y, z]");
        return fallback;
    }
    return out;
}

// Names and numbers are both checked against the list, so the result is a listed value or the
// fallback. With the pairs (a, 0) and (b, 1), the string "b" and the number 1 both give 1, while 2
// records "must be one of a, b" and gives the fallback.
int TaskFields::GetEnumValue(std::string_view key, int fallback,
                             const std::vector<std::pair<std::string_view, int>>& names) {
    const nlohmann::json* value = Get(key);
    if (value == nullptr)
        return fallback;
    if (value->is_string()) {
        const std::string text = value->get<std::string>();
        for (const auto& [name, number] : names) {
            if (name == text)
                return number;
        }
    } else if (value->is_number_integer()) {
        const int number = value->get<int>();
        for (const auto& entry : names) {
            if (entry.second == number)
                return number;
        }
    }
    std::string choices;
    for (const auto& entry : names)
        choices += (choices.empty() ? "" : ", ") + std::string(entry.first);
    Fail(key, "must be one of " + choices);
    return fallback;
}

// Returns a variable only when the field is bound to one in the table. Null covers an absent key,
// an error and a literal stored in own, and in each case the calling template leaves the task's
// handle as it is.
std::shared_ptr<Variable> TaskFields::Bind(std::string_view key, std::type_index type,
                                           Variable& own) {
    const nlohmann::json* value = Get(key);
    if (value == nullptr)
        return nullptr;
    // An object without a "var" key falls through to the literal path, so a type whose values are
    // written as objects can still be read.
    if (value->is_object() && value->contains("var")) {
        const nlohmann::json& name = (*value)["var"];
        // The size test refuses extra keys beside "var", which would otherwise be ignored
        // silently.
        if (!name.is_string() || value->size() != 1) {
            Fail(key, "a binding is {\"var\": \"<variable name>\"}");
            return nullptr;
        }
        std::shared_ptr<Variable> bound = variables_.Share(name.get<std::string>());
        if (bound == nullptr) {
            Fail(key, fmt::format("the tree has no variable \"{}\"", name.get<std::string>()));
            return nullptr;
        }
        // The types must match exactly, since the calling template casts the result statically
        // with no check of its own.
        if (bound->valueType() != type) {
            Fail(key, fmt::format("variable \"{}\" is a {}; the field takes a {}", bound->name(),
                                  bound->typeName(), TypeName(type)));
            return nullptr;
        }
        return bound;
    }
    const VariableTypes::Entry* entry = VariableTypes::Find(type);
    if (entry == nullptr || !entry->read) {
        Fail(key, fmt::format("a {} takes a variable ({{\"var\": \"<name>\"}}), not a value",
                              TypeName(type)));
        return nullptr;
    }
    if (!entry->read(*value, own))
        Fail(key, fmt::format("is not a {} value", entry->name));
    return nullptr;
}

std::vector<std::string> TaskFields::UnreadKeys() const {
    std::vector<std::string> unread;
    if (!node_.is_object())
        return unread;
    for (const auto& [key, value] : node_.items()) {
        // The node keys are exempt whether or not a factory read them through Get.
        const bool loaderKey =
            std::find(std::begin(kNodeKeys), std::end(kNodeKeys), key) != std::end(kNodeKeys);
        if (!loaderKey && std::find(read_.begin(), read_.end(), key) == read_.end())
            unread.push_back(key);
    }
    return unread;
}

}  // namespace engine::bt
