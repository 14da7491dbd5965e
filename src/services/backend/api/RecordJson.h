#pragma once
// JSON reading shared by the backend record types.
//
// Field names are camelCase everywhere. A record's scalar fields are required (bookkeeping
// numbers such as a version or a last-update time default to 0), a field held in std::optional
// may be absent (or null), and lists and maps may be absent, meaning empty.
// Absent optionals are left out when writing. Numbers are range-checked, so a negative price or
// an out-of-range balance is an error rather than a wrapped value.
//
// The to_json/from_json pair of each record follows nlohmann's conventions, so from_json throws
// on a malformed record; callers read untrusted answers through FromJson, which does not.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace backend {

// The record, or nothing with the reason in *error when the JSON does not hold one.
template <typename T>
std::optional<T> FromJson(const nlohmann::json& json, std::string* error = nullptr) {
    try {
        return json.get<T>();
    } catch (const std::exception& e) {
        if (error != nullptr)
            *error = e.what();
        return std::nullopt;
    }
}

namespace json_detail {

class RecordError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

inline void RequireObject(const nlohmann::json& json, const char* record) {
    if (!json.is_object())
        throw RecordError(std::string(record) + ": not an object");
}

inline bool Has(const nlohmann::json& json, const char* key) {
    const auto it = json.find(key);
    return it != json.end() && !it->is_null();
}

inline const nlohmann::json& Field(const nlohmann::json& json, const char* key) {
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        throw RecordError(std::string(key) + ": missing");
    return *it;
}

template <typename Int>
Int AsInt(const nlohmann::json& value, const char* key) {
    static_assert(std::is_integral_v<Int>);
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v <= static_cast<std::uint64_t>(std::numeric_limits<Int>::max()))
            return static_cast<Int>(v);
    } else if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        if (v >= static_cast<std::int64_t>(std::numeric_limits<Int>::min()) &&
            (v < 0 || static_cast<std::uint64_t>(v) <=
                          static_cast<std::uint64_t>(std::numeric_limits<Int>::max())))
            return static_cast<Int>(v);
    } else {
        throw RecordError(std::string(key) + ": not an integer");
    }
    throw RecordError(std::string(key) + ": out of range");
}

inline std::string AsString(const nlohmann::json& value, const char* key) {
    if (!value.is_string())
        throw RecordError(std::string(key) + ": not a string");
    return value.get<std::string>();
}

template <typename Int>
Int ReadInt(const nlohmann::json& json, const char* key) {
    return AsInt<Int>(Field(json, key), key);
}

template <typename Int>
std::optional<Int> ReadOptionalInt(const nlohmann::json& json, const char* key) {
    if (!Has(json, key))
        return std::nullopt;
    return AsInt<Int>(json.at(key), key);
}

inline std::string ReadString(const nlohmann::json& json, const char* key) {
    return AsString(Field(json, key), key);
}

inline std::optional<std::string> ReadOptionalString(const nlohmann::json& json, const char* key) {
    if (!Has(json, key))
        return std::nullopt;
    return AsString(json.at(key), key);
}

inline std::vector<std::string> ReadStringList(const nlohmann::json& json, const char* key) {
    std::vector<std::string> list;
    if (!Has(json, key))
        return list;
    const auto& value = json.at(key);
    if (!value.is_array())
        throw RecordError(std::string(key) + ": not an array");
    for (const auto& entry : value)
        list.push_back(AsString(entry, key));
    return list;
}

inline std::map<std::string, std::string> ReadStringMap(const nlohmann::json& json,
                                                        const char* key) {
    std::map<std::string, std::string> map;
    if (!Has(json, key))
        return map;
    const auto& value = json.at(key);
    if (!value.is_object())
        throw RecordError(std::string(key) + ": not an object");
    for (const auto& [name, entry] : value.items())
        map.emplace(name, AsString(entry, key));
    return map;
}

template <typename Int>
std::map<std::string, Int> ReadIntMap(const nlohmann::json& json, const char* key) {
    std::map<std::string, Int> map;
    if (!Has(json, key))
        return map;
    const auto& value = json.at(key);
    if (!value.is_object())
        throw RecordError(std::string(key) + ": not an object");
    for (const auto& [name, entry] : value.items())
        map.emplace(name, AsInt<Int>(entry, key));
    return map;
}

// Request fields the server reads leniently: anything but the expected type counts as absent.
inline bool IsTrue(const nlohmann::json& json, const char* key) {
    if (!json.is_object())
        return false;
    const auto it = json.find(key);
    return it != json.end() && it->is_boolean() && it->get<bool>();
}

inline std::optional<std::string> TextIfGiven(const nlohmann::json& json, const char* key) {
    if (!json.is_object())
        return std::nullopt;
    const auto it = json.find(key);
    if (it == json.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

template <typename T>
void WriteOptional(nlohmann::json& json, const char* key, const std::optional<T>& value) {
    if (value.has_value())
        json[key] = *value;
}

}  // namespace json_detail
}  // namespace backend
