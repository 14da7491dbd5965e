/*
 * Converts one player statistic to and from JSON.
 */
#include "services/backend/api/StatisticValue.h"

#include "services/backend/api/RecordJson.h"

namespace backend {

using namespace json_detail;

void to_json(nlohmann::json& json, const StatisticValue& statistic) {
    json = {{"name", statistic.name}, {"value", statistic.value}, {"version", statistic.version}};
}

void from_json(const nlohmann::json& json, StatisticValue& statistic) {
    RequireObject(json, "statistic");
    statistic.name = ReadString(json, "name");
    statistic.value = ReadInt<std::int32_t>(json, "value");
    // A missing version is taken as 0, the field's own default, so a reused record does not keep
    // the version of an earlier read.
    statistic.version = ReadOptionalInt<std::uint32_t>(json, "version").value_or(0);
}

}  // namespace backend
