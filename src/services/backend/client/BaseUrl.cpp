/*
 * Splits the backend's address into the part that opens a connection and the path prefix for the
 * routes. Parse cuts the text from left to right, checks each piece and returns at the first
 * failure through Fail, which passes the reason on.
 */
#include "services/backend/client/BaseUrl.h"

#include <cctype>
#include <charconv>

namespace backend {
namespace {

std::optional<BaseUrl> Fail(std::string* error, const char* why) {
    if (error != nullptr)
        *error = why;
    return std::nullopt;
}

// The cast is needed because isalnum is undefined for a negative char. '@' and '[' are not in the
// list, so user names and bracketed IPv6 addresses are refused.
bool HostCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
}

// '?', '#' and '%' are not in the list, so queries, fragments and percent-encoded paths are
// refused.
bool PathCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '.' || c == '-' ||
           c == '_' || c == '~';
}

}  // namespace

std::optional<BaseUrl> BaseUrl::Parse(std::string_view text, std::string* error) {
    std::string_view scheme;
    for (std::string_view candidate : {"http://", "https://"}) {
        if (text.substr(0, candidate.size()) == candidate) {
            scheme = candidate;
            break;
        }
    }
    if (scheme.empty())
        return Fail(error, "the URL must start with http:// or https://");
    std::string_view rest = text.substr(scheme.size());
    const auto slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    std::string_view path =
        slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);

    std::string_view host = authority;
    const auto colon = authority.rfind(':');
    if (colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        const auto port = authority.substr(colon + 1);
        int number = 0;
        const auto [ptr, ec] = std::from_chars(port.data(), port.data() + port.size(), number);
        // "80x" fails because ptr stops at the x, "99999999999" by overflow in ec, and "70000" by
        // the range.
        if (port.empty() || ec != std::errc() || ptr != port.data() + port.size() || number < 1 ||
            number > 65535)
            return Fail(error, "the port must be a number from 1 to 65535");
    }
    if (host.empty())
        return Fail(error, "the URL has no host");
    for (const char c : host)
        if (!HostCharacter(c))
            return Fail(error, "the host holds a character that is not allowed");
    for (const char c : path)
        if (!PathCharacter(c))
            return Fail(error, "the path holds a character that is not allowed");
    // "/game//" becomes "/game" and "/" becomes "", so appending "/v1/time" gives no double slash.
    while (!path.empty() && path.back() == '/')
        path.remove_suffix(1);

    BaseUrl url;
    url.schemeHostPort = std::string(scheme) + std::string(authority);
    url.pathPrefix = std::string(path);
    return url;
}

}  // namespace backend
