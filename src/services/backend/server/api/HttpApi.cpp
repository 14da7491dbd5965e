/*
 * Maps HTTP requests onto calls of BackendCore and turns the results into JSON answers. The
 * constructor fills the route table and then creates the server, which calls Dispatch; Dispatch
 * finds the route, runs its handler and logs one line. Handlers of the /v1 routes run inside wrap,
 * which passes the gate, checks the address limit, parses the body, authenticates and checks the
 * player limit in that order, then writes the answer and records the metrics. Failures on those
 * routes go through WriteError, so clients see one JSON shape for them.
 */
#include "services/backend/server/api/HttpApi.h"

#include "services/backend/api/ErrorAnswer.h"
#include "services/backend/api/RecordJson.h"
#include "services/backend/server/core/ServerLog.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <ctime>

namespace backend {
namespace {

using nlohmann::json;

// route is a metrics label or, when no route was involved, the path. For "/v1/time" and a
// connection over the limit the last field reads "/v1/time ServiceUnavailable: Too many
// connections".
void WriteError(HttpResponse& response, const std::string& route, const ApiError& error) {
    response.status = error.httpStatus;
    response.body = json(ErrorAnswer{error.code, error.name, error.message,
                                     route + " " + error.name + ": " + error.message})
                        .dump();
    response.contentType = "application/json";
}

// The header's bytes as sent: nothing decoded, nothing cut.
std::string BearerTicket(const HttpRequest& request) {
    // An absent header, another scheme or "Bearer " with nothing after it gives an empty ticket,
    // which is left for Authenticate to judge. The prefix is compared with case: "bearer abc"
    // gives an empty ticket, "Bearer abc" gives "abc".
    const auto header = request.Header("Authorization");
    constexpr std::string_view kPrefix = "Bearer ";
    if (header.size() <= kPrefix.size() || header.compare(0, kPrefix.size(), kPrefix) != 0)
        return {};
    return header.substr(kPrefix.size());
}

// Lenient counterpart of QueryInRange: stoll throws on text that does not start with a number or
// does not fit, and the fallback is used instead of refusing the request.
std::int64_t QueryInt(const HttpRequest& request, const char* name, std::int64_t fallback) {
    const auto value = request.Param(name);
    if (!value)
        return fallback;
    try {
        return std::stoll(*value);
    } catch (...) {
        return fallback;
    }
}

// A query parameter that must be a whole number within [low, high] (fallback when absent);
// nullopt when it is malformed or outside.
std::optional<std::int64_t> QueryInRange(const HttpRequest& request, const char* name,
                                         std::int64_t fallback, std::int64_t low,
                                         std::int64_t high) {
    const auto text = request.Param(name);
    if (!text)
        return fallback;
    std::int64_t value = 0;
    const char* end = text->data() + text->size();
    const auto [stop, error] = std::from_chars(text->data(), end, value);
    // from_chars stops at the first character that is not part of the number, so "12x" is caught
    // by stop != end. A parameter that is present but empty is refused too; it does not count as
    // absent.
    if (error != std::errc() || stop != end || text->empty() || value < low || value > high)
        return std::nullopt;
    return value;
}

// Brings the core's differently typed results to the one type wrap can write, passing an error
// through unchanged.
template <typename T>
CoreResult<json> AsJson(CoreResult<T> answer) {
    if (!answer)
        return answer.error();
    return json(*answer);
}

// The body read as the route's request (refused with the reason the mapping gives), then the
// core's answer in JSON.
template <typename Request, typename Call>
CoreResult<json> WithRequest(const json& body, Call call) {
    std::string why;
    auto request = FromJson<Request>(body, &why);
    if (!request)
        return ApiError::InvalidParams(why);
    // call runs before this function returns, so the handlers below may capture their arguments by
    // reference.
    return AsJson(call(*request));
}

// For the leaderboard names the router has already checked the characters; what this adds there is
// the limit of 64.
bool ValidName(const std::string& name) {
    if (name.empty() || name.size() > 64)
        return false;
    for (const char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-')
            return false;
    return true;
}

}  // namespace

HttpApi::HttpApi(BackendCore& core, const HttpServerSettings& http, std::size_t concurrency)
    : core_(core),
      byAddress_(core.Settings().addressRate, core.Settings().addressBurst),
      byPlayer_(core.Settings().playerRate, core.Settings().playerBurst),
      gate_(concurrency) {
    // The table must be complete before the server exists, because Dispatch searches it without a
    // lock.
    Routes(http.version);
    server_ = std::make_unique<HttpServer>(
        http, [this](HttpRequest& request, HttpResponse& response) { Dispatch(request, response); },
        [](int status, const std::string& path) {
            // Only answers that no route wrote: bad framing, a body over the limit, a
            // connection over the limit, a handler that threw.
            HttpResponse response;
            // Other statuses are kept as the server chose them: a 413 goes out with code 1000 and
            // HTTP status 413.
            WriteError(response, path,
                       status == 503
                           ? ApiError{1503, "ServiceUnavailable", "Too many connections", 503}
                       : status == 500 ? ApiError::Internal()
                                       : ApiError{1000, "InvalidParams", "Bad request", status});
            return response;
        });
}

HttpApi::~HttpApi() = default;

int HttpApi::Bind(const std::string& host, int port, std::string* error) {
    return server_->Bind(host, port, error);
}

void HttpApi::Run() {
    server_->Run();
}

void HttpApi::Stop() {
    server_->Stop();
}

// Returns the first route whose method and path both match, or nullptr. A known path with the
// wrong method therefore ends as RouteNotFound too. The pointer refers into routes_, so the table
// must not change while requests are served.
const HttpApi::Route* HttpApi::Find(HttpRequest& request) const {
    const std::string_view path = request.path;
    for (const auto& route : routes_) {
        if (route.method != request.method || path.substr(0, route.prefix.size()) != route.prefix)
            continue;
        if (!route.segment) {
            // A whole route needs the exact path: "/v1/catalog/" does not match "/v1/catalog".
            if (path.size() == route.prefix.size())
                return &route;
            continue;
        }
        std::string_view rest = path.substr(route.prefix.size());
        // The segment between prefix and suffix may not be empty. "/v1/leaderboards/around-player"
        // leaves "around-player", 13 characters against a suffix of 14, so it falls through to the
        // plain leaderboard route as a statistic name.
        if (rest.size() <= route.suffix.size() ||
            rest.substr(rest.size() - route.suffix.size()) != route.suffix)
            continue;
        rest.remove_suffix(route.suffix.size());
        // A slash is in no route's punctuation, so a segment cannot span two path parts.
        // "wins/around-player" matches only the route with the suffix, whichever of the two
        // leaderboard routes comes first. The cast is needed because isalnum is undefined for
        // negative values.
        const bool fits = std::all_of(rest.begin(), rest.end(), [&](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) ||
                   route.segmentPunctuation.find(c) != std::string::npos;
        });
        if (fits) {
            request.routeParameter = std::string(rest);
            return &route;
        }
    }
    return nullptr;
}

void HttpApi::Dispatch(HttpRequest& request, HttpResponse& response) {
    const auto started = std::chrono::steady_clock::now();
    // Has to run before the handler, since it also stores the path's segment in
    // request.routeParameter.
    const Route* route = Find(request);
    if (route == nullptr)
        WriteError(response, request.path, ApiError::RouteNotFound());
    else
        route->handler(request, response);
    // The path without its query, and the player id: never a header, a body or a ticket.
    if (ServerLog::Enabled(LogLevel::kInfo))
        ServerLog::Info(fmt::format(
            "{} {} {} {:.1f} ms player {}", request.method, request.path, response.status,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                .count(),
            response.playerId.empty() ? "-" : response.playerId));
}

void HttpApi::Routes(const std::string& version) {
    // With kTicket, `player` holds the session ticket on the way in and the player it belongs
    // to (or nothing) on the way out.
    using CoreCall =
        std::function<CoreResult<json>(const HttpRequest&, std::string& player, const json&)>;
    // kOpen: no session; kPlayer: the handler gets the authenticated player id; kTicket: the
    // handler gets the session ticket and checks it itself, with the per-player limit.
    enum class Access { kOpen, kPlayer, kTicket };
    constexpr bool kSegment = true;
    constexpr bool kWhole = false;
    // Appends to the table in the order of the calls below, which is the order Find tries them in.
    const auto add = [this](const char* method, std::string prefix, bool segment,
                            std::string suffix, std::string punctuation, Handler handler) {
        routes_.push_back({method, std::move(prefix), segment, std::move(suffix),
                           std::move(punctuation), std::move(handler)});
    };
    // route is the metrics label.
    const auto wrap = [this](std::string route, Access access, CoreCall handler) {
        // Looked up once here, so requests skip the search by label. The handler keeps the
        // reference, so it must stay valid while later routes add their own labels. The lookup
        // also has to precede the move of route into the capture.
        Metrics::Route& counters = metrics_.For(route);
        return [this, &counters, route = std::move(route), access, handler = std::move(handler)](
                   const HttpRequest& request, HttpResponse& response) {
            // Taken before the gate, so time spent in Enter counts in the recorded duration. pass
            // lives until the handler returns and covers the whole request.
            const auto started = std::chrono::steady_clock::now();
            const auto pass = gate_.Enter();
            try {
                std::string player;
                // An empty request body is not parsed and stays an empty object, so routes without
                // input need no special case and routes with input see a request with no fields.
                json body = json::object();
                // The address limit comes first, so a refused caller costs neither parsing nor a
                // session lookup. The parse is told not to throw; bad JSON comes back as a
                // discarded value and becomes InvalidParams.
                if (!byAddress_.Allow(request.remoteAddress)) {
                    WriteError(response, route, ApiError::TooManyRequests());
                } else if (!request.body.empty() &&
                           (body = json::parse(request.body, nullptr, false)).is_discarded()) {
                    WriteError(response, route, ApiError::InvalidParams("The body is not JSON"));
                } else {
                    std::optional<ApiError> failure;
                    if (access == Access::kTicket) {
                        player = BearerTicket(request);
                    } else if (access == Access::kPlayer) {
                        // The player limit needs the id that authentication yields, so a request
                        // with a refused ticket counts against its address only.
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
                        // By now player holds the authenticated id, the raw ticket for kTicket, or
                        // nothing for kOpen.
                        auto answer = handler(request, player, body);
                        if (!answer)
                            WriteError(response, route, answer.error());
                        else
                            response.body = answer->dump();
                        // Set for Dispatch's log line whether the handler succeeded or not.
                        // Requests refused before the handler never get here and carry no player
                        // id.
                        response.playerId = std::move(player);
                    }
                }
            } catch (const std::exception& e) {
                // The exception's text goes to the log only; the client receives the general
                // internal error.
                ServerLog::Error(route + " failed: " + e.what());
                WriteError(response, route, ApiError::Internal());
            }
            // Placed after the try block so that refusals and caught exceptions are counted as
            // well. The duration is in seconds, while Dispatch logs milliseconds.
            counters.Record(
                response.status,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        };
    };

    // Needs no session, so only the address limit applies and the log line names no player.
    add("POST", "/v1/login/device", kWhole, "", "",
        wrap("login_device", Access::kOpen, [this](const auto&, const auto&, const json& body) {
            return WithRequest<DeviceLoginRequest>(
                body, [this](const auto& request) { return core_.LoginWithDevice(request); });
        }));
    // The body is not used here, but wrap still refuses one that is not JSON.
    add("POST", "/v1/rooms/token", kWhole, "", "",
        wrap("rooms_token", Access::kPlayer, [this](const auto&, const auto& player, const json&) {
            return AsJson(core_.RoomToken(player));
        }));
    // Script names may hold letters, digits and underscores: "daily_bonus" matches, "daily-bonus"
    // ends as RouteNotFound.
    add("POST", "/v1/scripts/", kSegment, "", "_",
        wrap("scripts", Access::kTicket,
             [this](const HttpRequest& request, std::string& player, const json& body) {
                 // The ticket is moved out and player cleared at once, because wrap copies player
                 // into the response for the log. If authentication fails, player stays empty and
                 // the ticket is not logged.
                 const std::string ticket = std::move(player);
                 player.clear();
                 // Stores the id before asking the limit, so a call over the rate is still logged
                 // with its player. It refers to locals of this handler and must not be called
                 // after the handler returns.
                 const BackendCore::Admission admit = [&](const std::string& who) {
                     player = who;
                     return byPlayer_.Allow(who);
                 };
                 std::string why;
                 const auto script = FromJson<ScriptRequest>(body, &why);
                 if (!script) {
                     // A caller still to be authenticated hears of that first.
                     auto who = core_.Authenticate(ticket);
                     if (!who)
                         return CoreResult<json>(who.error());
                     if (!admit(*who))
                         return CoreResult<json>(ApiError::TooManyRequests());
                     return CoreResult<json>(ApiError::InvalidParams(why));
                 }
                 // Passing the ticket and admit together leaves authentication and the limit to
                 // the core on this path, so neither is done here beforehand.
                 return AsJson(
                     core_.RunScriptWithTicket(ticket, admit, request.routeParameter, *script));
             }));
    add("POST", "/v1/player/display-name", kWhole, "", "",
        wrap("player_display_name", Access::kPlayer,
             [this](const auto&, const auto& player, const json& body) {
                 // Captures by reference, which holds because WithRequest makes the call before it
                 // returns.
                 return WithRequest<DisplayNameChange>(body, [&](const auto& change) {
                     return core_.SetDisplayName(player, change);
                 });
             }));
    add("GET", "/v1/player/profile", kWhole, "", "",
        wrap("player_profile", Access::kPlayer,
             [this](const auto&, const auto& player, const json&) {
                 return AsJson(core_.GetProfile(player));
             }));
    add("POST", "/v1/player/profile/language", kWhole, "", "",
        wrap("player_profile_language", Access::kPlayer,
             [this](const auto&, const auto& player, const json& body) {
                 return WithRequest<ProfileLanguageRequest>(body, [&](const auto& language) {
                     return core_.SetProfileLanguage(player, language);
                 });
             }));
    add("GET", "/v1/title/news", kWhole, "", "",
        wrap("title_news", Access::kPlayer,
             [this](const HttpRequest& request, const auto&, const json&) {
                 // Without a count, or with one that cannot be read, 10 is passed on.
                 return AsJson(core_.GetNews(QueryInt(request, "count", 10)));
             }));
    add("GET", "/v1/catalog", kWhole, "", "",
        wrap("catalog", Access::kPlayer,
             [this](const auto&, const auto&, const json&) { return AsJson(core_.GetCatalog()); }));
    add("GET", "/v1/stores/", kSegment, "", "_-",
        wrap("stores", Access::kPlayer,
             [this](const HttpRequest& request, const auto&, const json&) {
                 // Store ids may contain "-" as well as "_", unlike script names.
                 return AsJson(core_.GetStore(request.routeParameter));
             }));
    add("GET", "/v1/player/inventory", kWhole, "", "",
        wrap("player_inventory", Access::kPlayer,
             [this](const auto&, const auto& player, const json&) {
                 return AsJson(core_.GetInventory(player));
             }));
    add("POST", "/v1/purchases", kWhole, "", "",
        wrap("purchases", Access::kPlayer,
             [this](const auto&, const auto& player, const json& body) {
                 return WithRequest<PurchaseRequest>(body, [&](const auto& purchase) {
                     return core_.PurchaseItem(player, purchase);
                 });
             }));
    add("POST", "/v1/receipts/google", kWhole, "", "",
        wrap("receipts_google", Access::kPlayer,
             [this](const auto&, const auto& player, const json& body) {
                 return WithRequest<GoogleReceiptRequest>(body, [&](const auto& receipt) {
                     return core_.ValidateGoogleReceipt(player, receipt);
                 });
             }));
    add("POST", "/v1/receipts/ios", kWhole, "", "",
        wrap("receipts_ios", Access::kPlayer,
             [this](const auto&, const auto& player, const json& body) {
                 return WithRequest<IosReceiptRequest>(body, [&](const auto& receipt) {
                     return core_.ValidateIosReceipt(player, receipt);
                 });
             }));
    add("GET", "/v1/time", kWhole, "", "",
        wrap("time", Access::kPlayer,
             [this](const auto&, const auto&, const json&) -> CoreResult<json> {
                 // Time() returns a plain value and not a CoreResult, so it is converted directly
                 // instead of through AsJson. The route still requires a session.
                 return json(core_.Time());
             }));
    add("POST", "/v1/events", kWhole, "", "",
        wrap("events", Access::kPlayer, [this](const auto&, const auto& player, const json& body) {
            return WithRequest<PlayerEventsRequest>(
                body, [&](const auto& events) { return core_.AddEvents(player, events); });
        }));
    add("POST", "/v1/push/android", kWhole, "", "",
        wrap("push_android", Access::kPlayer,
             [this](const auto&, const auto& player, const json& body) {
                 return WithRequest<PushRegistrationRequest>(body, [&](const auto& push) {
                     // The platform is fixed by the route and not read from the body.
                     return core_.RegisterPush(player, "android", push);
                 });
             }));
    add("GET", "/v1/leaderboards/", kSegment, "/around-player", "_-",
        wrap("leaderboards_around", Access::kPlayer,
             [this](const HttpRequest& request, const auto& player,
                    const json&) -> CoreResult<json> {
                 const auto name = request.routeParameter;
                 if (!ValidName(name))
                     return ApiError::InvalidParams("Bad statistic name");
                 // Without max only one line is asked for, while the plain leaderboard below asks
                 // for 100.
                 const auto count = QueryInRange(request, "max", 1, 1, 100);
                 if (!count)
                     return ApiError::InvalidParams("max is a whole number from 1 to 100");
                 return AsJson(core_.LeaderboardAround(player, name, *count));
             }));
    add("GET", "/v1/leaderboards/", kSegment, "", "_-",
        wrap("leaderboards", Access::kPlayer,
             [this](const HttpRequest& request, const auto&, const json&) -> CoreResult<json> {
                 const auto name = request.routeParameter;
                 if (!ValidName(name))
                     return ApiError::InvalidParams("Bad statistic name");
                 const auto start = QueryInRange(request, "start", 0, 0, INT32_MAX);
                 const auto count = QueryInRange(request, "max", 100, 1, 100);
                 // The upper bounds keep the casts to 32 bits below exact: version=4294967295 is
                 // accepted and 4294967296 is refused.
                 const auto past = QueryInRange(request, "version", 0, 0, UINT32_MAX);
                 if (!start || !count || !past)
                     return ApiError::InvalidParams(
                         "start is a whole number from 0, max from 1 to 100, version from 0");
                 LeaderboardRequest board;
                 board.statisticName = name;
                 board.startPosition = static_cast<std::uint32_t>(*start);
                 board.maxResultsCount = static_cast<std::uint32_t>(*count);
                 // The fallback 0 only lets the check above pass. An absent version leaves the
                 // field at its default, so the core can tell it from an explicit version=0.
                 if (request.Param("version"))
                     board.version = static_cast<std::uint32_t>(*past);
                 return AsJson(core_.Leaderboard(board));
             }));
    // Registered without wrap, so probes pass no gate, rate limit or session check and do not
    // appear in the route metrics. version is captured by copy because the parameter is a
    // reference that need not outlive this call.
    add("GET", "/healthz", kWhole, "", "",
        [this, version](const HttpRequest&, HttpResponse& response) {
            if (core_.Healthy()) {
                response.body = json{{"status", "ok"}, {"version", version}}.dump();
            } else {
                response.status = 503;
                response.body =
                    json{{"status", "database unavailable"}, {"version", version}}.dump();
            }
        });
    // Also without wrap, so reading the metrics does not change them.
    add("GET", "/metrics", kWhole, "", "",
        [this, version](const HttpRequest&, HttpResponse& response) {
            response.body =
                "# HELP zephurra_backend_build_info The program's version\n"
                "# TYPE zephurra_backend_build_info gauge\n"
                "zephurra_backend_build_info{version=\"" +
                version + "\"} 1\n" + metrics_.Render();
            response.contentType = "text/plain; version=0.0.4";
        });
}

}  // namespace backend
