#pragma once
// BenchClient over one keep-alive HTTP connection.

#include "BenchClient.h"

#include <memory>

namespace httplib {
class Client;
}

namespace backend {

class HttpBenchClient : public BenchClient {
  public:
    // url: "http://host:port". Without keepAlive every call opens its own connection.
    HttpBenchClient(const std::string& url, bool keepAlive);
    ~HttpBenchClient() override;

    bool Login(const std::string& deviceId, bool create, std::string& failure) override;
    bool Script(const BenchPlayer& player, const std::string& name,
                const nlohmann::json& parameters, const std::string& expectKey,
                std::string& failure) override;
    bool LeaderboardTop(const BenchPlayer& player, std::string& failure) override;
    bool LeaderboardAround(const BenchPlayer& player, std::string& failure) override;

  private:
    // The answer's JSON body when the status is 200, else nullopt and the reason.
    std::optional<nlohmann::json> Call(bool post, const std::string& path,
                                       const std::string& ticket, const nlohmann::json* body,
                                       std::string& failure);

    std::unique_ptr<httplib::Client> client_;
};

}  // namespace backend
