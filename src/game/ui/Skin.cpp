/*
 * Applies the shared look to UI elements that already exist: sprite, tint, title style and text
 * size. Each function ignores a null element, so a caller can pass on a lookup that found nothing.
 * ButtonLook is built from Sprite and Title.
 */
#include "game/ui/Skin.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace zephurra::skin {

void Sprite(engine::Image* image, std::string_view sprite, bool sliced) {
    if (image == nullptr)
        return;
    // Quietly: headless runs without the generated art keep the plain rectangles.
    auto loaded = engine::Resources::Load<engine::Sprite>(sprite);
    if (!loaded)
        return;
    image->sprite = std::move(loaded);
    image->type = sliced ? engine::Image::Type::Sliced : engine::Image::Type::Simple;
    // Only the alpha survives the reset to white, so a translucent image stays translucent.
    const float alpha = image->color.a;
    image->color = {1.0f, 1.0f, 1.0f, alpha};
}

void Title(engine::Text* text, engine::Color color, int fontSize, bool bold) {
    if (text == nullptr)
        return;
    text->color = color;
    if (fontSize > 0)
        text->fontSize = fontSize;
    if (bold)
        text->fontStyle = engine::Text::FontStyle::Bold;
}

// Needs minFontSize to be no larger than maxFontSize, as std::clamp requires.
void ShrinkToFit(engine::Text* text, int maxFontSize, int minFontSize) {
    if (text == nullptr)
        return;
    // Measuring starts at the largest size, so a text shrunk for an earlier, longer string can
    // grow again.
    text->fontSize = maxFontSize;
    const float room = text->rectTransform()->rect().width;
    const float wanted = text->preferredWidth();
    // The second test keeps an unmeasurable text from becoming a divisor below.
    if (wanted <= room || wanted <= 0.0f)
        return;
    // Widths grow with the size; start from the proportional guess and step down from there.
    int size = std::clamp(static_cast<int>(std::floor(maxFontSize * room / wanted)), minFontSize,
                          maxFontSize);
    text->fontSize = size;
    // With size 40, room 200 and wanted 250 the guess is 32; rounding in glyph widths may need a
    // step or two more.
    while (size > minFontSize && text->preferredWidth() > room)
        text->fontSize = --size;
}

void ButtonLook(engine::Button* button, std::string_view sprite, int fontSize,
                engine::Color title) {
    if (button == nullptr)
        return;
    Sprite(button->gameObject()->GetComponent<engine::Image>(), sprite);
    if (engine::Transform* label = button->transform()->Find("Text"))
        Title(label->GetComponent<engine::Text>(), title, fontSize);
}

}  // namespace zephurra::skin
