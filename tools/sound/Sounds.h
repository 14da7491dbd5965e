#pragma once
// The game's sounds by clip name: the effects and the two music tracks.

#include <functional>
#include <map>
#include <string>

#include "Synth.h"

namespace synth {

std::map<std::string, std::function<Track()>> Effects();
// Battle music: an 8-bar intro, then 40 bars that the game loops between 16.005 s and 95.9 s,
// and one more bar after the loop's end that repeats the loop's first, so the frame that
// notices the end lands on the same music it jumps back to.
Track BattleMusic();
// Home music: 16 calm bars that loop whole.
Track HomeMusic();

}  // namespace synth
