#pragma once
// The backend's clock.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace backend {

struct ServerTime {
    // ISO 8601 in UTC, "2026-12-23T06:00:00Z".
    std::string time;
    std::int64_t unixTime = 0;
};

void from_json(const nlohmann::json& json, ServerTime& time);

}  // namespace backend
