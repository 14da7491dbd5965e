#pragma once
// A request as the HTTP layer hands it to the routes, and the answer a route gives back. Plain
// values, so the routes know nothing of the HTTP library.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace backend {

struct HttpRequest {
    std::string method;
    // Percent-decoded, without the query.
    std::string path;
    // As sent, after the '?'.
    std::string query;
    // Names and values as sent.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string remoteAddress;
    // The variable path segment of the route that matched ("/v1/scripts/{name}"), set by the
    // router.
    std::string routeParameter;

    // The first header of that name (any case), or empty.
    std::string Header(std::string_view name) const;
    // The first query parameter of that name, percent-decoded ('+' is a space).
    std::optional<std::string> Param(std::string_view name) const;
};

struct HttpResponse {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    // The signed-in player the request was made for, for the request log; empty when none.
    std::string playerId;
};

// %xx sequences decoded; with plusIsSpace (query strings) '+' too. A malformed sequence stays
// as it is.
std::string PercentDecode(std::string_view text, bool plusIsSpace);

}  // namespace backend
