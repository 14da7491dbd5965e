/*
 * Builds in code the widget trees of the battle screen: the full-screen view with its fire area,
 * damage edges, scores, banners, stick and emoticon panel, and the small label with a name and
 * meters. Helpers make the elements, then a builder nests and places them and adds the behaviour
 * component last, once the child names it may look up exist. Creation order matters, because later
 * siblings lie above earlier ones and get the pointer first. Registration hands two of the
 * builders to the engine's resources, while the emoticon panel can also be built on its own.
 */
#include "game/ui/HudTemplates.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/input/OnScreenStick.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "game/tank/FireButton.h"
#include "game/ui/EmoticonUI.h"
#include "game/ui/GameView.h"
#include "game/ui/Skin.h"
#include "game/ui/UserUI.h"

namespace zephurra {
namespace {

using engine::UiFactory;
using engine::Vector2;

// Sizes the emoticon row and names its parts: btn0 to btn4 show emoticon/emoticon0 to
// emoticon/emoticon4. The spacing in BuildEmoticonPanel is centred for five, so a sixth face would
// land at x = -160 + 80 * 5 = 240, outside the 400-wide window.
constexpr int kEmoticonCount = 5;
// The teams' colours, as the tanks wear them.
const engine::Color kTeamColors[2] = {{0.494f, 0.827f, 1.0f, 1.0f}, {1.0f, 0.514f, 0.733f, 1.0f}};

void MoveTo(engine::Component* element, Vector2 anchoredPosition) {
    engine::RectTransform::Of(*element)->SetAnchoredPosition(anchoredPosition);
}

// Widgets that only show things let the pointer through to the fire control below.
engine::Text* Label(std::string name, engine::Transform* parent, int fontSize, Vector2 size,
                    engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter) {
    engine::Text* text = UiFactory::CreateText(std::move(name), parent, "", fontSize, size);
    text->alignment = alignment;
    text->raycastTarget = false;
    return text;
}

// Elements that must catch touches themselves, such as FireButton, Joystick and the emoticon
// window, call UiFactory::CreateImage directly, since a Picture ignores the pointer.
engine::Image* Picture(std::string name, engine::Transform* parent, Vector2 size,
                       engine::Color color = engine::Color::white) {
    engine::Image* image = UiFactory::CreateImage(std::move(name), parent, size, color);
    image->raycastTarget = false;
    return image;
}

// Anchors and pivot sit on the parent's left edge, so changing the x scale moves only the right
// end: a 120-wide meter at x scale 0.25 fills the first 30 units.
engine::Image* Meter(std::string name, engine::Transform* parent, Vector2 size,
                     engine::Color color) {
    engine::Image* meter = Picture(std::move(name), parent, size, color);
    // Scaled along x from its left end.
    UiFactory::Place(*meter->rectTransform(), {0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.5f},
                     Vector2::zero, size);
    return meter;
}

// The layers run from back to front: fire area, damage edges, then the container with the other
// widgets. Moving the field after the container would put it over the stick and the emoticon
// buttons, and it would take their touches.
engine::GameObject* BuildGameView() {
    engine::GameObject* root = engine::GameObject::Create("GameView");
    UiFactory::Stretch(*engine::RectTransform::Of(*root));

    // The battlefield: every touch that no widget above takes is the fire control's (a tap
    // aims where it lands); its marker shows where the shot goes.
    engine::Image* field =
        UiFactory::CreateImage("FireButton", root->transform(), {}, {1.0f, 1.0f, 1.0f, 0.0f});
    UiFactory::Stretch(*field->rectTransform());
    engine::Image* marker =
        Picture("target", field->transform(), {80.0f, 80.0f}, {1.0f, 1.0f, 1.0f, 0.0f});
    skin::Sprite(marker, "texture/target", false);
    field->gameObject()->AddComponent<FireButton>();

    // The damage frame: red edges fading towards the middle, shown stronger as health falls.
    engine::Image* top = Picture("damage_top", root->transform(), {0.0f, 160.0f});
    skin::Sprite(top, "texture/damageTop", false);
    // The anchors span the parent's full width, so the 0 in the size adds nothing to it and the
    // strip fits any screen width; only the 160 is an absolute height. The pivot at y = 1 keeps it
    // against the top, and the bottom strip mirrors this with y = 0.
    UiFactory::Place(*top->rectTransform(), {0.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 1.0f}, Vector2::zero,
                     {0.0f, 160.0f});
    engine::Image* bottom = Picture("damage_bottom", root->transform(), {0.0f, 160.0f});
    skin::Sprite(bottom, "texture/damageBottom", false);
    UiFactory::Place(*bottom->rectTransform(), {0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.0f},
                     Vector2::zero, {0.0f, 160.0f});

    engine::GameObject* container = UiFactory::CreateElement("container", root->transform());
    UiFactory::Stretch(*engine::RectTransform::Of(*container));
    engine::Transform* c = container->transform();

    // The scores in their team colours either side of the timer, on one plate.
    engine::GameObject* header = UiFactory::CreateElement("header", c, {600.0f, 100.0f});
    engine::Image* plate = header->AddComponent<engine::Image>();
    plate->raycastTarget = false;
    plate->color = {1.0f, 1.0f, 1.0f, 0.0f};
    skin::Sprite(plate, "texture/headerPlate");
    // Set after the skin call, so the plate ends with full alpha although it was created with 0.
    // The stick, knob, attack zone and emoticon window get their final alpha in the same order.
    plate->color.a = 1.0f;
    skin::Title(Label("timerText", header->transform(), 48, {160.0f, 80.0f}), skin::kLight);
    engine::Text* s0 = Label("s0", header->transform(), 56, {120.0f, 80.0f});
    s0->text = "0";
    // With centred pivots this score spans -210 to -90 and the 160-wide timer -80 to 80, which
    // leaves a gap of 10; s1 mirrors it.
    s0->rectTransform()->SetAnchoredPosition({-150.0f, 0.0f});
    skin::Title(s0, kTeamColors[0]);
    engine::Text* s1 = Label("s1", header->transform(), 56, {120.0f, 80.0f});
    s1->text = "0";
    s1->rectTransform()->SetAnchoredPosition({150.0f, 0.0f});
    skin::Title(s1, kTeamColors[1]);

    // Ready, go and the match's end on a banner.
    for (const auto& [name, word] : {std::pair{"ready", "READY"}, std::pair{"go", "GO!"}}) {
        engine::Image* banner = Picture(name, c, {420.0f, 160.0f});
        skin::Sprite(banner, "texture/bannerPlate");
        engine::Text* text = Label("txt", banner->transform(), 80, {0.0f, 0.0f});
        text->text = word;
        UiFactory::Stretch(*text->rectTransform());
        skin::Title(text, skin::kLight);
    }
    engine::Image* over = Picture("matchOver", c, {600.0f, 160.0f});
    skin::Sprite(over, "texture/bannerPlate");
    engine::Text* overText = Label("txt", over->transform(), 64, {0.0f, 0.0f});
    UiFactory::Stretch(*overText->rectTransform());
    skin::Title(overText, skin::kLight);

    engine::Image* kill = Picture("kill", c, {300.0f, 50.0f}, {0.0f, 0.0f, 0.0f, 0.6f});
    skin::Sprite(kill, "texture/panelDark");
    kill->gameObject()->AddComponent<engine::CanvasGroup>()->blocksRaycasts = false;
    engine::Text* killText = Label("killText", kill->transform(), 28, {0.0f, 0.0f});
    UiFactory::Stretch(*killText->rectTransform());
    // A long line runs past the 300-wide panel instead of wrapping to a second line, for which the
    // 50-high panel has no room.
    killText->horizontalOverflow = engine::Text::HorizontalWrapMode::Overflow;

    skin::Title(Label("noAmmoText", c, 36, {400.0f, 120.0f}), skin::kGold);
    engine::Image* spawn = Picture("spawn", c, {480.0f, 220.0f}, {0.0f, 0.0f, 0.0f, 0.6f});
    skin::Sprite(spawn, "texture/panelDark");
    engine::Text* spawnText = Label("spawnText", spawn->transform(), 36, {0.0f, 0.0f});
    UiFactory::Stretch(*spawnText->rectTransform());
    skin::Title(spawnText, skin::kLight);

    engine::Text* log = Label("logText", c, 22, {460.0f, 400.0f}, engine::TextAnchor::UpperLeft);
    log->rectTransform()->SetPivot({0.0f, 1.0f});
    skin::Title(Label("suddenDeath", c, 56, {600.0f, 100.0f}), skin::kGold);

    // The stick in the lower left; its attack zone (a release there shoots at the nearest
    // enemy) in the lower right, over the battlefield, where the thumb of the other hand rests.
    engine::Image* pad = UiFactory::CreateImage("Joystick", c, {}, {1.0f, 1.0f, 1.0f, 0.25f});
    skin::Sprite(pad, "texture/stickBase", false);
    pad->color.a = 0.9f;
    UiFactory::Place(*pad->rectTransform(), {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f},
                     {40.0f, 40.0f}, {300.0f, 300.0f});
    // The knob ignores the pointer, so a press on it reaches the pad beneath.
    engine::Image* knob =
        Picture("knob", pad->transform(), {120.0f, 120.0f}, {1.0f, 1.0f, 1.0f, 0.6f});
    skin::Sprite(knob, "texture/stickKnob", false);
    knob->color.a = 1.0f;
    pad->gameObject()->AddComponent<engine::OnScreenStick>();
    // Only a picture: touches on it pass through to whatever lies below. Its centre is 190 above
    // the lower edge, so it reaches from 90 to 290 in height.
    engine::Image* zone = Picture("attackZone", c, {200.0f, 200.0f}, {1.0f, 0.35f, 0.35f, 0.3f});
    skin::Sprite(zone, "texture/attackZone", false);
    zone->color.a = 0.85f;
    UiFactory::Place(*zone->rectTransform(), {1.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.5f},
                     {-170.0f, 190.0f}, {200.0f, 200.0f});

    // Created with its own 400 by 300 layout and then re-anchored to the lower-right corner at the
    // same size, so the child offsets stay valid. Its lower edge at 320 leaves 30 units above the
    // attack zone's top at 290.
    engine::GameObject* panel = BuildEmoticonPanel(c);
    // Above the attack zone, out of the firing thumb's way.
    UiFactory::Place(*engine::RectTransform::Of(*panel), {1.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.0f},
                     {-20.0f, 320.0f}, {400.0f, 300.0f});

    root->AddComponent<GameView>();
    return root;
}

// The parts are stacked around the root's centre: life bar from -7 to 7, bullet bar from -24 to
// -12, name from 11 to 37 and the emotion picture from 40 to 120. Changing one height means
// checking its neighbours.
engine::GameObject* BuildUserUI() {
    engine::GameObject* root = UiFactory::CreateElement("UserUI", nullptr, {160.0f, 70.0f});
    engine::Transform* t = root->transform();
    Label("NameText", t, 20, {200.0f, 26.0f})->rectTransform()->SetAnchoredPosition({0.0f, 24.0f});

    engine::Image* bulletBG = Picture("BulletMeterBG", t, {120.0f, 12.0f}, engine::Color::black);
    bulletBG->rectTransform()->SetAnchoredPosition({0.0f, -18.0f});
    // Both bars fill the same background, and the opaque one is created later and so drawn on top.
    // The half-transparent one shows only where it is longer: at x scales 0.8 and 0.5 it is
    // visible from 60 to 96.
    Meter("BulletMeter", bulletBG->transform(), {120.0f, 12.0f}, {1.0f, 0.8f, 0.2f, 0.5f});
    Meter("BulletUnitMeter", bulletBG->transform(), {120.0f, 12.0f}, {1.0f, 0.8f, 0.2f, 1.0f});

    engine::Image* lifeBG = Picture("LifeMeterBG", t, {120.0f, 14.0f}, engine::Color::black);
    Meter("LifeMeter", lifeBG->transform(), {120.0f, 14.0f}, UserUI::lifeColor);

    Label("Food", t, 22, {60.0f, 26.0f})->rectTransform()->SetAnchoredPosition({90.0f, 0.0f});
    Picture("emotion", t, {80.0f, 80.0f})->rectTransform()->SetAnchoredPosition({0.0f, 80.0f});

    root->AddComponent<engine::CanvasGroup>()->blocksRaycasts = false;
    root->AddComponent<UserUI>();
    return root;
}

}  // namespace

// Offsets count from the centre of a 400 by 300 panel, so a caller can re-anchor it at that size,
// as BuildGameView does.
engine::GameObject* BuildEmoticonPanel(engine::Transform* parent) {
    engine::GameObject* panel = UiFactory::CreateElement("EmotionUI", parent, {400.0f, 300.0f});
    engine::Transform* p = panel->transform();
    engine::Button* open = UiFactory::CreateButton("openBtn", p, {90.0f, 90.0f});
    MoveTo(open, {150.0f, -100.0f});
    skin::Sprite(open->gameObject()->GetComponent<engine::Image>(), "texture/emoticonButton",
                 false);
    engine::Button* chat = UiFactory::CreateButton("chatBtn", p, {160.0f, 60.0f});
    MoveTo(chat, {-100.0f, -115.0f});
    skin::ButtonLook(chat, "texture/button", 24);
    engine::Image* window =
        UiFactory::CreateImage("window", p, {400.0f, 200.0f}, {0.0f, 0.0f, 0.0f, 0.6f});
    MoveTo(window, {0.0f, 40.0f});
    skin::Sprite(window, "texture/panelDark");
    window->color.a = 0.95f;
    for (int i = 0; i < kEmoticonCount; ++i) {
        engine::Button* face =
            UiFactory::CreateButton("btn" + std::to_string(i), window->transform(), {70.0f, 70.0f});
        // i = 0 to 4 gives x = -160, -80, 0, 80, 160. Faces 70 wide leave gaps of 10 and end at
        // 195, just inside the window's edge at 200.
        MoveTo(face, {-160.0f + 80.0f * static_cast<float>(i), 20.0f});
        skin::Sprite(face->gameObject()->GetComponent<engine::Image>(),
                     "emoticon/emoticon" + std::to_string(i), false);
    }
    engine::Button* close =
        UiFactory::CreateButton("closeBtn", window->transform(), {50.0f, 50.0f}, "x");
    MoveTo(close, {175.0f, 75.0f});
    skin::ButtonLook(close, "texture/buttonPink", 28, skin::kLight);
    panel->AddComponent<EmoticonUI>();
    return panel;
}

// The keys are the paths under which the trees are requested, so a renamed key must change at its
// callers too.
void RegisterHudTemplates() {
    engine::Resources::RegisterTemplate("view/GameView", BuildGameView);
    engine::Resources::RegisterTemplate("UserUI", BuildUserUI);
}

}  // namespace zephurra
