#include "services/rooms/server/ServerLog.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace rooms {

namespace {

std::mutex logMutex;

void Write(const char* level, std::string_view line) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &tm);
    // Lines carry client-chosen text (player ids); one entry must stay one line.
    std::string clean(line);
    for (char& c : clean) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = '?';
        }
    }
    std::lock_guard lock(logMutex);
    std::fprintf(stdout, "%s.%03dZ %s %s\n", stamp, static_cast<int>(ms.count()), level,
                 clean.c_str());
    std::fflush(stdout);
}

}  // namespace

void ServerLog::Info(std::string_view line) {
    Write("INFO", line);
}
void ServerLog::Warn(std::string_view line) {
    Write("WARN", line);
}
void ServerLog::Error(std::string_view line) {
    Write("ERROR", line);
}

}  // namespace rooms
