#pragma once
// Shared operations: the request digest of signed backend calls, the seeded shuffle every peer
// of a room agrees on, Unix-time conversions, and loading an image's sprite by resource path.

#include "game/common/DateTime.h"
#include "game/common/SubtractiveRandom.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Image;
}

namespace zephurra {

class Util {
  public:
    // 32 lowercase hex digits: MD5 of Muddle(srcStr), with the salt words shared with the backend.
    static std::string Hash(const std::string& srcStr);
    static std::string Muddle(const std::string& text);

    // A copy of array in an order fixed by seed, the same on every machine (Fisher-Yates driven
    // by SubtractiveRandom seeded with StringHash(seed)).
    template <typename T>
    static std::vector<T> Shuffle(const std::vector<T>& array, const std::string& seed) {
        std::vector<T> copy = array;
        SubtractiveRandom random(StringHash(seed));
        for (std::size_t n = copy.size(); n >= 2; --n) {
            const auto k = static_cast<std::size_t>(random.Next(static_cast<std::int32_t>(n)));
            std::swap(copy[k], copy[n - 1]);
        }
        return copy;
    }

    // 32-bit FNV-1a of the UTF-8 bytes: stable across machines and runs.
    static std::int32_t StringHash(const std::string& text);

    // Whole seconds since 1970-01-01 00:00:00 UTC; instants before the epoch give 0.
    static std::uint64_t DateTimeToUnixTime(DateTime date);
    // The epoch plus unixTime seconds; beyond what DateTime holds it gives DateTime's maximum.
    static DateTime UnixTimeToUTCDate(std::uint64_t unixTime);

    // Shows the sprite resource at path in image, at the sprite's native size. A missing sprite
    // leaves the image without one and its size unchanged.
    static void LoadImageFromResources(engine::Image* image, const std::string& path);
};

}  // namespace zephurra
