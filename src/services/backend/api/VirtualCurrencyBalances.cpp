/*
 * Converts between the balance map and a JSON object with one member per currency code.
 */
#include "services/backend/api/VirtualCurrencyBalances.h"

#include "services/backend/api/RecordJson.h"

namespace backend {

using namespace json_detail;

void to_json(nlohmann::json& json, const VirtualCurrencyBalances& balances) {
    // Made an object first, so an empty map gives {} and not null.
    json = nlohmann::json::object();
    for (const auto& [code, balance] : balances.balances)
        json[code] = balance;
}

void from_json(const nlohmann::json& json, VirtualCurrencyBalances& balances) {
    RequireObject(json, "virtual currency balances");
    // Needed because emplace keeps the old balance of a code already in the map.
    balances.balances.clear();
    for (const auto& [code, balance] : json.items())
        balances.balances.emplace(code, AsInt<std::int32_t>(balance, "balance"));
}

}  // namespace backend
