#pragma once
// The HTTP/JSON face of the backend. Every handler follows one template: rate limit by
// address, authenticate (all routes but login, health and metrics), rate limit by player, parse
// the body, call the core, and turn a failure into an error answer with a code. The scripts
// hand the session check and the player limit to the core, which makes the check inside the
// script's transaction.

#include "services/backend/server/api/Metrics.h"
#include "services/backend/server/api/RateLimiter.h"
#include "services/backend/server/api/RequestGate.h"
#include "services/backend/server/core/BackendCore.h"

#include <memory>

namespace httplib {
class Server;
}

namespace backend {

class HttpApi {
  public:
    // concurrency bounds the requests worked on at once (0: no bound); threads still serve
    // every open connection.
    HttpApi(BackendCore& core, std::size_t threads, std::size_t concurrency = 0);
    ~HttpApi();

    // Binds (port 0 picks a free one) and returns the port, or -1.
    int Bind(const std::string& host, int port);
    // Serves until Stop.
    bool Run();
    void Stop();

  private:
    void Routes();

    BackendCore& core_;
    std::unique_ptr<httplib::Server> server_;
    Metrics metrics_;
    RateLimiter byAddress_;
    RateLimiter byPlayer_;
    RequestGate gate_;
    BackendCore::Admission admitPlayer_;
};

}  // namespace backend
