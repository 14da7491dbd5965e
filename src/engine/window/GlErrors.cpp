#include "engine/window/GlErrors.h"

#include <epoxy/gl.h>
#include <fmt/format.h>

#include "engine/core/Log.h"

namespace engine {

bool CheckGlErrors(const char* pass, RenderStats& stats) {
    bool clean = true;
    // GL keeps one flag per error kind; a handful of reads empties them all.
    for (int i = 0; i < 16; ++i) {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR)
            break;
        clean = false;
        if (stats.glErrors++ == 0) {
            stats.firstGlError = fmt::format("{}: GL error 0x{:04x}", pass, error);
            Log::Errorf("render: {}", stats.firstGlError);
        }
    }
    return clean;
}

}  // namespace engine
