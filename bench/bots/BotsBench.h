#pragma once
// BotsBench: seeded headless matches, each in an engine and an offline room of its own, through
// the whole match flow (lobby, seating with five bots, countdown, play, end). The local player
// is the autopilot, through the stick and the fire control; the bots are the game's own. The
// stage turns over 1, 2, 3 from match to match.

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace zephurra::bench {

struct BotsBenchOptions {
    int matches = 50;
    std::string mode = "team";
    std::uint32_t seed = 1;
    // A match still running after this many game seconds of play counts as a draw.
    double maxSeconds = 400;
};

class BotsBench {
  public:
    // The figures, or an object with "error".
    static nlohmann::ordered_json Run(const BotsBenchOptions& options);
};

}  // namespace zephurra::bench
