#pragma once
// Plain debug text lines. The default sink writes to standard error; tests install a
// LogCapture to read what was written. Nothing in the game depends on the log's content,
// but some lines are the system's documented messages, so their text is kept exact.

#include <fmt/format.h>

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
  public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view line) { Write(LogLevel::Info, line); }
    static void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
    static void Error(std::string_view line) { Write(LogLevel::Error, line); }

    template <typename... T>
    static void Infof(fmt::format_string<T...> format, T&&... args) {
        Write(LogLevel::Info, fmt::format(format, std::forward<T>(args)...));
    }
    template <typename... T>
    static void Warningf(fmt::format_string<T...> format, T&&... args) {
        Write(LogLevel::Warning, fmt::format(format, std::forward<T>(args)...));
    }
    template <typename... T>
    static void Errorf(fmt::format_string<T...> format, T&&... args) {
        Write(LogLevel::Error, fmt::format(format, std::forward<T>(args)...));
    }

    static void Write(LogLevel level, std::string_view line);

    // Replaces the sink and returns the previous one; an empty sink restores the default.
    static Sink SetSink(Sink sink);
};

// Collects every line written while it lives; the lines are not passed on to the previous sink.
class LogCapture {
  public:
    struct Line {
        LogLevel level;
        std::string text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> Lines() const;
    // True when some captured line contains the given text.
    bool Contains(std::string_view text) const;
    // How many captured lines contain the given text.
    std::size_t Count(std::string_view text) const;
    void Clear();

  private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
    Log::Sink previous_;
};

}  // namespace engine
