#pragma once
// A player's virtual-currency balances by currency code ("GO", "FG", "CA").
// Its JSON form is the bare object, for example {"CA": 120, "FG": 30}.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <string>

namespace backend {

struct VirtualCurrencyBalances {
    std::map<std::string, std::int32_t> balances;

    bool operator==(const VirtualCurrencyBalances&) const = default;
};

void to_json(nlohmann::json& json, const VirtualCurrencyBalances& balances);
void from_json(const nlohmann::json& json, VirtualCurrencyBalances& balances);

}  // namespace backend
