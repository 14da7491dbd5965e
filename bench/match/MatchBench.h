#pragma once
// MatchBench: one headless match of one autopiloted player and five bots over a real
// zephurra-backend and zephurra-rooms, with the CPU time of the three processes sampled from
// /proc when the match starts playing and when it ends; and the time scripts/play takes from
// its start to the countdown and to the printed summary.

#include <nlohmann/json.hpp>

#include <string>

namespace zephurra::bench {

struct MatchBenchOptions {
    std::string mode = "team";
    double timeScale = 1.0;
    std::uint32_t seed = 1;
};

class MatchBench {
  public:
    // The figures, or an object with "error".
    static nlohmann::ordered_json RunMatch(const MatchBenchOptions& options);
    static nlohmann::ordered_json RunPlayScript(const MatchBenchOptions& options);
};

}  // namespace zephurra::bench
