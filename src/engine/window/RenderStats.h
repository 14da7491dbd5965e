#pragma once
// What the last drawn frame held, and the GL errors its passes raised (glGetError is read after
// each pass), for tests and the frame-time figures.

#include <string>

namespace engine {

struct RenderStats {
    int cameras = 0;
    int meshes = 0;
    int outlines = 0;
    int lines = 0;
    int particles = 0;
    int graphics = 0;
    int glyphs = 0;
    int drawCalls = 0;
    // Errors since the renderer was made, and the first one with the pass that raised it.
    int glErrors = 0;
    std::string firstGlError;
};

}  // namespace engine
