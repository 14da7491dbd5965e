/*
 * Builds a shared sprite whose rectangle starts at the texture's origin, leaving pivot, scale and
 * borders at their defaults.
 */
#include "engine/ui/Sprite.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(std::string name, float width, float height,
                                       std::string texture) {
    auto sprite = std::make_shared<Sprite>();
    sprite->name = std::move(name);
    sprite->texture = std::move(texture);
    sprite->rect = Rect{0.0f, 0.0f, width, height};
    return sprite;
}

}  // namespace engine
