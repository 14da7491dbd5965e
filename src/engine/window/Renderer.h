#pragma once
// Renderer: draws one frame of the current engine into the window's GL context: the scene
// through its cameras (SceneRenderer), then the canvases on top (CanvasRenderer). While it
// exists, canvas texts are measured with the real font (FontTextMeasurer), so the layout the
// canvas computes is the one drawn. Made by Window once its context is current; everything here
// runs on the main thread with that context current.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/window/RenderStats.h"

namespace engine {

class CanvasRenderer;
class FontFaces;
class GlyphAtlas;
class GpuResources;
class SceneRenderer;
class TextMeasurer;

class Renderer {
  public:
    // nullptr with a reason when the shaders do not build. Without a font the canvas draws no
    // text (logged) and texts keep the headless measures.
    static std::unique_ptr<Renderer> Create(int width, int height, std::string& error);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The drawable size in pixels.
    void Resize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }

    // Scene, then canvas, into the back buffer (the window presents it).
    void Draw();

    // Draws the current state and writes it as a PNG; false (logged) when it cannot be written.
    bool SaveScreenshot(const std::filesystem::path& path);
    // The back buffer as the last Draw left it: RGBA rows from the bottom up.
    std::vector<std::uint8_t> ReadPixels() const;
    // One pixel of it, from the lower-left corner; clear outside.
    Color ReadPixel(int x, int y) const;

    // Counts of the last frame; GL errors since creation.
    const RenderStats& stats() const { return stats_; }
    // nullptr without a font.
    const GlyphAtlas* glyphAtlas() const { return atlas_.get(); }

  private:
    Renderer() = default;

    int width_ = 0;
    int height_ = 0;
    RenderStats stats_;
    std::unique_ptr<GpuResources> gpu_;
    std::unique_ptr<SceneRenderer> scene_;
    std::shared_ptr<GlyphAtlas> atlas_;
    std::unique_ptr<CanvasRenderer> canvas_;
    std::shared_ptr<const TextMeasurer> previousMeasurer_;
    bool installedMeasurer_ = false;
};

}  // namespace engine
