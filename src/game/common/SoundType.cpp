/*
 * Converts between sound values and their names through one table indexed by the value.
 */
#include "game/common/SoundType.h"

#include <array>
#include <cctype>

namespace zephurra {
namespace {

// The order must match the enum, as the index is the value: "shot3" is entry 5, SoundType::shot3.
constexpr std::array<const char*, kSoundTypeCount> kNames = {
    "click",  "explosion", "shot0", "shot1",      "shot2", "shot3", "shot4",   "shot5",
    "damage", "levelup",   "can",   "catapiller", "down",  "coin",  "whistle", "count",
    "result", "ready",     "go",    "BGM1",       "BGM2",  "NULL"};

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // tolower is undefined for negative values other than EOF, hence the casts.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

std::string SoundTypeName(SoundType type) {
    // A negative value becomes a huge unsigned index, so one comparison covers both ends of the
    // range.
    const auto index = static_cast<std::size_t>(type);
    return index < kNames.size() ? kNames[index] : "NULL";
}

std::optional<SoundType> ParseSoundType(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (EqualsIgnoringCase(name, kNames[i]))
            return static_cast<SoundType>(i);
    }
    return std::nullopt;
}

}  // namespace zephurra
