/*
 * Sends log lines to one replaceable process-wide sink, or to standard error when none is set.
 * LogCapture installs itself as that sink and puts the earlier one back when destroyed. One mutex
 * guards the sink, and each capture has its own for its lines.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace engine {
namespace {

std::mutex& SinkMutex() {
    static std::mutex mutex;
    return mutex;
}

Log::Sink& CurrentSink() {
    static Log::Sink sink;
    return sink;
}

void DefaultSink(LogLevel level, std::string_view line) {
    const char* prefix = level == LogLevel::Error     ? "error: "
                         : level == LogLevel::Warning ? "warning: "
                                                      : "";
    // The view need not end in a null character, so its length is passed explicitly.
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
}

}  // namespace

void Log::Write(LogLevel level, std::string_view line) {
    // The sink is copied under the lock and called outside it, so a sink may itself log or call
    // SetSink without deadlocking.
    Sink sink;
    {
        std::lock_guard lock(SinkMutex());
        sink = CurrentSink();
    }
    if (sink) {
        sink(level, line);
    } else {
        DefaultSink(level, line);
    }
}

Log::Sink Log::SetSink(Sink sink) {
    std::lock_guard lock(SinkMutex());
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

LogCapture::LogCapture() {
    previous_ = Log::SetSink([this](LogLevel level, std::string_view line) {
        std::lock_guard lock(mutex_);
        lines_.push_back({level, std::string(line)});
    });
}

LogCapture::~LogCapture() {
    // Nested captures must end in reverse order, or a stale sink is put back.
    Log::SetSink(std::move(previous_));
}

std::vector<LogCapture::Line> LogCapture::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool LogCapture::Contains(std::string_view text) const {
    return Count(text) > 0;
}

std::size_t LogCapture::Count(std::string_view text) const {
    std::lock_guard lock(mutex_);
    std::size_t count = 0;
    for (const auto& line : lines_) {
        // A line counts once however often it holds the text.
        if (line.text.find(text) != std::string::npos)
            ++count;
    }
    return count;
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace engine
