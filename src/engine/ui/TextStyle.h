#pragma once

#include "engine/core/Color.h"

namespace engine {

// The look of a stretch of text, as rich-text tags leave it.
struct TextStyle {
    Color color = Color::white;
    float size = 14.0f;
    bool bold = false;
    bool italic = false;

    bool operator==(const TextStyle& other) const {
        return color.r == other.color.r && color.g == other.color.g && color.b == other.color.b &&
               color.a == other.color.a && size == other.size && bold == other.bold &&
               italic == other.italic;
    }
};

}  // namespace engine
