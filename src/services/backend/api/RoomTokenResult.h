#pragma once
// The token the room server accepts as proof of the backend login.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace backend {

// POST /v1/rooms/token; appId names the room service (left out when empty). The server issues
// the same token whatever it says.
struct RoomTokenRequest {
    std::string appId;
};

struct RoomTokenResult {
    std::string token;
    // Unix seconds.
    std::int64_t expiresAt = 0;
};

void to_json(nlohmann::json& json, const RoomTokenRequest& request);
void to_json(nlohmann::json& json, const RoomTokenResult& result);
void from_json(const nlohmann::json& json, RoomTokenResult& result);

}  // namespace backend
