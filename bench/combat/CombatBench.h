#pragma once
// One offline battle on a stage: the local player autopiloted through the input path, every
// other tank a bot of the room driven by the autopilot's plan, stepped at 30 frames a second
// on the manual clock, each frame timed.

#include <cstdint>
#include <filesystem>
#include <string>

namespace zephurra::bench {

struct CombatOptions {
    int tanks = 6;
    double seconds = 60;
    std::string stage = "stage1";
    std::uint32_t seed = 1;
    std::filesystem::path assetsDir;
};

struct CombatFigures {
    int frames = 0;
    double p50Micros = 0;
    double p99Micros = 0;
    double maxMicros = 0;
    // Shots sent ("RPCfire"; a burst of weapon 3 is one shot of three shells), hits reported
    // ("RPCdamage") and kills counted in the roster, over the measured frames.
    int shellsFired = 0;
    int hits = 0;
    int kills = 0;
    // Shots the local player asked for through the fire control.
    int playerTaps = 0;
    int playerAutoAims = 0;
};

// False with a reason when the battle cannot be set up.
bool RunCombat(const CombatOptions& options, CombatFigures& figures, std::string& error);

}  // namespace zephurra::bench
