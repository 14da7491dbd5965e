/*
 * Builds the backend's time answer from a Unix time and converts it to and from JSON.
 */
#include "services/backend/api/ServerTime.h"

#include "services/backend/api/RecordJson.h"

#include <ctime>

namespace backend {

using namespace json_detail;

void to_json(nlohmann::json& json, const ServerTime& time) {
    json = {{"time", time.time}, {"unixTime", time.unixTime}};
}

ServerTime ServerTimeAt(std::int64_t unixTime) {
    char text[32];
    const auto t = static_cast<std::time_t>(unixTime);
    std::tm utc{};
    // gmtime_r fills the caller's struct, so concurrent calls share no buffer.
    gmtime_r(&t, &utc);
    // Unix time 0 gives "1970-01-01T00:00:00Z", 20 characters plus the terminator.
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return ServerTime{text, unixTime};
}

void from_json(const nlohmann::json& json, ServerTime& time) {
    RequireObject(json, "time answer");
    time.time = ReadString(json, "time");
    time.unixTime = ReadInt<std::int64_t>(json, "unixTime");
}

}  // namespace backend
