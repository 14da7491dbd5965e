#pragma once
// Every sound of the game. A value's name is also its clip: "sounds/" + name.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zephurra {

enum class SoundType : std::int32_t {
    click = 0,
    explosion = 1,
    shot0 = 2,
    shot1 = 3,
    shot2 = 4,
    shot3 = 5,
    shot4 = 6,
    shot5 = 7,
    damage = 8,
    levelup = 9,
    can = 10,
    catapiller = 11,
    down = 12,
    coin = 13,
    whistle = 14,
    count = 15,
    result = 16,
    ready = 17,
    go = 18,
    BGM1 = 19,  // battle music
    BGM2 = 20,  // home music
    // "NULL": no sound. The enumerator cannot be spelt NULL (the C macro).
    Null = 21,
};

inline constexpr int kSoundTypeCount = 22;

// "click", ..., "BGM2", "NULL"; an out-of-range value reads "NULL".
std::string SoundTypeName(SoundType type);
// The value of a name, case-insensitively ("Shot3", "bgm1"); nothing for a name no value has.
std::optional<SoundType> ParseSoundType(std::string_view name);

}  // namespace zephurra
