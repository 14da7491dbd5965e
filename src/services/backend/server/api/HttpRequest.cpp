/*
 * Looks up headers and query parameters by scanning the stored request on each call, with no index
 * built beforehand. The query stays encoded until Param has split it, so an encoded & or = inside
 * a value is not taken for a separator.
 */
#include "services/backend/server/api/HttpRequest.h"

#include <strings.h>

namespace backend {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string PercentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Two characters must follow the %, so "%4" at the end is copied as it stands. "%41" gives
        // 4 * 16 + 1 = 65, 'A', and the extra step of 2 skips both digits.
        if (c == '%' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(plusIsSpace && c == '+' ? ' ' : c);
    }
    return out;
}

std::string HttpRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0)
            return value;
    return {};
}

std::optional<std::string> HttpRequest::Param(std::string_view name) const {
    std::string_view rest = query;
    while (!rest.empty()) {
        const auto end = rest.find('&');
        const std::string_view pair = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const auto equals = pair.find('=');
        const std::string_view key = pair.substr(0, equals);
        if (PercentDecode(key, true) != name)
            continue;
        // A key without an equals sign yields an empty string, so callers can tell it from a
        // missing one (nullopt).
        return equals == std::string_view::npos ? std::string()
                                                : PercentDecode(pair.substr(equals + 1), true);
    }
    return std::nullopt;
}

}  // namespace backend
