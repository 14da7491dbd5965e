#pragma once
// Everything the server's behaviour depends on. Amounts and periods have the product's
// defaults; secrets have none.

#include <cstdint>
#include <string>

namespace backend {

struct ServerSettings {
    std::int64_t ticketLifetimeSeconds = 24 * 3600;
    // Accepted distance between a signed value's time stamp and the server clock.
    std::int64_t signedValueWindowSeconds = 600;

    std::string roomTokenSecret;
    std::int64_t roomTokenLifetimeSeconds = 3600;

    // Weekly leaderboard periods: Monday 1970-01-05 00:00 UTC plus whole periods.
    std::int64_t seasonAnchor = 345600;
    std::int64_t seasonPeriodSeconds = 7 * 24 * 3600;

    std::int32_t adRewardAmount = 20;
    std::string adRewardCurrency = "FG";
    std::int64_t adRewardPeriodSeconds = 3600;
    std::int32_t loginBonusAmount = 100;
    std::string loginBonusCurrency = "CA";
    std::int64_t loginBonusPeriodSeconds = 24 * 3600;
    std::int32_t levelUpReward = 50;
    std::string levelUpCurrency = "FG";
    std::int32_t rankWin = 20;
    std::int32_t rankLoss = 15;
    std::int32_t expWinBase = 20;
    std::int32_t expLossBase = 8;
    std::int32_t expDrawBase = 12;
    std::int32_t expPerHuman = 2;

    std::string googlePublicKey;  // Base64 of the DER public key
    std::string googlePackageName = "com.zephurra.game";
    std::string iosPublicKey;  // Base64 of the DER public key of the test store
    std::string iosBundleId = "com.zephurra.game";

    // Requests per second and burst, per signed-in player and per client address.
    double playerRate = 50;
    double playerBurst = 100;
    double addressRate = 500;
    double addressBurst = 1000;
};

}  // namespace backend
