#pragma once

#include <memory>
#include <string>
#include <thread>

#include "services/rooms/protocol/Result.h"
#include "services/rooms/server/ServerConfig.h"
#include "services/rooms/server/ServerStats.h"

namespace httplib {
class Server;
}

namespace rooms {

// GET /metrics (Prometheus text), GET /status, GET /regions and GET /healthz (JSON) on
// their own port and thread; it only reads the loop's atomics.
class AdminServer {
  public:
    AdminServer(const ServerConfig& config, const ServerStats& stats);
    ~AdminServer();
    AdminServer(const AdminServer&) = delete;
    AdminServer& operator=(const AdminServer&) = delete;

    // Binds and starts serving; returns the bound port.
    Result<int> Start();
    void Stop();

    std::string MetricsText() const;
    std::string StatusJson() const;
    std::string RegionsJson() const;
    // The loop turned within the last second and the server is not stopping.
    bool Healthy() const;

  private:
    const ServerConfig& config_;
    const ServerStats& stats_;
    std::unique_ptr<httplib::Server> http_;
    std::thread thread_;
};

}  // namespace rooms
