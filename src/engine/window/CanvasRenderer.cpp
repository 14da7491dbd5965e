/*
 * Draws images and texts of the canvases with OpenGL as batches of triangles. Draw walks the
 * graphics in order, finds the clip of each and hands it to DrawImage or DrawText, which call Use
 * with their texture and then append vertices through Quad or Triangle. Use flushes the waiting
 * vertices when texture, shader mode or clip differ, so it must come before the vertices it
 * applies to. Init must have succeeded before Draw, and both need a current GL context.
 */
#include "engine/window/CanvasRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMeasurer.h"
#include "engine/ui/Utf8.h"
#include "engine/window/GlErrors.h"

namespace engine {

namespace {

constexpr int kMaxTiles = 4096;
// Segments of a full radial fill, whatever its angle: 48 steps are 7.5 degrees each over 360 and
// 1.875 over 90.
constexpr int kRadialSteps = 48;

// Positions arrive in pixels from the bottom left; on a screen 1920 wide, x 960 maps to 0 and x
// 1920 to 1.
constexpr const char* kVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Glyph textures carry coverage in the red channel, so it scales alpha alone; images multiply all
// four channels by the vertex colour.
constexpr const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uGlyphs;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTexture, vUv);
    fragColor = uGlyphs != 0 ? vec4(vColor.rgb, vColor.a * t.r) : t * vColor;
}
)";

// The intersection of the enabled RectMask2Ds at and above the object; false when none.
bool ClipOf(const GameObject& object, Rect& clip) {
    // While this is false `clip` has not been written, so the first mask sets it whole and later
    // ones narrow it. With no mask the caller's value stays as it was.
    bool any = false;
    for (const Transform* t = object.transform(); t != nullptr; t = t->parent()) {
        for (const RectMask2D* mask : t->gameObject()->GetComponents<RectMask2D>()) {
            if (!mask->enabled())
                continue;
            const Rect r = mask->screenRect();
            // Masks that do not overlap give a negative size, such as x from 150 to 100, and Draw
            // skips the graphic.
            clip = any ? Rect::MinMaxRect(
                             std::max(clip.xMin(), r.xMin()), std::max(clip.yMin(), r.yMin()),
                             std::min(clip.xMax(), r.xMax()), std::min(clip.yMax(), r.yMax()))
                       : r;
            any = true;
        }
    }
    return any;
}

// The point where a ray from `center` at `degrees` leaves the rectangle.
Vector2 RayToEdge(const Rect& r, Vector2 center, float degrees) {
    const float a = degrees * Mathf::Deg2Rad;
    const Vector2 d{std::cos(a), std::sin(a)};
    float t = 1e9f;
    // Each axis offers the distance to the edge the ray heads for, and the nearest wins.
    // Components close to zero are left out: at 90 degrees the cosine is about -4e-8, and from a
    // centre on the left edge dividing by it would give distance 0 and collapse the ray.
    if (d.x > 1e-6f)
        t = std::min(t, (r.xMax() - center.x) / d.x);
    if (d.x < -1e-6f)
        t = std::min(t, (r.xMin() - center.x) / d.x);
    if (d.y > 1e-6f)
        t = std::min(t, (r.yMax() - center.y) / d.y);
    if (d.y < -1e-6f)
        t = std::min(t, (r.yMin() - center.y) / d.y);
    return center + d * std::max(0.0f, t);
}

// The left 25 of a rectangle 100 wide gets the first quarter of the uv width, so the picture is
// cut and not squeezed. A whole without width or height takes the full uv range instead of
// dividing by zero.
Rect Crop(Rect whole, Rect part, Rect uv) {
    // The uv rectangle of `part` inside `whole`, for a sprite whose uv is `uv` over `whole`.
    const float fx0 = whole.width != 0 ? (part.x - whole.x) / whole.width : 0;
    const float fy0 = whole.height != 0 ? (part.y - whole.y) / whole.height : 0;
    const float fx1 = whole.width != 0 ? (part.xMax() - whole.x) / whole.width : 1;
    const float fy1 = whole.height != 0 ? (part.yMax() - whole.y) / whole.height : 1;
    return Rect::MinMaxRect(uv.x + uv.width * fx0, uv.y + uv.height * fy0, uv.x + uv.width * fx1,
                            uv.y + uv.height * fy1);
}

}  // namespace

bool CanvasRenderer::Init(std::string& error) {
    if (!program_.Build(kVertex, kFragment, error))
        return false;
    program_.Use();
    glUniform1i(program_.Uniform("uTexture"), 0);
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &buffer_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    // A vertex is eight floats: position at byte 0, uv at 8, colour at 16, matching the shader's
    // locations and the order Quad and Triangle fill them in. vao_ records these pointers together
    // with the buffer bound now, so Flush need not repeat them.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(4 * sizeof(float)));
    glBindVertexArray(0);
    return true;
}

void CanvasRenderer::Draw(int width, int height, RenderStats& stats) {
    height_ = height;
    glViewport(0, 0, width, height);
    // Drawing order, not depth, decides what covers what. Culling is off because mirrored matrices
    // and the direction of a radial fill change the winding.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that the target keeps its coverage: half-transparent over
    // opaque gives 0.5 + 1 * 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program_.Use();
    glUniform2f(program_.Uniform("uScreen"), static_cast<float>(width), static_cast<float>(height));
    glActiveTexture(GL_TEXTURE0);
    batch_ = {};

    Canvas::ForceUpdateCanvases();
    for (const Canvas* canvas : Canvas::SortedCanvases()) {
        for (const Graphic* graphic : canvas->GraphicsInDrawOrder()) {
            clipped_ = ClipOf(*graphic->gameObject(), clip_);
            if (clipped_ && (clip_.width <= 0 || clip_.height <= 0))
                continue;
            const Matrix4x4 toScreen = graphic->transform()->localToWorldMatrix();
            if (const auto* image = dynamic_cast<const Image*>(graphic)) {
                const Color color = image->drawColor();
                if (color.a <= 0.0f)
                    continue;
                DrawImage(*image, toScreen, color, stats);
            } else if (const auto* text = dynamic_cast<const Text*>(graphic)) {
                DrawText(*text, toScreen, stats);
            } else {
                continue;
            }
            ++stats.graphics;
        }
    }
    // The last batch has no later Use to push it out.
    Flush(stats);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    CheckGlErrors("canvas", stats);
}

void CanvasRenderer::Use(GLuint texture, bool glyphs, RenderStats& stats) {
    // clip_ may hold an old rectangle while clipped_ is false, so rectangles are compared only
    // when clipping is on.
    const bool same = batch_.texture == texture && batch_.glyphs == glyphs &&
                      batch_.clipped == clipped_ && (!clipped_ || batch_.clip == clip_);
    if (same)
        return;
    Flush(stats);
    batch_ = {texture, glyphs, clipped_, clip_};
}

void CanvasRenderer::Flush(RenderStats& stats) {
    if (vertices_.empty())
        return;
    if (batch_.clipped) {
        glEnable(GL_SCISSOR_TEST);
        // Rounded outwards to keep partly covered pixels: 10.3 to 20.6 becomes 10 to 21, a width
        // of 11. The sizes are held at 0 or more because glScissor rejects negative ones.
        const int x0 = static_cast<int>(std::floor(batch_.clip.xMin()));
        const int y0 = static_cast<int>(std::floor(batch_.clip.yMin()));
        const int x1 = static_cast<int>(std::ceil(batch_.clip.xMax()));
        const int y1 = static_cast<int>(std::ceil(batch_.clip.yMax()));
        glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    glBindTexture(GL_TEXTURE_2D, batch_.texture);
    glUniform1i(program_.Uniform("uGlyphs"), batch_.glyphs ? 1 : 0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    glBindVertexArray(0);
    vertices_.clear();
    ++stats.drawCalls;
}

void CanvasRenderer::Quad(const Matrix4x4& m, Rect local, Rect uv, Color c) {
    if (local.width == 0 || local.height == 0)
        return;
    // Corners are transformed here and not in the shader, so graphics with different matrices can
    // share one draw call.
    const Vector3 p0 = m.MultiplyPoint3x4({local.xMin(), local.yMin(), 0});
    const Vector3 p1 = m.MultiplyPoint3x4({local.xMin(), local.yMax(), 0});
    const Vector3 p2 = m.MultiplyPoint3x4({local.xMax(), local.yMax(), 0});
    const Vector3 p3 = m.MultiplyPoint3x4({local.xMax(), local.yMin(), 0});
    // uv is taken as given (a negative height flips it), bottom edge at uv.y.
    const float u0 = uv.x, v0 = uv.y, u1 = uv.x + uv.width, v1 = uv.y + uv.height;
    const Vertex a{p0.x, p0.y, u0, v0, c.r, c.g, c.b, c.a};
    const Vertex b{p1.x, p1.y, u0, v1, c.r, c.g, c.b, c.a};
    const Vertex d{p2.x, p2.y, u1, v1, c.r, c.g, c.b, c.a};
    const Vertex e{p3.x, p3.y, u1, v0, c.r, c.g, c.b, c.a};
    vertices_.insert(vertices_.end(), {a, b, d, a, d, e});
}

void CanvasRenderer::Triangle(const Matrix4x4& m, const Vector2 (&local)[3], const Vector2 (&uv)[3],
                              Color c) {
    for (int i = 0; i < 3; ++i) {
        const Vector3 p = m.MultiplyPoint3x4({local[i].x, local[i].y, 0});
        vertices_.push_back({p.x, p.y, uv[i].x, uv[i].y, c.r, c.g, c.b, c.a});
    }
}

void CanvasRenderer::DrawImage(const Image& image, const Matrix4x4& m, Color color,
                               RenderStats& stats) {
    const Sprite* sprite = image.sprite.get();
    std::shared_ptr<const Texture> texture;
    if (sprite != nullptr && !sprite->texture.empty())
        texture = Resources::Load<Texture>(sprite->texture);
    const GLuint id = gpu_.Texture(texture);
    Use(id, false, stats);

    // The sprite's part of its texture; the whole (white) texture without pixels.
    Rect uv{0, 0, 1, 1};
    // The white id is ruled out so that the texture's size is read only when its own pixels are
    // bound. A sprite 32 wide at x 64 in a texture 256 wide gets uv x 0.25 and width 0.125.
    if (sprite != nullptr && id != gpu_.white() && sprite->rect.width > 0 &&
        sprite->rect.height > 0) {
        const float w = static_cast<float>(texture->width);
        const float h = static_cast<float>(texture->height);
        uv = {sprite->rect.x / w, sprite->rect.y / h, sprite->rect.width / w,
              sprite->rect.height / h};
    }
    const Rect r = image.drawingRect();
    // Past this point sprite is not null, which the other types rely on.
    if (sprite == nullptr || image.type == Image::Type::Simple) {
        Quad(m, r, uv, color);
        return;
    }

    const float ppu = image.pixelsPerUnit();
    if (image.type == Image::Type::Sliced) {
        // Borders keep their size; when the rectangle is smaller than both, they shrink evenly.
        float left = sprite->border.x / ppu, bottom = sprite->border.y / ppu;
        float right = sprite->border.z / ppu, top = sprite->border.w / ppu;
        if (left + right > r.width && left + right > 0) {
            // Borders of 30 and 10 in a width of 20 are halved to 15 and 5.
            const float k = r.width / (left + right);
            left *= k;
            right *= k;
        }
        if (bottom + top > r.height && bottom + top > 0) {
            const float k = r.height / (bottom + top);
            bottom *= k;
            top *= k;
        }
        const Vector2 size = sprite->size();
        const float xs[4] = {r.xMin(), r.xMin() + left, r.xMax() - right, r.xMax()};
        const float ys[4] = {r.yMin(), r.yMin() + bottom, r.yMax() - top, r.yMax()};
        // The uv cuts come from the unshrunk borders, so a squeezed border still shows its whole
        // picture.
        const float us[4] = {uv.xMin(), uv.xMin() + uv.width * sprite->border.x / size.x,
                             uv.xMax() - uv.width * sprite->border.z / size.x, uv.xMax()};
        const float vs[4] = {uv.yMin(), uv.yMin() + uv.height * sprite->border.y / size.y,
                             uv.yMax() - uv.height * sprite->border.w / size.y, uv.yMax()};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                // Four cuts each way give nine cells. Quad drops those without width or height, so
                // a sprite with no borders costs just the middle one.
                Quad(m, Rect::MinMaxRect(xs[j], ys[i], xs[j + 1], ys[i + 1]),
                     Rect::MinMaxRect(us[j], vs[i], us[j + 1], vs[i + 1]), color);
            }
        }
        return;
    }

    if (image.type == Image::Type::Tiled) {
        const Vector2 tile = sprite->size() / ppu;
        // Rounded up, so the last tile may stick out: a width of 100 with tiles of 40 takes 3, the
        // last cut to 20 and to half its uv width.
        const int across = tile.x > 0 ? static_cast<int>(std::ceil(r.width / tile.x)) : 0;
        const int down = tile.y > 0 ? static_cast<int>(std::ceil(r.height / tile.y)) : 0;
        // Falls back to one stretched quad when a tile has no size or there are too many, as with
        // 100 by 50 = 5000.
        if (across <= 0 || down <= 0 || across * down > kMaxTiles) {
            Quad(m, r, uv, color);
            return;
        }
        for (int i = 0; i < down; ++i) {
            for (int j = 0; j < across; ++j) {
                const Rect whole{r.x + tile.x * j, r.y + tile.y * i, tile.x, tile.y};
                const Rect part =
                    Rect::MinMaxRect(whole.x, whole.y, std::min(whole.xMax(), r.xMax()),
                                     std::min(whole.yMax(), r.yMax()));
                Quad(m, part, Crop(whole, part, uv), color);
            }
        }
        return;
    }

    // Filled.
    const float amount = image.fillAmount();
    if (amount <= 0.0f)
        return;
    if (image.fillMethod == Image::FillMethod::Horizontal ||
        image.fillMethod == Image::FillMethod::Vertical) {
        Rect part = r;
        if (image.fillMethod == Image::FillMethod::Horizontal) {
            part.width = r.width * amount;
            if (image.fillOrigin == 1)
                part.x = r.xMax() - part.width;
        } else {
            part.height = r.height * amount;
            if (image.fillOrigin == 1)
                part.y = r.yMax() - part.height;
        }
        Quad(m, part, Crop(r, part, uv), color);
        return;
    }
    // Radial fills sweep from a centre (the rectangle's, an edge's middle or a corner) starting
    // at the origin's side, clockwise by default.
    Vector2 center = r.center();
    float range = 360.0f;
    // Degrees run counterclockwise from the right, so origins 0 to 3 start at the bottom, right,
    // top and left.
    float start = -90.0f + 90.0f * static_cast<float>(image.fillOrigin % 4);
    if (image.fillMethod == Image::FillMethod::Radial180) {
        range = 180.0f;
        const int o = image.fillOrigin % 4;
        const Vector2 middles[4] = {{r.center().x, r.yMin()},
                                    {r.xMin(), r.center().y},
                                    {r.center().x, r.yMax()},
                                    {r.xMax(), r.center().y}};
        center = middles[o];
        // The start lies along the origin's edge: origin 0 sits at the bottom middle and sweeps
        // clockwise from 180 (left) over the top to 0.
        start = 180.0f - 90.0f * static_cast<float>(o);
    } else if (image.fillMethod == Image::FillMethod::Radial90) {
        range = 90.0f;
        const int o = image.fillOrigin % 4;
        const Vector2 corners[4] = {
            {r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
        center = corners[o];
        start = 90.0f - 90.0f * static_cast<float>(o);
    }
    // Starting from the other end lets a counterclockwise sweep cover the same range: Radial90 at
    // origin 0 then runs from 0 up to 90 instead of down from 90.
    if (!image.fillClockwise)
        start -= range;
    const float sweep = range * amount;
    const float direction = image.fillClockwise ? -1.0f : 1.0f;
    const auto uvAt = [&](Vector2 p) {
        return Vector2{uv.x + uv.width * (r.width != 0 ? (p.x - r.x) / r.width : 0),
                       uv.y + uv.height * (r.height != 0 ? (p.y - r.y) / r.height : 0)};
    };
    const int steps = std::max(2, static_cast<int>(std::ceil(kRadialSteps * amount)));
    Vector2 previous = RayToEdge(r, center, start);
    for (int k = 1; k <= steps; ++k) {
        // Each angle is worked out from the start, so rounding does not add up and the last ray
        // lands on the end of the sweep.
        const float angle = start + direction * sweep * static_cast<float>(k) / steps;
        const Vector2 next = RayToEdge(r, center, angle);
        const Vector2 local[3] = {center, previous, next};
        const Vector2 uvs[3] = {uvAt(center), uvAt(previous), uvAt(next)};
        Triangle(m, local, uvs, color);
        previous = next;
    }
}

void CanvasRenderer::DrawText(const Text& text, const Matrix4x4& m, RenderStats& stats) {
    if (text.text.empty() || atlas_ == nullptr)
        return;
    const Color tint = text.stateTint;
    const float groupAlpha = CanvasGroup::EffectiveAlpha(*text.gameObject());
    if (groupAlpha <= 0.0f)
        return;
    const TextLayout layout = text.layout();
    const Rect r = text.rectTransform()->rect();
    // Length of the matrix's x axis, that is, how many pixels one canvas unit covers.
    const float scale = Vector3(m(0, 0), m(1, 0), m(2, 0)).magnitude();
    if (scale <= 0.0f)
        return;
    const TextMeasurer& measurer = TextMeasurer::Current();
    Use(atlas_->texture(), true, stats);
    for (const TextLayout::Line& line : layout.lines) {
        // The largest span sets the baseline, so small and large spans in a line stand on the same
        // one.
        float lineSize = 0.0f;
        for (const TextLayout::Span& span : line.spans)
            lineSize = std::max(lineSize, span.style.size);
        const float lineTop = r.yMax() - line.top;
        const float slot = measurer.LineHeight(text.font, TextStyle{Color::white, lineSize});
        // The glyphs' ascent and descent centred in the line's slot.
        const FontFaces& faces = atlas_->faces();
        const float ink = (faces.ascent() + faces.descent()) * lineSize;
        // With ascent 0.8, descent 0.2, size 20, a slot of 24 and lineTop 100, 2 units of room go
        // above the ink and the baseline is 100 - 2 - 16 = 82.
        const float baseline = lineTop - (slot - ink) * 0.5f - faces.ascent() * lineSize;
        for (const TextLayout::Span& span : line.spans) {
            Color c = span.style.color * tint;
            c.a *= groupAlpha;
            // Skipping a span does not shift the others, since each has its own x.
            if (c.a <= 0.0f)
                continue;
            // Glyphs are fetched at their size on screen and their metrics divided by scale,
            // because the matrix multiplies it back: size 14 at scale 1.5 asks for 21 pixels, and
            // a bitmap 12 wide becomes 8 units.
            const int pixels = static_cast<int>(std::lround(span.style.size * scale));
            float pen = r.x + line.x + span.x;
            for (const char32_t cp : Utf8::Decode(span.text)) {
                const float advance = measurer.Advance(text.font, cp, span.style);
                const GlyphAtlas::Glyph* glyph =
                    atlas_->Find(cp, pixels, span.style.bold, span.style.italic);
                if (glyph != nullptr && glyph->width > 0 && glyph->height > 0) {
                    const float x0 = pen + static_cast<float>(glyph->left) / scale;
                    const float y1 = baseline + static_cast<float>(glyph->top) / scale;
                    const Rect quad{x0, y1 - static_cast<float>(glyph->height) / scale,
                                    static_cast<float>(glyph->width) / scale,
                                    static_cast<float>(glyph->height) / scale};
                    // Bitmap rows run from the top: the quad's bottom edge takes v1.
                    Quad(m, quad,
                         Rect{glyph->u0, glyph->v1, glyph->u1 - glyph->u0, glyph->v0 - glyph->v1},
                         c);
                    ++stats.glyphs;
                }
                // The pen moves for characters without a bitmap too, so spaces keep their width.
                pen += advance;
            }
        }
    }
}

}  // namespace engine
