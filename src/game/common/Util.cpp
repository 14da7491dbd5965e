/*
 * Stateless helpers: Hash and Muddle forward to the shared RequestDigest, StringHash gives the
 * number that seeds Shuffle in the header, and the two time conversions clamp at the ends of what
 * their types can hold.
 */
#include "game/common/Util.h"

#include "engine/ui/Image.h"
#include "services/backend/api/RequestDigest.h"

#include <limits>

namespace zephurra {

std::string Util::Hash(const std::string& srcStr) {
    return backend::RequestDigest::Shared().Hash(srcStr);
}

std::string Util::Muddle(const std::string& text) {
    return backend::RequestDigest::Shared().Muddle(text);
}

std::int32_t Util::StringHash(const std::string& text) {
    std::uint32_t hash = 2166136261u;
    for (const unsigned char byte : text) {
        // The XOR comes before the multiply and the product wraps modulo 2^32; changing either
        // would give peers different shuffles for the same seed.
        hash ^= byte;
        hash *= 16777619u;
    }
    return static_cast<std::int32_t>(hash);
}

std::uint64_t Util::DateTimeToUnixTime(DateTime date) {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(date.time_since_epoch()).count();
    return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

DateTime Util::UnixTimeToUTCDate(std::uint64_t unixTime) {
    constexpr auto kMaxSeconds = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(DateTime::duration::max()).count());
    // Tested before the cast and the construction, which could overflow for larger counts.
    if (unixTime > kMaxSeconds)
        return DateTime::max();
    return DateTime(std::chrono::seconds(static_cast<std::int64_t>(unixTime)));
}

void Util::LoadImageFromResources(engine::Image* image, const std::string& path) {
    if (image == nullptr)
        return;
    if (image->SetSprite(path))
        image->SetNativeSize();
}

}  // namespace zephurra
