#pragma once
// BenchServers: zephurra-backend and zephurra-rooms on loopback for a bench, the way
// scripts/play starts them: the backend on a fresh SQLite file in a folder of the bench's own,
// migrated and seeded with the title content, both with one shared room-token secret. The
// including target defines ZEPHURRA_BACKEND_BINARY, ZEPHURRA_ROOMS_BINARY and
// ZEPHURRA_TITLE_DIR.

#include <filesystem>
#include <string>

#include "ChildProcess.h"

namespace zephurra::bench {

struct BenchServers {
    rooms::bench::ChildProcess backend;
    rooms::bench::ChildProcess rooms;
    int backendPort = 0;
    int roomsPort = 0;

    // Empty when both listen, else why not. A faster game clock sends more per real second;
    // the room server's rate limit follows timeScale.
    std::string Start(const std::filesystem::path& dir, double timeScale = 1.0);
    std::string BackendUrl() const;
    std::string RoomsAddress() const;
    void Stop();
};

// A fresh folder under the system's temporary one, named after the bench.
std::filesystem::path BenchTempDir(const std::string& bench);

}  // namespace zephurra::bench
