#pragma once
// A pose: where a tank body stands and how it is turned. The delay queues of the player's tank
// and of the bot driver hold these, so the visible body can show a pose a few frames late.

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace zephurra {

struct Pos {
    engine::Vector3 position;
    engine::Quaternion rotation;

    Pos() = default;
    Pos(engine::Vector3 position, engine::Quaternion rotation)
        : position(position), rotation(rotation) {}
};

}  // namespace zephurra
