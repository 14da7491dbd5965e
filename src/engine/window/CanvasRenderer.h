#pragma once
// CanvasRenderer: draws the canvases over the scene, bottom canvas first and each one's
// graphics in their drawing order, where the canvas's own layout put them (their Transforms,
// in screen pixels). Images: a sprite cut from its texture (white without pixels) or a plain
// rectangle, stretched, nine-sliced, tiled, or filled (horizontal, vertical, radial).
// Texts: the lines of Text::layout() with FreeType glyphs from the atlas, each run in its own
// colour and size. Colours carry the state tint and the canvas groups' alpha; RectMask2D clips
// by scissor. Quads are batched until the texture or the clip changes.

#include <epoxy/gl.h>

#include <memory>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/window/GlProgram.h"
#include "engine/window/GlyphAtlas.h"
#include "engine/window/GpuResources.h"
#include "engine/window/RenderStats.h"

namespace engine {

class Graphic;
class Image;
class Text;

class CanvasRenderer {
  public:
    // Without an atlas (no font) texts are not drawn.
    CanvasRenderer(GpuResources& gpu, std::shared_ptr<GlyphAtlas> atlas)
        : gpu_(gpu), atlas_(std::move(atlas)) {}

    bool Init(std::string& error);
    void Draw(int width, int height, RenderStats& stats);

  private:
    struct Vertex {
        float x, y, u, v, r, g, b, a;
    };
    struct Batch {
        GLuint texture = 0;
        bool glyphs = false;
        bool clipped = false;
        Rect clip;
    };

    void DrawImage(const Image& image, const Matrix4x4& toScreen, Color color, RenderStats& stats);
    void DrawText(const Text& text, const Matrix4x4& toScreen, RenderStats& stats);
    // A local rectangle with its uv rectangle.
    void Quad(const Matrix4x4& m, Rect local, Rect uv, Color color);
    void Triangle(const Matrix4x4& m, const Vector2 (&local)[3], const Vector2 (&uv)[3],
                  Color color);
    // Starts a new batch when the texture, the glyph mode or the clip changes.
    void Use(GLuint texture, bool glyphs, RenderStats& stats);
    void Flush(RenderStats& stats);

    GpuResources& gpu_;
    std::shared_ptr<GlyphAtlas> atlas_;
    GlProgram program_;
    GLuint vao_ = 0;
    GLuint buffer_ = 0;
    std::vector<Vertex> vertices_;
    Batch batch_;
    // The clip of the graphic being drawn.
    bool clipped_ = false;
    Rect clip_;
    int height_ = 0;
};

}  // namespace engine
