/*
 * Typed reads from a room's property map and whole-text number parses, neither of which throws on
 * bad input. The map readers go through Find, which separates a missing key from a present one,
 * then ask the value for the wanted type, so a missing key and a wrong type give the same empty
 * result. The parsers share ParseWhole, which differs only in its number type.
 */
#include "game/match/RoomValues.h"

#include <charconv>

namespace zephurra::RoomValues {
namespace {

template <typename T>
std::optional<T> ParseWhole(std::string_view text) {
    // from_chars stops at the first character it cannot use and still reports success, so "12a"
    // would read as 12; comparing ptr with end refuses it. Leading spaces, a plus sign and
    // out-of-range numbers are refused too.
    T value{};
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

const rooms::Value* Find(const rooms::ValueMap& map, const std::string& key) {
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

}  // namespace

std::optional<std::int64_t> Int(const rooms::ValueMap& map, const std::string& key) {
    const rooms::Value* value = Find(map, key);
    const std::int64_t* number = value != nullptr ? value->AsInt() : nullptr;
    if (number == nullptr)
        return std::nullopt;
    return *number;
}

bool Holds(const rooms::ValueMap& map, const std::string& key, std::int64_t value) {
    const auto held = Int(map, key);
    return held && *held == value;
}

// The pointer refers into the map, so it must not outlive the entry.
const std::string* String(const rooms::ValueMap& map, const std::string& key) {
    const rooms::Value* value = Find(map, key);
    return value != nullptr ? value->AsString() : nullptr;
}

std::optional<std::vector<std::int64_t>> IntArray(const rooms::ValueMap& map,
                                                  const std::string& key) {
    const rooms::Value* value = Find(map, key);
    const rooms::ValueArray* array = value != nullptr ? value->AsArray() : nullptr;
    if (array == nullptr)
        return std::nullopt;
    std::vector<std::int64_t> numbers;
    for (const rooms::Value& entry : *array) {
        // Skipped entries close the gap: 4, "x", 7 gives {4, 7}, so positions may shift.
        if (const std::int64_t* number = entry.AsInt())
            numbers.push_back(*number);
    }
    return numbers;
}

std::optional<std::uint64_t> ParseUnsigned(std::string_view text) {
    return ParseWhole<std::uint64_t>(text);
}

std::optional<double> ParseDouble(std::string_view text) {
    return ParseWhole<double>(text);
}

std::optional<float> ParseFloat(std::string_view text) {
    return ParseWhole<float>(text);
}

std::optional<int> ParseInt(std::string_view text) {
    return ParseWhole<int>(text);
}

}  // namespace zephurra::RoomValues
