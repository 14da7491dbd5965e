#pragma once
// The server's log: one line an entry, "2026-12-25T02:03:18.123Z LEVEL message" in UTC; errors
// go to stderr, the rest to stdout. The room server writes the same lines. Never given a
// ticket, a token or a secret. Info and debug lines reach stdout within 50 ms (a writer thread
// batches them); warnings, errors and the announcement are written at once.

#include <optional>
#include <string_view>

namespace backend {

enum class LogLevel { kDebug, kInfo, kWarn, kError };

class ServerLog {
  public:
    // Entries below the level are dropped (default info).
    static void SetLevel(LogLevel level);
    static bool Enabled(LogLevel level);
    // "debug", "info", "warn" or "error".
    static std::optional<LogLevel> ParseLevel(std::string_view name);

    static void Debug(std::string_view line) { Write(LogLevel::kDebug, line); }
    static void Info(std::string_view line) { Write(LogLevel::kInfo, line); }
    static void Warn(std::string_view line) { Write(LogLevel::kWarn, line); }
    static void Error(std::string_view line) { Write(LogLevel::kError, line); }
    // An info line written at any level: the one that says where the server listens, which
    // scripts and supervisors wait for.
    static void Announce(std::string_view line);
    static void Write(LogLevel level, std::string_view line);

  private:
    static void Print(LogLevel level, std::string_view line, bool announce);
};

}  // namespace backend
