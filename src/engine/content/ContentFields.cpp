/*
 * Reads typed values from a JSON object, with a fallback for fields that are absent. Each getter
 * finds its value through Get; a value of the wrong shape goes to Fail, which logs it and clears
 * ok_, and the getter still returns something usable, so one pass can report several bad fields.
 * ContentContext supplies the place named in those messages through a per-thread string that
 * nested scopes replace and restore. The static To functions convert without logging, so other
 * code can use them with its own error handling.
 */
#include "engine/content/ContentFields.h"

#include "engine/core/Log.h"

namespace engine {
namespace {

// One string per thread, so content read on one thread does not change the place reported on
// another.
thread_local std::string currentPlace;

// Copies an array of minCount to maxCount numbers into out, which needs room for maxCount floats.
// On a non-number it stops with the earlier elements already written, so callers pass a local
// buffer and use it only on success.
bool ToFloats(const nlohmann::json& value, float* out, std::size_t minCount, std::size_t maxCount,
              std::size_t& count) {
    if (!value.is_array() || value.size() < minCount || value.size() > maxCount)
        return false;
    count = value.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (!value[i].is_number())
            return false;
        out[i] = value[i].get<float>();
    }
    return true;
}

}  // namespace

// Saves the enclosing place and installs the new one. The string left behind by the move is
// overwritten at once.
ContentContext::ContentContext(std::string where) : previous_(std::move(currentPlace)) {
    currentPlace = std::move(where);
}

// Restores the enclosing place. Contexts must end in the reverse order of their creation, as
// scoped locals do, or an outdated place comes back.
ContentContext::~ContentContext() {
    currentPlace = std::move(previous_);
}

std::string ContentContext::Where() {
    return currentPlace.empty() ? std::string("content") : currentPlace;
}

// Null means absent, and also covers fields that are not an object. A key whose value is JSON null
// is present, so the typed getters report it rather than use the fallback silently.
const nlohmann::json* ContentFields::Get(std::string_view key) const {
    if (!fields_.is_object())
        return nullptr;
    const auto found = fields_.find(key);
    return found != fields_.end() ? &*found : nullptr;
}

// ok_ is not set back to true here, so one bad field marks the whole object even if later fields
// are fine.
void ContentFields::Fail(std::string_view key, std::string_view problem) const {
    ok_ = false;
    Log::Errorf("{}: field '{}' {}", ContentContext::Where(), key, problem);
}

float ContentFields::GetFloat(std::string_view key, float fallback) const {
    const nlohmann::json* value = Get(key);
    if (value == nullptr)
        return fallback;
    // Integers count as numbers, so 5 gives 5.0f, but the string "5" is an error.
    if (!value->is_number()) {
        Fail(key, "must be a number");
        return fallback;
    }
    return value->get<float>();
}

int ContentFields::GetInt(std::string_view key, int fallback) const {
    const nlohmann::json* value = Get(key);
    if (value == nullptr)
        return fallback;
    // 3.0 fails here as 3.5 does, because the check looks at how the number is stored and not at
    // its value.
    if (!value->is_number_integer()) {
        Fail(key, "must be a whole number");
        return fallback;
    }
    return value->get<int>();
}

bool ContentFields::GetBool(std::string_view key, bool fallback) const {
    const nlohmann::json* value = Get(key);
    if (value == nullptr)
        return fallback;
    if (!value->is_boolean()) {
        Fail(key, "must be true or false");
        return fallback;
    }
    return value->get<bool>();
}

std::string ContentFields::GetString(std::string_view key, std::string fallback) const {
    const nlohmann::json* value = Get(key);
    if (value == nullptr)
        return fallback;
    if (!value->is_string()) {
        Fail(key, "must be a string");
        return fallback;
    }
    return value->get<std::string>();
}

// Needs exactly three numbers; out is left untouched on failure.
bool ContentFields::ToVector3(const nlohmann::json& value, Vector3& out) {
    float v[3];
    std::size_t count = 0;
    if (!ToFloats(value, v, 3, 3, count))
        return false;
    out = {v[0], v[1], v[2]};
    return true;
}

bool ContentFields::ToVector4(const nlohmann::json& value, Vector4& out) {
    float v[4];
    std::size_t count = 0;
    if (!ToFloats(value, v, 4, 4, count))
        return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

bool ContentFields::ToColor(const nlohmann::json& value, Color& out) {
    // Alpha starts at 1 and is overwritten only by a fourth number: [1, 0.5, 0] gives (1, 0.5, 0,
    // 1). Two or five numbers are refused.
    float v[4] = {0, 0, 0, 1};
    std::size_t count = 0;
    if (!ToFloats(value, v, 3, 4, count))
        return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

Vector3 ContentFields::GetVector3(std::string_view key, Vector3 fallback) const {
    const nlohmann::json* value = Get(key);
    Vector3 out = fallback;
    // An absent key skips the conversion and leaves out at the fallback, without an error. The
    // vector and colour getters around this one work the same way.
    if (value != nullptr && !ToVector3(*value, out)) {
        Fail(key, "must be [x, y, z]");
        return fallback;
    }
    return out;
}

Vector4 ContentFields::GetVector4(std::string_view key, Vector4 fallback) const {
    const nlohmann::json* value = Get(key);
    Vector4 out = fallback;
    if (value != nullptr && !ToVector4(*value, out)) {
        Fail(key, "must be [x, y, z, w]");
        return fallback;
    }
    return out;
}

Color ContentFields::GetColor(std::string_view key, Color fallback) const {
    const nlohmann::json* value = Get(key);
    Color out = fallback;
    if (value != nullptr && !ToColor(*value, out)) {
        Fail(key, "must be [r, g, b] or [r, g, b, a]");
        return fallback;
    }
    return out;
}

// The file gives Euler degrees, but the fallback is already a quaternion and is returned without
// conversion.
Quaternion ContentFields::GetEuler(std::string_view key, Quaternion fallback) const {
    const nlohmann::json* value = Get(key);
    Vector3 euler;
    if (value == nullptr)
        return fallback;
    if (!ToVector3(*value, euler)) {
        Fail(key, "must be Euler degrees [x, y, z]");
        return fallback;
    }
    return Quaternion::Euler(euler);
}

// The list getters take no fallback: an absent key and a bad list both give an empty result, and
// only the bad one clears ok_.
std::vector<float> ContentFields::GetFloatList(std::string_view key) const {
    std::vector<float> out;
    const nlohmann::json* value = Get(key);
    if (value == nullptr)
        return out;
    if (!value->is_array()) {
        Fail(key, "must be an array of numbers");
        return out;
    }
    for (const nlohmann::json& item : *value) {
        if (!item.is_number()) {
            Fail(key, "must be an array of numbers");
            // One bad item discards the whole list, so callers do not get a shortened one: [1,
            // "x", 3] gives an empty list, not 1 and 3.
            return {};
        }
        out.push_back(item.get<float>());
    }
    return out;
}

std::vector<int> ContentFields::GetIntList(std::string_view key) const {
    std::vector<int> out;
    const nlohmann::json* value = Get(key);
    if (value == nullptr)
        return out;
    if (!value->is_array()) {
        Fail(key, "must be an array of whole numbers");
        return out;
    }
    for (const nlohmann::json& item : *value) {
        // The same rule as in GetInt applies to each item, so [1, 2.0] is refused.
        if (!item.is_number_integer()) {
            Fail(key, "must be an array of whole numbers");
            return {};
        }
        out.push_back(item.get<int>());
    }
    return out;
}

std::vector<std::string> ContentFields::GetStringList(std::string_view key) const {
    std::vector<std::string> out;
    const nlohmann::json* value = Get(key);
    if (value == nullptr)
        return out;
    if (!value->is_array()) {
        Fail(key, "must be an array of strings");
        return out;
    }
    for (const nlohmann::json& item : *value) {
        if (!item.is_string()) {
            Fail(key, "must be an array of strings");
            return {};
        }
        out.push_back(item.get<std::string>());
    }
    // An empty array is valid and comes back as an empty list with ok_ unchanged.
    return out;
}

std::vector<Vector3> ContentFields::GetVector3List(std::string_view key) const {
    std::vector<Vector3> out;
    const nlohmann::json* value = Get(key);
    if (value == nullptr)
        return out;
    if (!value->is_array()) {
        Fail(key, "must be an array of [x, y, z]");
        return out;
    }
    for (const nlohmann::json& item : *value) {
        Vector3 v;
        // Each item must itself be an array of three numbers, so a flat [1, 2, 3] fails at its
        // first item.
        if (!ToVector3(item, v)) {
            Fail(key, "must be an array of [x, y, z]");
            return {};
        }
        out.push_back(v);
    }
    return out;
}

}  // namespace engine
