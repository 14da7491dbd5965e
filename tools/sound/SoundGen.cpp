// zephurra-soundgen: synthesises every clip of the game into a folder of 16-bit mono WAVs.
//
//   zephurra-soundgen <out dir>
//
// Deterministic: seeded noise only, so the same build gives the same files.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "Sounds.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: zephurra-soundgen <out dir>\n";
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code code;
    std::filesystem::create_directories(out, code);
    auto clips = synth::Effects();
    clips["BGM1"] = synth::BattleMusic;
    clips["BGM2"] = synth::HomeMusic;
    int failed = 0;
    for (auto& [name, make] : clips) {
        synth::Track track = make();
        if (name != "BGM1" && name != "BGM2")
            track.Finish(0.9f);
        if (!track.WriteWav((out / (name + ".wav")).string())) {
            std::cerr << "zephurra-soundgen: " << name << ".wav can't be written\n";
            ++failed;
        }
    }
    if (failed > 0)
        return 1;
    std::ofstream(out / "sounds.stamp") << clips.size() << " sounds\n";
    return 0;
}
