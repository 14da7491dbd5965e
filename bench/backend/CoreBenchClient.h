#pragma once
// BenchClient calling the backend core in-process: the same transactions the server runs for
// each request, including the ticket check, without HTTP, JSON text or the server's threads.

#include "BenchClient.h"

namespace backend {

class CoreBenchClient : public BenchClient {
  public:
    explicit CoreBenchClient(BackendCore& core) : core_(core) {}

    bool Login(const std::string& deviceId, bool create, std::string& failure) override;
    bool Script(const BenchPlayer& player, const std::string& name,
                const nlohmann::json& parameters, const std::string& expectKey,
                std::string& failure) override;
    bool LeaderboardTop(const BenchPlayer& player, std::string& failure) override;
    bool LeaderboardAround(const BenchPlayer& player, std::string& failure) override;

  private:
    bool Authenticate(const BenchPlayer& player, std::string& failure);

    BackendCore& core_;
};

}  // namespace backend
