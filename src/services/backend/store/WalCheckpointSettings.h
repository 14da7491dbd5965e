#pragma once
// When the SQLite write-ahead log is copied back into the database file.

#include <cstdint>

namespace backend {

struct WalCheckpointSettings {
    // A background copy starts once the log holds this many pages (~16 MB with 4 KiB pages;
    // four times SQLite's own threshold, so a page written again and again is copied and
    // synced less often); 0 leaves checkpoints to SQLite, inside the commit that fills the log.
    std::int64_t startPages = 4000;
    // Past this many pages the committing writer checkpoints the log itself, so the file stays
    // bounded even when the background copy cannot keep up.
    std::int64_t limitPages = 32000;
};

}  // namespace backend
