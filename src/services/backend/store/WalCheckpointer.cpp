/*
 * Splits checkpoint work between a copying thread and the writer's commit hook. Commits report the
 * log's length to AfterCommit, which moves phase_ from idle to wanted; CopyLoop does the bulk copy
 * and sets it to copied, and a later commit finishes the rest or asks for another round. mutex_
 * guards the phase and copying_ the bulk copy, and neither is held while taking the other.
 */
#include "services/backend/store/WalCheckpointer.h"

#include <algorithm>
#include <chrono>

namespace backend {

WalCheckpointer::WalCheckpointer(SqliteDatabase& writer, std::unique_ptr<SqliteDatabase> copier,
                                 WalCheckpointSettings settings)
    : writer_(writer),
      copier_(std::move(copier)),
      settings_(settings),
      finishPages_(std::max<std::int64_t>(16, settings.startPages / 8)) {
    thread_ = std::thread([this] { CopyLoop(); });
    writer_.OnWalCommit([this](std::int64_t frames) { AfterCommit(frames); });
}

WalCheckpointer::~WalCheckpointer() {
    // Unhooked first, so later commits do not call into an object being torn down.
    writer_.OnWalCommit({});
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void WalCheckpointer::AfterCommit(std::int64_t frames) {
    if (frames >= settings_.limitPages) {
        std::lock_guard copying(copying_);
        writer_.Checkpoint(SqliteDatabase::CheckpointMode::kRestart);
        return;
    }
    std::unique_lock lock(mutex_);
    if (phase_ == Phase::kIdle && frames >= settings_.startPages) {
        phase_ = Phase::kWanted;
        lock.unlock();
        wake_.notify_one();
    } else if (phase_ == Phase::kCopied) {
        // With startPages 4000 finishPages_ is 500: after 4100 copied frames, a log of 4300 is
        // finished here, one of 4700 is copied again.
        if (frames - copiedFrames_ > finishPages_) {
            // Writers outran the copy: another bulk round first.
            phase_ = Phase::kWanted;
            lock.unlock();
            wake_.notify_one();
            return;
        }
        phase_ = Phase::kIdle;
        lock.unlock();
        // A failure (another process checkpointing) leaves the log to the next round.
        writer_.Checkpoint(SqliteDatabase::CheckpointMode::kRestart);
    }
}

void WalCheckpointer::CopyLoop() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stop_ || phase_ == Phase::kWanted; });
        if (stop_)
            return;
        phase_ = Phase::kCopying;
        // Released during the copy, so commits can still report meanwhile.
        lock.unlock();
        Outcome<SqliteDatabase::WalProgress> progress = StoreError{};
        {
            std::lock_guard copying(copying_);
            progress = copier_->Checkpoint(SqliteDatabase::CheckpointMode::kPassive);
        }
        lock.lock();
        if (progress) {
            copiedFrames_ = progress->copiedFrames;
            phase_ = Phase::kCopied;
            continue;
        }
        // Another process is checkpointing or the file is unwell: pause, so the commits that
        // ask again do not keep this thread spinning.
        phase_ = Phase::kIdle;
        // A request made during the pause stays in phase_ and is served after it.
        wake_.wait_for(lock, std::chrono::milliseconds(10), [this] { return stop_; });
    }
}

}  // namespace backend
