/*
 * Builds the level header, the currency header and the two flying currency icons out of images and
 * labels, with no prefab behind them. The small helpers create elements that ignore the pointer
 * and place them from the parent's top-left corner, so offsets to the right are positive and
 * offsets downward negative. Each header gets its behaviour component last, when its named
 * children are already in place. The icons are registered as functions that build one on request.
 */
#include "game/ui/HeaderTemplates.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "game/progression/LevelHeader.h"
#include "game/progression/VCHeader.h"
#include "game/ui/IconMove.h"
#include "game/ui/Skin.h"

namespace zephurra {
namespace {

using engine::UiFactory;
using engine::Vector2;

// Anchors run from 0 at the left and bottom to 1 at the right and top, so this is the top-left
// corner.
constexpr Vector2 kTopLeft{0.0f, 1.0f};
constexpr Vector2 kLevelHeaderSize{300.0f, 76.0f};
constexpr Vector2 kVCHeaderSize{350.0f, 110.0f};
constexpr Vector2 kCoinSize{64.0f, 64.0f};
constexpr float kPillWidth = 138.0f;
constexpr float kPillHeight = 46.0f;
// The amount's field from the coin's centre: past the coin's right edge, short of the pill's end.
constexpr float kAmountLeft = 36.0f;
// Together with kAmountLeft this leaves 138 - 36 - 12 = 90 units for the number.
constexpr float kAmountRightInset = 12.0f;

// An element whose top-left corner sits `at` from its parent's top-left corner.
void PinTopLeft(engine::RectTransform& rect, Vector2 at, Vector2 size) {
    // The anchors and the pivot are all the same corner, so a resize grows the element right and
    // down and leaves that corner where it is.
    UiFactory::Place(rect, kTopLeft, kTopLeft, kTopLeft, at, size);
}

// An element centred on `at` from its parent's top-left corner.
void CentreFromTopLeft(engine::RectTransform& rect, Vector2 at, Vector2 size) {
    // The pivot is the element's middle, so a coin or badge can be given by its centre, whatever
    // its size.
    UiFactory::Place(rect, kTopLeft, kTopLeft, {0.5f, 0.5f}, at, size);
}

// Only shows things: the pointer goes through to what is under it.
engine::Image* Picture(const char* name, engine::Transform* parent, Vector2 size,
                       engine::Color color = engine::Color::white) {
    engine::Image* image = UiFactory::CreateImage(name, parent, size, color);
    image->raycastTarget = false;
    return image;
}

engine::Text* Label(const char* name, engine::Transform* parent, int fontSize, Vector2 size,
                    engine::TextAnchor alignment) {
    engine::Text* text = UiFactory::CreateText(name, parent, "", fontSize, size);
    text->alignment = alignment;
    text->raycastTarget = false;
    // A text wider than its field runs on in one line instead of wrapping onto a second one.
    text->horizontalOverflow = engine::Text::HorizontalWrapMode::Overflow;
    return text;
}

// One balance: a dark pill with the number, the coin over its left end at `coin`.
void Balance(engine::Transform* header, const char* name, Vector2 coin, const char* sprite,
             const char* textName) {
    // The pill, the number and the coin are siblings created in this order, and later siblings
    // draw on top, so the coin covers the pill's left end. Creating the coin earlier would put it
    // behind.
    engine::Image* pill = Picture(name, header, {kPillWidth, kPillHeight});
    skin::Sprite(pill, "texture/panelDark");
    // The alpha is set after the skin is applied, so this value is the one that stays.
    pill->color.a = 0.9f;
    engine::RectTransform* pillRect = pill->rectTransform();
    // The pivot at the middle of the left edge puts the pill's left end on the coin's centre. The
    // coin, 64 wide, covers the first 32 units and the number's field begins at 36.
    UiFactory::Place(*pillRect, kTopLeft, kTopLeft, {0.0f, 0.5f}, coin, {kPillWidth, kPillHeight});
    // Over the pill, clear of the coin on the left and of the pill's rounded end on the right;
    // a long balance shrinks to fit (VCHeader).
    const Vector2 textSize{kPillWidth - kAmountLeft - kAmountRightInset, kPillHeight};
    engine::Text* amount = Label(textName, header, VCHeader::kAmountFontSize, textSize,
                                 engine::TextAnchor::MiddleRight);
    UiFactory::Place(*amount->rectTransform(), kTopLeft, kTopLeft, {0.0f, 0.5f},
                     coin + Vector2{kAmountLeft, 0.0f}, textSize);
    skin::Title(amount, skin::kLight);
    amount->text = "0";
    engine::Image* icon = Picture("icon", header, kCoinSize);
    skin::Sprite(icon, sprite, false);
    CentreFromTopLeft(*icon->rectTransform(), coin, kCoinSize);
}

// Built without a parent, because the icon is a template and not part of a header; IconMove gives
// it its motion.
engine::GameObject* BuildIcon(const char* name, const char* sprite) {
    engine::Image* icon = Picture(name, nullptr, kCoinSize);
    skin::Sprite(icon, sprite, false);
    icon->gameObject()->AddComponent<IconMove>();
    return icon->gameObject();
}

}  // namespace

// The names "level_txt", "exp_txt", "meter" and "mask" are how the parts can be found again, so
// renaming one here means changing its users too.
engine::GameObject* BuildLevelHeader(engine::Transform* parent) {
    engine::Image* plate = Picture("level_header", parent, kLevelHeaderSize);
    skin::Sprite(plate, "texture/panelDark");
    plate->color.a = 0.9f;
    PinTopLeft(*plate->rectTransform(), Vector2::zero, kLevelHeaderSize);
    engine::Transform* h = plate->transform();

    engine::Image* badge = Picture("badge", h, {72.0f, 72.0f}, skin::kGold);
    skin::Sprite(badge, "texture/levelBadge", false);
    // The plate is 76 high, so a badge of 72 centred at 38 leaves 2 units free above and below.
    CentreFromTopLeft(*badge->rectTransform(), {40.0f, -38.0f}, {72.0f, 72.0f});
    engine::Text* caption =
        Label("caption", badge->transform(), 14, {60.0f, 18.0f}, engine::TextAnchor::MiddleCenter);
    caption->text = "Lv";
    caption->rectTransform()->SetAnchoredPosition({0.0f, 17.0f});
    skin::Title(caption, skin::kInk);
    engine::Text* level =
        Label("level_txt", h, 30, {60.0f, 40.0f}, engine::TextAnchor::MiddleCenter);
    // The level is a child of the plate, not of the badge, and sits 6 units below the badge's
    // centre to leave room for the caption, which is 17 above it.
    CentreFromTopLeft(*level->rectTransform(), {40.0f, -44.0f}, {60.0f, 40.0f});
    skin::Title(level, skin::kInk);
    level->text = "1";

    engine::Text* exp =
        Label("exp_txt", h, 20, {LevelHeader::kMeterWidth, 26.0f}, engine::TextAnchor::MiddleRight);
    // The text spans 6 to 32 units below the top, which leaves 4 units before the meter starts at
    // 36.
    PinTopLeft(*exp->rectTransform(), {92.0f, -6.0f}, {LevelHeader::kMeterWidth, 26.0f});
    skin::Title(exp, skin::kLight);

    const Vector2 meterSize{LevelHeader::kMeterWidth, LevelHeader::kMeterHeight};
    engine::Image* track = Picture("meter", h, meterSize, {0.0f, 0.0f, 0.0f, 0.5f});
    skin::Sprite(track, "texture/meterTrack");
    PinTopLeft(*track->rectTransform(), {92.0f, -36.0f}, meterSize);
    // The mask's width is the progress; the whole fill hangs under it and is cut at its edge.
    engine::GameObject* mask = UiFactory::CreateElement("mask", track->transform(), meterSize);
    // The mask starts at width 0, an empty meter, and is fixed by its left edge, so widening it
    // uncovers the fill from left to right.
    mask->AddComponent<engine::RectMask2D>();
    UiFactory::Place(*engine::RectTransform::Of(*mask), {0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.5f},
                     Vector2::zero, {0.0f, LevelHeader::kMeterHeight});
    engine::Image* fill =
        Picture("fill", mask->transform(), meterSize, {0.494f, 0.851f, 0.341f, 1.0f});
    skin::Sprite(fill, "texture/meterFill");
    // The fill keeps the meter's full size and shares the mask's left edge. At half progress the
    // mask shows its left half, uncut in shape, where scaling the fill would squash its sprite.
    UiFactory::Place(*fill->rectTransform(), {0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.5f},
                     Vector2::zero, meterSize);

    plate->gameObject()->AddComponent<LevelHeader>();
    return plate->gameObject();
}

// The coin centres come from VCHeader's icon targets, so moving a target moves the coin with it
// and the flying icons still end on it. The root is a plain element with no picture of its own.
engine::GameObject* BuildVCHeader(engine::Transform* parent) {
    engine::GameObject* header = UiFactory::CreateElement("vc_header", parent, kVCHeaderSize);
    PinTopLeft(*engine::RectTransform::Of(*header), Vector2::zero, kVCHeaderSize);
    Balance(header->transform(), "can", VCHeader::kCanIconTarget, "texture/iconCA", "can_text");
    Balance(header->transform(), "gold", VCHeader::kGoldIconTarget, "texture/iconGO", "gold_text");
    header->AddComponent<VCHeader>();
    return header;
}

// Only the builders are stored under the two names; no icon is created by this call.
void RegisterHeaderTemplates() {
    engine::Resources::RegisterTemplate(VCHeader::kCanIcon,
                                        [] { return BuildIcon("IconCA", "texture/iconCA"); });
    engine::Resources::RegisterTemplate(VCHeader::kGoldIcon,
                                        [] { return BuildIcon("IconGO", "texture/iconGO"); });
}

}  // namespace zephurra
