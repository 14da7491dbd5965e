#pragma once
// Skin: the look the code-built screens share, on the generated sprites (tools/art): bright
// nine-slice buttons with dark bold titles, white cards and dark glass panels, one palette.
// Only looks change here; names and rectangles stay as the templates make them.

#include <string_view>

#include "engine/core/Color.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace zephurra::skin {

// The ink of titles on bright buttons and cards, and the light text on dark panels.
inline const engine::Color kInk{0.231f, 0.165f, 0.165f, 1.0f};
inline const engine::Color kLight{1.0f, 1.0f, 1.0f, 1.0f};
inline const engine::Color kGold{1.0f, 0.808f, 0.0f, 1.0f};

// The sprite (sliced when it has borders) in white, so its own colours show.
void Sprite(engine::Image* image, std::string_view sprite, bool sliced = true);
// A button's sprite, and its title in ink (or light), bold, at that size (0 keeps it).
void ButtonLook(engine::Button* button, std::string_view sprite, int fontSize = 0,
                engine::Color title = kInk);
void Title(engine::Text* text, engine::Color color, int fontSize = 0, bool bold = true);
// The largest size from maxFontSize down to minFontSize at which the text's one line fits the
// width of its rectangle (the smallest when none does).
void ShrinkToFit(engine::Text* text, int maxFontSize, int minFontSize);

}  // namespace zephurra::skin
