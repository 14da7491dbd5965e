#pragma once
// AI: the driver of a bot's tank. For now it holds what seating needs: the bot names and the
// shuffle by the room's name, so every client names the filler bots alike. The driving joins
// it with the bots.

#include <array>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace zephurra {

class AI : public engine::Component {
  public:
    static const std::array<std::string, 64> nameList;
    // nameList in the order of the last ShuffleName.
    static inline std::vector<std::string> shuffledNameList;

    // The order depends only on the list and the seed.
    static void ShuffleName(const std::string& seed);
    // The name after nameIndex in the shuffled list; the first one past the end.
    static std::string GetRandomName(int nameIndex);
};

}  // namespace zephurra
