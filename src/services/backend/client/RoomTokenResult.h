#pragma once
// The token the room server accepts as proof of the backend login.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace backend {

struct RoomTokenResult {
    std::string token;
    // Unix seconds.
    std::int64_t expiresAt = 0;
};

void from_json(const nlohmann::json& json, RoomTokenResult& result);

}  // namespace backend
