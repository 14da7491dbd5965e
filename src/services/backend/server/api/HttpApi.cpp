#include "services/backend/server/api/HttpApi.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <iostream>

namespace backend {
namespace {

using nlohmann::json;

void WriteError(httplib::Response& response, const std::string& route, const ApiError& error) {
    response.status = error.httpStatus;
    const json body = {{"code", error.code},
                       {"error", error.name},
                       {"errorMessage", error.message},
                       {"errorReport", route + " " + error.name + ": " + error.message}};
    response.set_content(body.dump(), "application/json");
}

std::string BearerTicket(const httplib::Request& request) {
    const auto header = request.get_header_value("Authorization");
    constexpr std::string_view kPrefix = "Bearer ";
    if (header.size() <= kPrefix.size() || header.compare(0, kPrefix.size(), kPrefix) != 0)
        return {};
    return header.substr(kPrefix.size());
}

std::int64_t QueryInt(const httplib::Request& request, const char* name, std::int64_t fallback) {
    if (!request.has_param(name))
        return fallback;
    try {
        return std::stoll(request.get_param_value(name));
    } catch (...) {
        return fallback;
    }
}

bool ValidName(const std::string& name) {
    if (name.empty() || name.size() > 64)
        return false;
    for (const char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-')
            return false;
    return true;
}

}  // namespace

HttpApi::HttpApi(BackendCore& core, std::size_t threads, std::size_t concurrency)
    : core_(core),
      server_(std::make_unique<httplib::Server>()),
      byAddress_(core.Settings().addressRate, core.Settings().addressBurst),
      byPlayer_(core.Settings().playerRate, core.Settings().playerBurst),
      gate_(concurrency),
      admitPlayer_([this](const std::string& player) { return byPlayer_.Allow(player); }) {
    threads = std::max<std::size_t>(threads, 2);
    server_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server_->set_keep_alive_max_count(1000);
    server_->set_keep_alive_timeout(30);
    // The library writes headers and body separately; without this every keep-alive answer
    // waits for the client's delayed acknowledgement (about 40 ms).
    server_->set_tcp_nodelay(true);
    server_->set_payload_max_length(64 * 1024);
    Routes();
}

HttpApi::~HttpApi() = default;

namespace {

// The packaged cpp-httplib listens with a backlog of 5, so a burst of new connections loses
// some of them; listening again on the same socket raises the backlog.
void WidenBacklog(int port) {
    for (int fd = 0; fd < 4096; ++fd) {
        int accepting = 0;
        socklen_t size = sizeof accepting;
        if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &accepting, &size) != 0 || accepting == 0)
            continue;
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            continue;
        int bound = -1;
        if (address.ss_family == AF_INET)
            bound = ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
        else if (address.ss_family == AF_INET6)
            bound = ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
        if (bound == port)
            ::listen(fd, SOMAXCONN);
    }
}

}  // namespace

int HttpApi::Bind(const std::string& host, int port) {
    const int bound = port == 0 ? server_->bind_to_any_port(host)
                                : (server_->bind_to_port(host, port) ? port : -1);
    if (bound > 0)
        WidenBacklog(bound);
    return bound;
}

bool HttpApi::Run() {
    return server_->listen_after_bind();
}

void HttpApi::Stop() {
    server_->stop();
}

void HttpApi::Routes() {
    using Handler =
        std::function<CoreResult<json>(const httplib::Request&, const std::string&, const json&)>;
    // kOpen: no session; kPlayer: the handler gets the authenticated player id; kTicket: the
    // handler gets the session ticket and checks it itself, with the per-player limit.
    enum class Access { kOpen, kPlayer, kTicket };
    // route is the metrics label.
    const auto wrap = [this](std::string route, Access access, Handler handler) {
        Metrics::Route& counters = metrics_.For(route);
        return [this, &counters, route = std::move(route), access, handler = std::move(handler)](
                   const httplib::Request& request, httplib::Response& response) {
            const auto started = std::chrono::steady_clock::now();
            const auto pass = gate_.Enter();
            try {
                std::string player;
                json body = json::object();
                if (!byAddress_.Allow(request.remote_addr)) {
                    WriteError(response, route, ApiError::TooManyRequests());
                } else if (!request.body.empty() &&
                           (body = json::parse(request.body, nullptr, false)).is_discarded()) {
                    WriteError(response, route, ApiError::InvalidParams("The body is not JSON"));
                } else {
                    std::optional<ApiError> failure;
                    if (access == Access::kTicket) {
                        player = BearerTicket(request);
                    } else if (access == Access::kPlayer) {
                        auto who = core_.Authenticate(BearerTicket(request));
                        if (!who)
                            failure = who.error();
                        else if (!byPlayer_.Allow(*who))
                            failure = ApiError::TooManyRequests();
                        else
                            player = *who;
                    }
                    if (failure) {
                        WriteError(response, route, *failure);
                    } else {
                        auto answer = handler(request, player, body);
                        if (!answer)
                            WriteError(response, route, answer.error());
                        else
                            response.set_content(answer->dump(), "application/json");
                    }
                }
            } catch (const std::exception& e) {
                std::cerr << route << " failed: " << e.what() << '\n';
                WriteError(response, route, ApiError::Internal());
            }
            counters.Record(
                response.status,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        };
    };

    server_->Post("/v1/login/device", wrap("login_device", Access::kOpen,
                                           [this](const auto&, const auto&, const json& body) {
                                               return core_.LoginWithDevice(body);
                                           }));
    server_->Post("/v1/rooms/token", wrap("rooms_token", Access::kPlayer,
                                          [this](const auto&, const auto& player, const json&) {
                                              return core_.RoomToken(player);
                                          }));
    server_->Post(
        R"(/v1/scripts/([A-Za-z0-9_]+))",
        wrap("scripts", Access::kTicket,
             [this](const httplib::Request& request, const auto& ticket, const json& body) {
                 return core_.RunScriptWithTicket(ticket, admitPlayer_, request.matches[1].str(),
                                                  body);
             }));
    server_->Post("/v1/player/display-name",
                  wrap("player_display_name", Access::kPlayer,
                       [this](const auto&, const auto& player, const json& body) {
                           return core_.SetDisplayName(player, body);
                       }));
    server_->Get("/v1/player/profile", wrap("player_profile", Access::kPlayer,
                                            [this](const auto&, const auto& player, const json&) {
                                                return core_.GetProfile(player);
                                            }));
    server_->Post("/v1/player/profile/language",
                  wrap("player_profile_language", Access::kPlayer,
                       [this](const auto&, const auto& player, const json& body) {
                           return core_.SetProfileLanguage(player, body);
                       }));
    server_->Get("/v1/title/news",
                 wrap("title_news", Access::kPlayer,
                      [this](const httplib::Request& request, const auto&, const json&) {
                          return core_.GetNews(QueryInt(request, "count", 10));
                      }));
    server_->Get("/v1/catalog",
                 wrap("catalog", Access::kPlayer, [this](const auto&, const auto&, const json&) {
                     return core_.GetCatalog();
                 }));
    server_->Get(R"(/v1/stores/([A-Za-z0-9_\-]+))",
                 wrap("stores", Access::kPlayer,
                      [this](const httplib::Request& request, const auto&, const json&) {
                          return core_.GetStore(request.matches[1].str());
                      }));
    server_->Get("/v1/player/inventory", wrap("player_inventory", Access::kPlayer,
                                              [this](const auto&, const auto& player, const json&) {
                                                  return core_.GetInventory(player);
                                              }));
    server_->Post("/v1/purchases", wrap("purchases", Access::kPlayer,
                                        [this](const auto&, const auto& player, const json& body) {
                                            return core_.PurchaseItem(player, body);
                                        }));
    server_->Post("/v1/receipts/google",
                  wrap("receipts_google", Access::kPlayer,
                       [this](const auto&, const auto& player, const json& body) {
                           return core_.ValidateGoogleReceipt(player, body);
                       }));
    server_->Post("/v1/receipts/ios",
                  wrap("receipts_ios", Access::kPlayer,
                       [this](const auto&, const auto& player, const json& body) {
                           return core_.ValidateIosReceipt(player, body);
                       }));
    server_->Get("/v1/time",
                 wrap("time", Access::kPlayer,
                      [this](const auto&, const auto&, const json&) -> CoreResult<json> {
                          const auto now = core_.Now();
                          char text[32];
                          const std::time_t t = static_cast<std::time_t>(now);
                          std::tm utc{};
                          gmtime_r(&t, &utc);
                          std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
                          return json{{"time", text}, {"unixTime", now}};
                      }));
    server_->Post("/v1/events", wrap("events", Access::kPlayer,
                                     [this](const auto&, const auto& player, const json& body) {
                                         return core_.AddEvents(player, body);
                                     }));
    server_->Post("/v1/push/android",
                  wrap("push_android", Access::kPlayer,
                       [this](const auto&, const auto& player, const json& body) {
                           return core_.RegisterPush(player, "android", body);
                       }));
    server_->Get(R"(/v1/leaderboards/([A-Za-z0-9_\-]+)/around-player)",
                 wrap("leaderboards_around", Access::kPlayer,
                      [this](const httplib::Request& request, const auto& player,
                             const json&) -> CoreResult<json> {
                          const auto name = request.matches[1].str();
                          if (!ValidName(name))
                              return ApiError::InvalidParams("Bad statistic name");
                          return core_.LeaderboardAround(player, name, QueryInt(request, "max", 1));
                      }));
    server_->Get(
        R"(/v1/leaderboards/([A-Za-z0-9_\-]+))",
        wrap("leaderboards", Access::kPlayer,
             [this](const httplib::Request& request, const auto&, const json&) -> CoreResult<json> {
                 const auto name = request.matches[1].str();
                 if (!ValidName(name))
                     return ApiError::InvalidParams("Bad statistic name");
                 std::optional<std::uint32_t> version;
                 if (request.has_param("version"))
                     version = static_cast<std::uint32_t>(
                         std::clamp<std::int64_t>(QueryInt(request, "version", 0), 0, UINT32_MAX));
                 return core_.Leaderboard(name, QueryInt(request, "start", 0),
                                          QueryInt(request, "max", 100), version);
             }));
    server_->Get("/healthz", [this](const httplib::Request&, httplib::Response& response) {
        if (core_.Healthy()) {
            response.set_content(R"({"status":"ok"})", "application/json");
        } else {
            response.status = 503;
            response.set_content(R"({"status":"database unavailable"})", "application/json");
        }
    });
    server_->Get("/metrics", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(metrics_.Render(), "text/plain; version=0.0.4");
    });
    server_->set_error_handler([](const httplib::Request& request, httplib::Response& response) {
        // Only answers that no handler wrote (unknown routes, bad framing).
        if (response.body.empty()) {
            const int status = response.status;
            WriteError(response, request.path,
                       status == 404 ? ApiError::RouteNotFound()
                                     : ApiError{1000, "InvalidParams", "Bad request", status});
        }
    });
}

}  // namespace backend
