#include "services/backend/server/core/ServerLog.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>

namespace backend {
namespace {

std::atomic<LogLevel> minimum{LogLevel::kInfo};

// Info and debug lines are batched and written by one thread every 50 ms: a write and a flush
// per line under one lock made every request thread queue for the terminal or pipe (there is a
// request log line per call). Warnings, errors and the announcement are written at once, after
// the lines that wait, so nothing is reordered within a stream and nothing urgent is held back.
class LineWriter {
  public:
    LineWriter() : flusher_([this] { Run(); }) {}
    ~LineWriter() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        flusher_.join();
    }

    void Add(std::string&& line) {
        std::lock_guard lock(mutex_);
        pending_ += line;
        if (pending_.size() >= kFlushBytes)
            wake_.notify_one();
    }
    void WriteNow(std::FILE* out, const std::string& line) {
        std::lock_guard lock(mutex_);
        std::lock_guard writing(output_);
        WriteOut(pending_);
        pending_.clear();
        std::fputs(line.c_str(), out);
        std::fflush(out);
    }

  private:
    static constexpr std::size_t kFlushBytes = 64 * 1024;
    static constexpr auto kFlushEvery = std::chrono::milliseconds(50);

    void Run() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            wake_.wait_for(lock, kFlushEvery,
                           [this] { return stopping_ || pending_.size() >= kFlushBytes; });
            if (pending_.empty())
                continue;
            std::string batch;
            batch.swap(pending_);
            // The output is taken before the lines are let go, so a line written at once
            // cannot overtake this batch; request threads keep adding lines meanwhile.
            std::unique_lock writing(output_);
            lock.unlock();
            WriteOut(batch);
            writing.unlock();
            lock.lock();
        }
        std::lock_guard writing(output_);
        WriteOut(pending_);
        pending_.clear();
    }
    static void WriteOut(const std::string& text) {
        if (text.empty())
            return;
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }

    std::mutex mutex_;
    std::mutex output_;  // taken after mutex_: one writer at a time, in the lines' order
    std::condition_variable wake_;
    std::string pending_;
    bool stopping_ = false;
    std::thread flusher_;
};

LineWriter& Writer() {
    static LineWriter writer;
    return writer;
}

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
    Print(LogLevel::kInfo, line, true);
}

void ServerLog::Write(LogLevel level, std::string_view line) {
    if (Enabled(level))
        Print(level, line, false);
}

void ServerLog::Print(LogLevel level, std::string_view line, bool announce) {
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
    char head[48];
    std::snprintf(head, sizeof head, "%s.%03dZ %s ", stamp, static_cast<int>(millis), Name(level));
    std::string entry = head + clean + '\n';
    if (level == LogLevel::kError)
        Writer().WriteNow(stderr, entry);
    else if (level == LogLevel::kWarn || announce)
        Writer().WriteNow(stdout, entry);
    else
        Writer().Add(std::move(entry));
}

}  // namespace backend
