/*
 * Builds the GPU cache, scene renderer, glyph atlas and canvas renderer, and runs scene then
 * canvas for each frame. Both renderers work through the one GPU cache and add to the one stats
 * record. Screenshots draw a fresh frame and read it back.
 */
#include "engine/window/Renderer.h"

#include <epoxy/gl.h>

#include "engine/core/Log.h"
#include "engine/ui/TextMeasurer.h"
#include "engine/window/CanvasRenderer.h"
#include "engine/window/FontFaces.h"
#include "engine/window/GlErrors.h"
#include "engine/window/GlyphAtlas.h"
#include "engine/window/GpuResources.h"
#include "engine/window/PngFile.h"
#include "engine/window/SceneRenderer.h"

namespace engine {

// On an early null return the half-built renderer is destroyed, and its destructor puts back the
// text measurer if one was already installed.
std::unique_ptr<Renderer> Renderer::Create(int width, int height, std::string& error) {
    std::unique_ptr<Renderer> renderer(new Renderer());
    renderer->Resize(width, height);
    renderer->gpu_ = std::make_unique<GpuResources>();
    renderer->scene_ = std::make_unique<SceneRenderer>(*renderer->gpu_);
    if (!renderer->scene_->Init(error))
        return nullptr;

    std::string fontError;
    std::shared_ptr<const FontFaces> faces = FontFaces::Open(FontFaces::FindRegular(), fontError);
    if (faces != nullptr) {
        renderer->atlas_ = std::make_shared<GlyphAtlas>(faces);
        renderer->previousMeasurer_ =
            TextMeasurer::SetCurrent(std::make_shared<FontTextMeasurer>(faces));
        // A flag of its own, so that the destructor also restores a previous measurer that was
        // null.
        renderer->installedMeasurer_ = true;
    } else {
        Log::Warningf("render: {}; texts are not drawn", fontError);
    }
    // Without a font atlas_ is null here.
    renderer->canvas_ = std::make_unique<CanvasRenderer>(*renderer->gpu_, renderer->atlas_);
    if (!renderer->canvas_->Init(error))
        return nullptr;
    CheckGlErrors("set-up", renderer->stats_);
    return renderer;
}

Renderer::~Renderer() {
    if (installedMeasurer_)
        TextMeasurer::SetCurrent(std::move(previousMeasurer_));
    // GL objects go before the context does: the window destroys the renderer first.
    canvas_.reset();
    atlas_.reset();
    scene_.reset();
    // Last, because scene_ and canvas_ were given a reference to it.
    gpu_.reset();
}

void Renderer::Resize(int width, int height) {
    // Zero or negative sizes become 1, so the sizes used for viewports and pixel buffers stay
    // positive.
    width_ = width > 0 ? width : 1;
    height_ = height > 0 ? height : 1;
}

void Renderer::Draw() {
    // Frame counts start from zero, but the error count and first error are carried over the
    // reset.
    const int errors = stats_.glErrors;
    const std::string first = stats_.firstGlError;
    stats_ = {};
    stats_.glErrors = errors;
    stats_.firstGlError = first;
    scene_->Draw(width_, height_, stats_);
    canvas_->Draw(width_, height_, stats_);
}

std::vector<std::uint8_t> Renderer::ReadPixels() const {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width_) * height_ * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

Color Renderer::ReadPixel(int x, int y) const {
    // GL leaves the values of pixels read outside the framebuffer undefined, so those never reach
    // glReadPixels.
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return Color::clear;
    std::uint8_t p[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

bool Renderer::SaveScreenshot(const std::filesystem::path& path) {
    // The back buffer's contents are undefined after a swap, so the frame is drawn again before it
    // is read.
    Draw();
    std::vector<std::uint8_t> pixels = ReadPixels();
    CheckGlErrors("screenshot", stats_);
    // The window's alpha is whatever blending left; a screenshot is opaque.
    for (std::size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255;
    std::string error;
    if (!PngFile::Write(path, width_, height_, pixels, error)) {
        Log::Errorf("screenshot: {}", error);
        return false;
    }
    return true;
}

}  // namespace engine
