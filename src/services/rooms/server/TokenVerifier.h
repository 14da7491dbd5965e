#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "services/rooms/protocol/ErrorCode.h"

namespace rooms {

// Checks the backend's room tokens: compact JWTs signed with HS256 and the shared
// secret, whose subject is the player id and whose "exp" (seconds) lies ahead.
class TokenVerifier {
  public:
    struct Outcome {
        ErrorCode code = ErrorCode::Ok;
        std::string reason;
        bool Ok() const { return code == ErrorCode::Ok; }
    };

    explicit TokenVerifier(std::string secret) : secret_(std::move(secret)) {}

    Outcome Verify(std::string_view token, std::string_view playerId,
                   std::int64_t nowSeconds) const;

    // Issues a token the way the backend does; used by tests and load tools.
    static std::string Sign(std::string_view subject, std::int64_t expirySeconds,
                            std::string_view secret);

  private:
    std::string secret_;
};

}  // namespace rooms
