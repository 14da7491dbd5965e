/*
 * Lays environment variables over a set of default settings. A variable that is unset, empty or,
 * for the numbers, malformed leaves the default untouched and reports nothing.
 */
#include "services/backend/client/ClientSettings.h"

#include <charconv>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace backend {
namespace {

// An empty variable counts as unset. The text is copied because a later change of the environment
// may invalidate getenv's pointer.
std::optional<std::string> Variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    return std::string(value);
}

// A positive whole number up to limit, or nothing.
std::optional<long long> Positive(const std::optional<std::string>& text, long long limit) {
    if (!text)
        return std::nullopt;
    long long value = 0;
    const auto* end = text->data() + text->size();
    const auto [ptr, ec] = std::from_chars(text->data(), end, value);
    // The whole text must be digits: "8x" stops before the end and is refused, as is " 8", since
    // from_chars skips no spaces.
    if (ec != std::errc() || ptr != end || value <= 0 || value > limit)
        return std::nullopt;
    return value;
}

}  // namespace

ClientSettings ClientSettings::FromEnvironment() {
    return FromEnvironment(ClientSettings{});
}

ClientSettings ClientSettings::FromEnvironment(ClientSettings defaults) {
    if (auto url = Variable("ZEPHURRA_BACKEND_URL"))
        defaults.baseUrl = *url;
    if (auto title = Variable("ZEPHURRA_BACKEND_TITLE_ID"))
        defaults.titleId = *title;
    // Values past the limit are ignored, not clamped: "64" is taken, "65" keeps the default.
    if (auto workers = Positive(Variable("ZEPHURRA_BACKEND_WORKERS"), 64))
        defaults.workerThreads = static_cast<std::size_t>(*workers);
    if (auto timeout = Positive(Variable("ZEPHURRA_BACKEND_TIMEOUT_MS"), 600000))
        defaults.requestTimeout = std::chrono::milliseconds(*timeout);
    return defaults;
}

}  // namespace backend
