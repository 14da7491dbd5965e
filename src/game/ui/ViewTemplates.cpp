/*
 * Builds each menu screen and shared dialog as a tree of objects in code and registers its builder
 * under a resource key. A builder makes the root, hangs named children under "container" with the
 * small helpers at the top, dresses them through the skin functions, and adds the view or dialog
 * component to the root last, when the whole tree is there to be searched. Texts start empty and
 * several positions start at zero, as only structure and starting geometry are set here.
 * RegisterViewTemplates has to run before a screen is requested by key.
 */
#include "game/ui/ViewTemplates.h"
#include "game/ui/ResultView.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "game/monetisation/AdRewardButton.h"
#include "game/ui/FriendModeView.h"
#include "game/ui/HeaderTemplates.h"
#include "game/ui/HomeView.h"
#include "game/ui/HudTemplates.h"
#include "game/ui/InputDialog.h"
#include "game/ui/LobbyView.h"
#include "game/ui/MessageDialog.h"
#include "game/ui/ModeView.h"
#include "game/ui/Skin.h"

namespace zephurra {
namespace {

using engine::UiFactory;
using engine::Vector2;

const engine::Color kDim{0.0f, 0.0f, 0.0f, 0.5f};
const engine::Color kPanel{1.0f, 1.0f, 1.0f, 0.95f};
// From the container's top-left corner, under the currency header.
constexpr Vector2 kHomeLevelHeader{20.0f, -112.0f};

// Coordinates are local to the parent, with y growing upwards, so titles have positive y and back
// buttons negative ones. Elements that must follow an edge or resize with their parent go through
// UiFactory::Place or Stretch instead.
engine::Transform* At(engine::Component* element, Vector2 position) {
    element->transform()->SetLocalPosition({position.x, position.y, 0.0f});
    return element->transform();
}

// A full-screen root with a stretched "container".
engine::GameObject* Screen(const char* name, engine::Transform*& container) {
    // The root carries the component and the stretched frame carries the content, so callers
    // parent their pieces to the container handed back through the reference.
    engine::GameObject* root = engine::GameObject::Create(name);
    UiFactory::Stretch(*engine::RectTransform::Of(*root));
    engine::GameObject* frame = UiFactory::CreateElement("container", root->transform());
    UiFactory::Stretch(*engine::RectTransform::Of(*frame));
    container = frame->transform();
    return root;
}

engine::Text* Label(const char* name, engine::Transform* parent, int fontSize, Vector2 size,
                    Vector2 position = Vector2::zero) {
    engine::Text* text = UiFactory::CreateText(name, parent, "", fontSize, size);
    text->alignment = engine::TextAnchor::MiddleCenter;
    At(text, position);
    return text;
}

// Callers that lay a button out by anchors pass a zero position and call Place afterwards, which
// replaces the position set here.
engine::Button* ButtonAt(const char* name, engine::Transform* parent, Vector2 size,
                         Vector2 position, const char* sprite = "texture/button",
                         int fontSize = 34) {
    engine::Button* button = UiFactory::CreateButton(name, parent, size);
    At(button, position);
    skin::ButtonLook(button, sprite, fontSize);
    return button;
}

// A button with a title and a line of description under it.
engine::Button* DescribedButton(const char* name, engine::Transform* parent, Vector2 size,
                                Vector2 position, const char* sprite, int fontSize = 44) {
    engine::Button* button = ButtonAt(name, parent, size, position, sprite, fontSize);
    // Relies on CreateButton making a child named "Text"; the result is used directly.
    engine::RectTransform* title = engine::RectTransform::Of(*button->transform()->Find("Text"));
    // Title and description take the upper and lower half by anchors with no size offset, so both
    // follow the button: at 560 by 200 each gets a band 100 high, at 300 by 120 one of 60.
    UiFactory::Place(*title, {0.0f, 0.5f}, {1.0f, 1.0f}, {0.5f, 0.5f}, Vector2::zero,
                     Vector2::zero);
    engine::Text* description =
        UiFactory::CreateText("TextD", button->transform(), "", 20, Vector2::zero);
    description->alignment = engine::TextAnchor::MiddleCenter;
    // Large buttons get a larger second line: the mode buttons use the default 44 and so get 24,
    // while the lobby's 34 and 30 give 20.
    skin::Title(description, skin::kInk, fontSize >= 40 ? 24 : 20, false);
    UiFactory::Place(*description->rectTransform(), {0.0f, 0.0f}, {1.0f, 0.5f}, {0.5f, 0.5f},
                     Vector2::zero, Vector2::zero);
    return button;
}

// The balloon, the id label and the buttons made at zero share one starting point, so their final
// places have to come from a later layout.
engine::GameObject* BuildHomeView() {
    engine::Transform* c = nullptr;
    engine::GameObject* root = Screen("HomeView", c);
    engine::Image* balloon = UiFactory::CreateImage("balloon", c, {360.0f, 140.0f}, kPanel);
    skin::Sprite(balloon, "texture/bubble");
    skin::Title(Label("Text", balloon->transform(), 26, {340.0f, 120.0f}), skin::kInk);
    // Play is the big yellow one; the others in the game's cyan, pink and green.
    ButtonAt("btn_login", c, {420.0f, 130.0f}, Vector2::zero, "texture/buttonYellow", 52);
    ButtonAt("btn_ranking", c, {260.0f, 110.0f}, Vector2::zero, "texture/button", 30);
    ButtonAt("btn_shop", c, {260.0f, 110.0f}, Vector2::zero, "texture/buttonPink", 30);
    ButtonAt("btn_friend", c, {260.0f, 110.0f}, Vector2::zero, "texture/buttonGreen", 30);
    ButtonAt("btn_customize", c, {260.0f, 110.0f}, Vector2::zero, "texture/button", 30);
    ButtonAt("btn_tv", c, {100.0f, 100.0f}, Vector2::zero, "texture/buttonPink", 20)
        ->gameObject()
        ->AddComponent<AdRewardButton>();
    ButtonAt("btn_present", c, {100.0f, 100.0f}, Vector2::zero, "texture/buttonYellow", 20);
    // Settings and news in the top-right corner in either orientation; the top-left one is the
    // headers'.
    engine::Button* setting =
        ButtonAt("btn_setting", c, {100.0f, 100.0f}, Vector2::zero, "texture/buttonGrey", 20);
    engine::Button* news =
        ButtonAt("btn_news", c, {100.0f, 100.0f}, Vector2::zero, "texture/buttonGrey", 20);
    // Anchored to the top-right corner with a centred pivot: the 100-wide settings button at -75
    // ends 25 units from the right edge, and the news button at -195 leaves a gap of 20 beside it.
    // Both tops lie 17 units below the upper edge.
    for (auto [button, x] : {std::pair{setting, -75.0f}, std::pair{news, -195.0f}})
        UiFactory::Place(*engine::RectTransform::Of(*button), {1.0f, 1.0f}, {1.0f, 1.0f},
                         {0.5f, 0.5f}, {x, -67.0f}, {100.0f, 100.0f});
    // The badge is a child of the news button, so it moves with it; 40 units each way from the
    // middle is close to the corner of the 100-unit square.
    At(UiFactory::CreateImage("attention", news->transform(), {24.0f, 24.0f},
                              {1.0f, 0.2f, 0.2f, 1.0f}),
       {40.0f, 40.0f});
    skin::Title(Label("id", c, 20, {700.0f, 30.0f}), skin::kLight, 0, false);
    // The balances along the top-left edge, the level under them.
    BuildVCHeader(c);
    engine::RectTransform::Of(*BuildLevelHeader(c))->SetAnchoredPosition(kHomeLevelHeader);
    root->AddComponent<HomeView>();
    return root;
}

// Places are fixed and measured from the middle: the first mode button covers y 50 to 250 and the
// second -200 to 0, so they are 50 apart, with the back button below at -470 to -380.
engine::GameObject* BuildModeView() {
    engine::Transform* c = nullptr;
    engine::GameObject* root = Screen("ModeView", c);
    engine::Image* title = UiFactory::CreateImage("titlePlate", c, {600.0f, 90.0f});
    skin::Sprite(title, "texture/bannerPlate");
    At(title, {0.0f, 400.0f});
    title->raycastTarget = false;
    skin::Title(Label("txt", c, 40, {600.0f, 80.0f}, {0.0f, 400.0f}), skin::kLight);
    DescribedButton("btn_team", c, {560.0f, 200.0f}, {0.0f, 150.0f}, "texture/button");
    DescribedButton("btn_food", c, {560.0f, 200.0f}, {0.0f, -100.0f}, "texture/buttonGreen");
    ButtonAt("btn_back", c, {240.0f, 90.0f}, {0.0f, -425.0f}, "texture/buttonGrey");
    root->AddComponent<ModeView>();
    return root;
}

engine::GameObject* BuildFriendModeView() {
    engine::Transform* c = nullptr;
    engine::GameObject* root = Screen("FriendModeView", c);
    engine::GameObject* header = UiFactory::CreateElement("header", c, {600.0f, 100.0f});
    skin::Title(Label("Text", header->transform(), 40, {500.0f, 80.0f}), skin::kLight);
    UiFactory::CreateImage("left", header->transform(), {60.0f, 20.0f}, skin::kGold);
    UiFactory::CreateImage("right", header->transform(), {60.0f, 20.0f}, skin::kGold);
    skin::Title(Label("txt", c, 26, {600.0f, 200.0f}), skin::kLight, 0, false);
    ButtonAt("btn_new", c, {520.0f, 130.0f}, {0.0f, 20.0f}, "texture/buttonYellow", 40);
    ButtonAt("btn_enter", c, {520.0f, 130.0f}, {0.0f, -170.0f}, "texture/button", 40);
    ButtonAt("btn_back", c, {240.0f, 90.0f}, Vector2::zero, "texture/buttonGrey");
    root->AddComponent<FriendModeView>();
    return root;
}

// The upper part is stacked at fixed heights: the room panel spans y 400 to 560 and the player
// list 70 to 370, leaving 30 between them. The log, its plate and the buttons get no place of
// their own here.
engine::GameObject* BuildLobbyView() {
    engine::Transform* c = nullptr;
    engine::GameObject* root = Screen("LobbyView", c);
    skin::Title(Label("statuText", c, 20, {600.0f, 30.0f}, {0.0f, 620.0f}), skin::kInk, 0, false);
    engine::Image* panel = UiFactory::CreateImage("Image", c, {600.0f, 160.0f}, kDim);
    At(panel, {0.0f, 480.0f});
    skin::Sprite(panel, "texture/panelDark");
    skin::Title(Label("RoomPlayersText", panel->transform(), 30, {560.0f, 90.0f}, {0.0f, 20.0f}),
                skin::kLight);
    skin::Title(Label("Password", panel->transform(), 24, {560.0f, 40.0f}, {0.0f, -55.0f}),
                skin::kGold);
    engine::GameObject* list =
        UiFactory::CreateElement("playersListContainer", c, {600.0f, 300.0f});
    At(engine::RectTransform::Of(*list), {0.0f, 220.0f});
    list->AddComponent<engine::VerticalLayoutGroup>();
    // Dark glass behind the chat lines (sized to them by the view), so that the names' light
    // colour reads over any scene.
    engine::Image* logPlate = UiFactory::CreateImage("logPlate", c, {620.0f, 0.0f});
    skin::Sprite(logPlate, "texture/panelDark");
    // Set after the skin call, so this alpha is the one that stands; the other colour channels are
    // left as they are.
    logPlate->color.a = 0.85f;
    logPlate->raycastTarget = false;
    // With the pivot on the top edge, the plate grows downwards from a fixed top as its height
    // rises from the initial 0.
    logPlate->rectTransform()->SetPivot({0.5f, 1.0f});
    engine::Text* log = UiFactory::CreateText("logText", c, "", 22, {600.0f, 260.0f});
    skin::Title(log, skin::kLight, 0, false);
    log->raycastTarget = false;
    BuildEmoticonPanel(c);
    ButtonAt("btn_back", c, {240.0f, 90.0f}, Vector2::zero, "texture/buttonGrey");
    DescribedButton("btn_start", c, {300.0f, 120.0f}, Vector2::zero, "texture/buttonYellow", 34);
    DescribedButton("btn_public", c, {300.0f, 120.0f}, Vector2::zero, "texture/buttonGreen", 30);
    root->AddComponent<LobbyView>();
    return root;
}

// The plate itself is the root of the row and has no parent yet; whoever instantiates the row has
// to put it into a list. Unlike the screens, it gets no component.
engine::GameObject* BuildLobbyMemberRow() {
    engine::Image* plate =
        UiFactory::CreateImage("member", nullptr, {600.0f, 50.0f}, {1.0f, 1.0f, 1.0f, 0.85f});
    plate->raycastTarget = false;
    skin::Sprite(plate, "texture/panelDark");
    engine::GameObject* row = plate->gameObject();
    // Created with zero size because Place sets it from the plate: stretched anchors and a width
    // offset of -40 give 560 of the 600 units, 20 free at each side.
    engine::Text* text = UiFactory::CreateText("Text", row->transform(), "", 26, Vector2::zero);
    // Inset from the plate's rounded ends.
    UiFactory::Place(*text->rectTransform(), {0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f},
                     Vector2::zero, {-40.0f, 0.0f});
    text->alignment = engine::TextAnchor::MiddleLeft;
    text->raycastTarget = false;
    return row;
}

// The full-screen background that takes the pointer from whatever is under the dialog.
engine::GameObject* DialogRoot(const char* name) {
    // The root is an image, not the empty element used for screens, because it has to be drawn and
    // hit by the pointer.
    engine::Image* background = UiFactory::CreateImage(name, nullptr, Vector2::zero, kDim);
    UiFactory::Stretch(*background->rectTransform());
    return background->gameObject();
}

engine::GameObject* BuildMessageDialog() {
    engine::GameObject* root = DialogRoot("MessageDialog");
    engine::Image* frame = UiFactory::CreateImage("container", root->transform(),
                                                  {MessageDialog::kWidth, 338.0f}, kPanel);
    skin::Sprite(frame, "texture/panel");
    engine::GameObject* bg = UiFactory::CreateElement("bg", frame->transform(), {560.0f, 342.0f});
    engine::RectTransform* bgRect = engine::RectTransform::Of(*bg);
    // The anchors replace the size given at creation. At the starting height of 338 the area is
    // 338 - 158 = 180 high and centred 50 above the frame's middle, so it spans 129 to 309 from
    // the bottom, clear of the buttons, which end at 120. If the frame gets taller, the message
    // area takes the extra height.
    UiFactory::Place(*bgRect, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 50.0f},
                     {-40.0f, -158.0f});
    engine::Text* message = UiFactory::CreateText("message", bg->transform(), "", 28);
    UiFactory::Stretch(*message->rectTransform());
    skin::Title(message, skin::kInk, 0, false);
    engine::Button* yes = UiFactory::CreateButton("btn_yes", frame->transform(), {240.0f, 90.0f});
    engine::Button* no = UiFactory::CreateButton("btn_no", frame->transform(), {240.0f, 90.0f});
    skin::ButtonLook(yes, "texture/buttonYellow", 32);
    skin::ButtonLook(no, "texture/buttonGrey", 32);
    // Yes goes right and no goes left: 240 wide and centred 140 from the middle, they leave a gap
    // of 40. The pivot on the bottom edge makes y the free space under the button, whatever the
    // frame's height.
    for (auto [button, x] : {std::pair{yes, 140.0f}, std::pair{no, -140.0f}})
        UiFactory::Place(*engine::RectTransform::Of(*button), {0.5f, 0.0f}, {0.5f, 0.0f},
                         {0.5f, 0.0f}, {x, 30.0f}, {240.0f, 90.0f});
    root->AddComponent<MessageDialog>();
    return root;
}

// Unlike the message dialog, the pieces are placed from the frame's centre: the message spans y 10
// to 230, the field -75 to -5 and the two answer buttons -235 to -145. A new frame height would
// need new numbers.
engine::GameObject* BuildInputDialog() {
    engine::GameObject* root = DialogRoot("InputDialog");
    engine::Image* frame =
        UiFactory::CreateImage("container", root->transform(), {600.0f, 520.0f}, kPanel);
    skin::Sprite(frame, "texture/panel");
    engine::Transform* c = frame->transform();
    engine::Text* message = Label("message", c, 26, {540.0f, 220.0f}, {0.0f, 120.0f});
    message->alignment = engine::TextAnchor::MiddleCenter;
    skin::Title(message, skin::kInk, 0, false);

    engine::Image* fieldImage =
        UiFactory::CreateImage("InputField", c, {480.0f, 70.0f}, {0.95f, 0.96f, 1.0f, 1.0f});
    At(fieldImage, {0.0f, -40.0f});
    engine::Text* placeholder =
        UiFactory::CreateText("Placeholder", fieldImage->transform(), "", 26, Vector2::zero);
    UiFactory::Stretch(*placeholder->rectTransform());
    placeholder->color = {0.5f, 0.5f, 0.5f, 1.0f};
    engine::Text* typed =
        UiFactory::CreateText("Text", fieldImage->transform(), "", 26, Vector2::zero);
    UiFactory::Stretch(*typed->rectTransform());
    typed->color = skin::kInk;
    for (engine::Text* line : {placeholder, typed})
        line->alignment = engine::TextAnchor::MiddleCenter;
    // The input component shares the object of the background image and is wired by hand to the
    // pieces made above, so a change to that subtree has to keep these three references in step.
    auto* field = fieldImage->gameObject()->AddComponent<engine::InputField>();
    field->textComponent = typed;
    field->placeholder = placeholder;
    field->targetGraphic = fieldImage;

    ButtonAt("btn_yes", c, {240.0f, 90.0f}, {140.0f, -190.0f}, "texture/buttonYellow", 32);
    ButtonAt("btn_no", c, {240.0f, 90.0f}, {-140.0f, -190.0f}, "texture/buttonGrey", 32);
    // Half of 60 added to 270 and 230 gives 300 and 260, the frame's half width and half height,
    // so the close button sits flush in the top-right corner.
    ButtonAt("btn_close", c, {60.0f, 60.0f}, {270.0f, 230.0f}, "texture/buttonPink", 28);
    root->AddComponent<InputDialog>();
    return root;
}

}  // namespace

// The builders are handed over as functions, so no tree is made by a direct call here.
void RegisterViewTemplates() {
    RegisterHudTemplates();
    RegisterHeaderTemplates();
    engine::Resources::RegisterTemplate("view/HomeView", BuildHomeView);
    engine::Resources::RegisterTemplate("view/ModeView", BuildModeView);
    engine::Resources::RegisterTemplate("view/FriendModeView", BuildFriendModeView);
    engine::Resources::RegisterTemplate("view/LobbyView", BuildLobbyView);
    // The key comes from LobbyView, so the view and this registration share one spelling.
    engine::Resources::RegisterTemplate(LobbyView::memberRowTemplate, BuildLobbyMemberRow);
    engine::Resources::RegisterTemplate("view/MessageDialog", BuildMessageDialog);
    engine::Resources::RegisterTemplate("view/InputDialog", BuildInputDialog);
    RegisterResultViewTemplates();
}

}  // namespace zephurra
