#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rooms::bench {

// Mints the room token the backend would hand a player (compact JWT, HS256), so the
// load tool can log in to a server that checks tokens instead of running --dev-auth.
class RoomToken {
  public:
    static std::string Sign(std::string_view playerId, std::int64_t expirySeconds,
                            std::string_view secret);
};

}  // namespace rooms::bench
