#pragma once
// Reading the room's typed values: properties of the room and of its players may be missing
// or of another type (a peer of another build, a hand-made room), so each read says so.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/rooms/protocol/Value.h"

namespace zephurra::RoomValues {

// The integer under key; nullopt when missing or not an integer.
std::optional<std::int64_t> Int(const rooms::ValueMap& map, const std::string& key);
// True when key holds exactly this integer.
bool Holds(const rooms::ValueMap& map, const std::string& key, std::int64_t value);
// The text under key; nullopt when missing or not a string.
const std::string* String(const rooms::ValueMap& map, const std::string& key);
// The integers of the array under key (other entries skipped); nullopt when it is not an array.
std::optional<std::vector<std::int64_t>> IntArray(const rooms::ValueMap& map,
                                                  const std::string& key);

// Whole-text parses: nullopt unless all of the text is the number.
std::optional<std::uint64_t> ParseUnsigned(std::string_view text);
std::optional<double> ParseDouble(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);
std::optional<int> ParseInt(std::string_view text);

}  // namespace zephurra::RoomValues
