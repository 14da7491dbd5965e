#pragma once
// Sprite: a rectangle of a texture drawn by Images. Sprites are resources
// (Resources::Load<Sprite>("texture/bulletMeterFrame4")); whoever owns the art registers them or
// a loader for them.

#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector4.h"

#include <memory>
#include <string>

namespace engine {

class Sprite {
  public:
    std::string name;
    // Resource path of the texture the sprite is cut from.
    std::string texture;
    // In texture pixels.
    Rect rect;
    Vector2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100.0f;
    // Nine-slice borders in pixels: left, bottom, right, top.
    Vector4 border;

    Vector2 size() const { return rect.size(); }

    static std::shared_ptr<Sprite> Create(std::string name, float width, float height,
                                          std::string texture = {});
};

}  // namespace engine
