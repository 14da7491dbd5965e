#pragma once
// Drains glGetError after a pass into the frame's statistics.

#include "engine/window/RenderStats.h"

namespace engine {

// True when the pass raised no error.
bool CheckGlErrors(const char* pass, RenderStats& stats);

}  // namespace engine
