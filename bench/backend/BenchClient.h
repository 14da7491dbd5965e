#pragma once
// The calls a load run makes, done either over HTTP against a server or in-process through the
// backend core, so the two can be measured with the same loop. One client per thread.

#include "BenchPopulation.h"

#include <nlohmann/json.hpp>

#include <string>

namespace backend {

class BenchClient {
  public:
    static constexpr int kTopCount = 100;
    static constexpr int kAroundCount = 10;

    virtual ~BenchClient() = default;

    // Each call answers false with the reason in failure when the server refused or failed.
    virtual bool Login(const std::string& deviceId, bool create, std::string& failure) = 0;
    // A script call whose result must hold `expectKey`.
    virtual bool Script(const BenchPlayer& player, const std::string& name,
                        const nlohmann::json& parameters, const std::string& expectKey,
                        std::string& failure) = 0;
    virtual bool LeaderboardTop(const BenchPlayer& player, std::string& failure) = 0;
    virtual bool LeaderboardAround(const BenchPlayer& player, std::string& failure) = 0;

  protected:
    // The combined info the game asks for at sign-in.
    static nlohmann::json LoginBody(const std::string& deviceId, bool create) {
        return {{"deviceId", deviceId},
                {"createAccount", create},
                {"infoRequest",
                 {{"getPlayerProfile", true},
                  {"getUserInventory", true},
                  {"getUserReadOnlyData", true},
                  {"getUserVirtualCurrency", true},
                  {"getPlayerStatistics", true},
                  {"getTitleData", true}}}};
    }
};

}  // namespace backend
