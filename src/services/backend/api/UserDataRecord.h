#pragma once
// One entry of a player's read-only data (written only by the backend's scripts).

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace backend {

struct UserDataRecord {
    std::string value;
    // Unix time in seconds of the last write.
    std::int64_t lastUpdated = 0;

    bool operator==(const UserDataRecord&) const = default;
};

void to_json(nlohmann::json& json, const UserDataRecord& record);
void from_json(const nlohmann::json& json, UserDataRecord& record);

}  // namespace backend
