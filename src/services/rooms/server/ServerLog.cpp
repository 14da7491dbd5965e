/*
 * Writes log entries as single lines with a UTC timestamp and a level name. The public logging
 * calls all funnel into Write, which drops entries below a shared atomic minimum, builds the text
 * from locals and takes the mutex for the output alone. SetLevel can change that minimum from any
 * thread while others log.
 */
#include "services/rooms/server/ServerLog.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace rooms {

namespace {

std::atomic<LogLevel> minimum{LogLevel::kInfo};
std::mutex logMutex;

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

// With always set the threshold is skipped, so Announce still prints its INFO line when the
// minimum is kError.
void Write(LogLevel level, std::string_view line, bool always = false) {
    if (!always && level < minimum.load(std::memory_order_relaxed)) {
        return;
    }
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    // strftime has no field below seconds, so the milliseconds are taken separately: 1700000000042
    // ms since the epoch leaves 42, printed as ".042".
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &tm);
    // Lines carry client-chosen text (player ids); one entry must stay one line.
    std::string clean(line);
    for (char& c : clean) {
        // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and
        // would turn into '?'.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = '?';
        }
    }
    std::FILE* out = level == LogLevel::kError ? stderr : stdout;
    std::lock_guard lock(logMutex);
    std::fprintf(out, "%s.%03dZ %s %s\n", stamp, static_cast<int>(ms.count()), Name(level),
                 clean.c_str());
    // Flushed per entry, as stdout is usually fully buffered when it is a pipe or a file.
    std::fflush(out);
}

}  // namespace

void ServerLog::SetLevel(LogLevel level) {
    minimum.store(level, std::memory_order_relaxed);
}

// Matches exact lower-case names; "INFO" or an empty name gives nullopt, and the caller picks the
// fallback.
std::optional<LogLevel> ServerLog::ParseLevel(std::string_view name) {
    if (name == "debug") {
        return LogLevel::kDebug;
    }
    if (name == "info") {
        return LogLevel::kInfo;
    }
    if (name == "warn") {
        return LogLevel::kWarn;
    }
    if (name == "error") {
        return LogLevel::kError;
    }
    return std::nullopt;
}

void ServerLog::Debug(std::string_view line) {
    Write(LogLevel::kDebug, line);
}
void ServerLog::Info(std::string_view line) {
    Write(LogLevel::kInfo, line);
}
void ServerLog::Warn(std::string_view line) {
    Write(LogLevel::kWarn, line);
}
void ServerLog::Error(std::string_view line) {
    Write(LogLevel::kError, line);
}
void ServerLog::Announce(std::string_view line) {
    Write(LogLevel::kInfo, line, true);
}

}  // namespace rooms
