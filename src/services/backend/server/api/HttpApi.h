#pragma once
// The HTTP/JSON face of the backend. Every handler follows one template: rate limit by
// address, authenticate (all routes but login, health and metrics), rate limit by player, parse
// the body, call the core, and turn a failure into an error answer with a code. The scripts
// hand the session check and the player limit to the core, which makes the check inside the
// script's transaction. Handlers run on the HTTP layer's worker threads.

#include "services/backend/server/api/HttpServer.h"
#include "services/backend/server/api/Metrics.h"
#include "services/backend/server/api/RateLimiter.h"
#include "services/backend/server/api/RequestGate.h"
#include "services/backend/server/core/BackendCore.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace backend {

class HttpApi {
  public:
    // concurrency bounds the requests worked on at once (0: no bound) among the worker threads.
    HttpApi(BackendCore& core, const HttpServerSettings& http, std::size_t concurrency = 0);
    ~HttpApi();

    // Listens (port 0 picks a free one) and returns the port, or -1 and the reason in *error.
    int Bind(const std::string& host, int port, std::string* error);
    // Serves until Stop, SIGINT or SIGTERM.
    void Run();
    void Stop();

  private:
    using Handler = std::function<void(HttpRequest&, HttpResponse&)>;
    // A path is prefix + one segment + suffix when the route has a segment, else prefix alone.
    struct Route {
        std::string method;
        std::string prefix;
        bool segment = false;
        std::string suffix;
        // Characters the segment may hold besides letters and digits.
        std::string segmentPunctuation;
        Handler handler;
    };

    // version: the program's, in /healthz and /metrics.
    void Routes(const std::string& version);
    void Dispatch(HttpRequest& request, HttpResponse& response);
    const Route* Find(HttpRequest& request) const;

    BackendCore& core_;
    Metrics metrics_;
    RateLimiter byAddress_;
    RateLimiter byPlayer_;
    RequestGate gate_;
    std::vector<Route> routes_;
    std::unique_ptr<HttpServer> server_;
};

}  // namespace backend
