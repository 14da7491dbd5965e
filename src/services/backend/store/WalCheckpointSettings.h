#pragma once
// When the SQLite write-ahead log is copied back into the database file.

#include <cstdint>

namespace backend {

struct WalCheckpointSettings {
    // A background copy starts once the log holds this many pages (SQLite's own threshold);
    // 0 leaves checkpoints to SQLite, inside the commit that fills the log.
    std::int64_t startPages = 1000;
    // Past this many pages the committing writer checkpoints the log itself, so the file stays
    // bounded even when the background copy cannot keep up.
    std::int64_t limitPages = 8000;
};

}  // namespace backend
