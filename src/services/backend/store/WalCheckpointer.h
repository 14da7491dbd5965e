#pragma once
// Keeps checkpoints of a SQLite write-ahead log out of the commits. A thread with its own
// connection does the bulk copy, which blocks no writer; the few frames committed meanwhile are
// copied by the next committing writer, which still holds the Store's writer mutex, in a pass
// that also waits out the log's readers, so the writer after it starts the log over. A log past
// the limit is checkpointed by the writer that finds it so, as SQLite itself would.

#include "services/backend/store/SqliteDatabase.h"
#include "services/backend/store/WalCheckpointSettings.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace backend {

class WalCheckpointer {
  public:
    // `writer` is the only connection that writes, one commit at a time, and outlives this.
    WalCheckpointer(SqliteDatabase& writer, std::unique_ptr<SqliteDatabase> copier,
                    WalCheckpointSettings settings);
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

  private:
    enum class Phase { kIdle, kWanted, kCopying, kCopied };

    void AfterCommit(std::int64_t frames);
    void CopyLoop();

    SqliteDatabase& writer_;
    std::unique_ptr<SqliteDatabase> copier_;
    WalCheckpointSettings settings_;
    // Frames left over from the bulk copy that a writer copies while others wait.
    std::int64_t finishPages_;
    // Held for each bulk copy, so a writer past the limit waits for it instead of failing on
    // SQLite's checkpoint lock.
    std::mutex copying_;
    std::mutex mutex_;
    std::condition_variable wake_;
    Phase phase_ = Phase::kIdle;
    std::int64_t copiedFrames_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace backend
