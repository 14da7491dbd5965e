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

void to_json(nlohmann::json& json, const ServerTime& time);
void from_json(const nlohmann::json& json, ServerTime& time);
// The answer for a Unix time: its ISO 8601 text in UTC and the number.
ServerTime ServerTimeAt(std::int64_t unixTime);

}  // namespace backend
