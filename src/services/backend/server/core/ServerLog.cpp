#include "services/backend/server/core/ServerLog.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace backend {
namespace {

std::atomic<LogLevel> minimum{LogLevel::kInfo};
std::mutex writing;

const char* Name(LogLevel level) {
    switch (level) {
        case LogLevel::kDebug:
            return "DEBUG";
        case LogLevel::kInfo:
            return "INFO";
        case LogLevel::kWarn:
            return "WARN";
        case LogLevel::kError:
            return "ERROR";
    }
    return "INFO";
}

}  // namespace

void ServerLog::SetLevel(LogLevel level) {
    minimum.store(level, std::memory_order_relaxed);
}

bool ServerLog::Enabled(LogLevel level) {
    return level >= minimum.load(std::memory_order_relaxed);
}

std::optional<LogLevel> ServerLog::ParseLevel(std::string_view name) {
    if (name == "debug")
        return LogLevel::kDebug;
    if (name == "info")
        return LogLevel::kInfo;
    if (name == "warn")
        return LogLevel::kWarn;
    if (name == "error")
        return LogLevel::kError;
    return std::nullopt;
}

void ServerLog::Announce(std::string_view line) {
    Print(LogLevel::kInfo, line);
}

void ServerLog::Write(LogLevel level, std::string_view line) {
    if (Enabled(level))
        Print(level, line);
}

void ServerLog::Print(LogLevel level, std::string_view line) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
    // Lines carry text a client chose (paths, ids); one entry must stay one line.
    std::string clean(line);
    for (char& c : clean)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    std::FILE* out = level == LogLevel::kError ? stderr : stdout;
    std::lock_guard lock(writing);
    std::fprintf(out, "%s.%03dZ %s %s\n", stamp, static_cast<int>(millis), Name(level),
                 clean.c_str());
    std::fflush(out);
}

}  // namespace backend
