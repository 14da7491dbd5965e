#pragma once
// The backend's address split into what the HTTP client needs: "http://host:port" and the path
// prefix every route is appended to.

#include <optional>
#include <string>
#include <string_view>

namespace backend {

struct BaseUrl {
    std::string schemeHostPort;  // "http://127.0.0.1:8080"
    std::string pathPrefix;      // "" or "/game", never ending in '/'

    // nullopt (and the reason in error) unless text is http(s)://host[:port][/path] with no
    // user, query or fragment.
    static std::optional<BaseUrl> Parse(std::string_view text, std::string* error = nullptr);
};

}  // namespace backend
