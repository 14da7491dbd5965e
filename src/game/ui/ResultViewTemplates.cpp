// The result screen's trees, built in code: "view/ResultView" with its row and badge templates,
// and the two dialogs it opens, on the shared skin; what binds is the child names the components
// look up.

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "game/progression/LevelUpDialog.h"
#include "game/ui/HeaderTemplates.h"
#include "game/ui/HudTemplates.h"
#include "game/ui/RankDialog.h"
#include "game/ui/ResultView.h"
#include "game/ui/Skin.h"

namespace zephurra {
namespace {

using engine::Color;
using engine::UiFactory;
using engine::Vector2;

// Indexed by team like kTeamSprites, so BuildRow takes 0 or 1.
const std::array<Color, 2> kTeamColors = {Color{0.494f, 0.827f, 1.0f, 1.0f},
                                          Color{1.0f, 0.514f, 0.733f, 1.0f}};

// Labels don't take raycasts, so a tap on the text isn't caught by it. The position is an offset
// from the label's anchor in its parent.
engine::Text* Label(std::string name, engine::Transform* parent, int fontSize, Vector2 size,
                    Vector2 at, std::string text = {}) {
    engine::Text* label =
        UiFactory::CreateText(std::move(name), parent, std::move(text), fontSize, size);
    label->alignment = engine::TextAnchor::MiddleCenter;
    label->raycastTarget = false;
    label->rectTransform()->SetAnchoredPosition(at);
    return label;
}

const std::array<const char*, 2> kTeamSprites = {"texture/button", "texture/buttonPink"};

engine::GameObject* BuildRow(int team) {
    engine::Image* row =
        UiFactory::CreateImage("row", nullptr, {ResultView::kRowWidth, 70.0f}, kTeamColors[team]);
    row->raycastTarget = false;
    // Rows hang to the right of their team's column.
    row->rectTransform()->SetPivot({0.0f, 0.5f});
    skin::Sprite(row, kTeamSprites[team]);
    engine::Transform* r = row->transform();
    Label("name", r, 26, {200.0f, 60.0f}, {-150.0f, 0.0f});
    Label("lv", r, 22, {70.0f, 60.0f}, {-15.0f, 10.0f});
    Label("rank", r, 22, {70.0f, 60.0f}, {-15.0f, -15.0f});
    const std::array<const char*, 3> figures = {"kill", "death", "assist"};
    // kColumnX counts from the row's left end while labels are placed from its centre, so half the
    // row width is subtracted: 320, 400 and 480 become 60, 140 and 220.
    for (std::size_t i = 0; i < figures.size(); ++i)
        Label(figures[i], r, 28, {70.0f, 60.0f},
              {ResultView::kColumnX[i] - 0.5f * ResultView::kRowWidth, 0.0f});
    // Has to run before "emotion" is added: up to here the children are all labels, whereas that
    // image has no Text component to style.
    for (int i = 0; i < r->childCount(); ++i)
        skin::Title(r->GetChild(i)->gameObject()->GetComponent<engine::Text>(), skin::kInk);
    engine::Image* emotion = UiFactory::CreateImage("emotion", r, {80.0f, 80.0f});
    emotion->raycastTarget = false;
    // The row reaches 260 from its centre, so an 80 wide image at 300 covers 260 to 340, just past
    // the right end. With the screen on its side, this fills the gap between the two teams'
    // columns.
    emotion->rectTransform()->SetAnchoredPosition({300.0f, 0.0f});
    return row->gameObject();
}

engine::GameObject* BuildMvpBadge() {
    // The badge is placed below and left of the row's origin, which is its left end: the tag
    // itself is drawn back over the row's rounded end, clear of the name.
    engine::GameObject* root = UiFactory::CreateElement("mvp", nullptr, {64.0f, 36.0f});
    engine::Image* badge = UiFactory::CreateImage("badge", root->transform(), {64.0f, 36.0f},
                                                  {1.0f, 0.808f, 0.0f, 1.0f});
    badge->raycastTarget = false;
    // The offset sits on the inner image because AwardMvp sets the position of the root. Together
    // with its (-40, -35) the tag lands at (10, 0) from the row's left end.
    badge->rectTransform()->SetAnchoredPosition({50.0f, 35.0f});
    skin::Sprite(badge, "texture/buttonYellow");
    skin::Title(Label("Text", badge->transform(), 22, {64.0f, 36.0f}, Vector2::zero, "MVP"),
                skin::kInk);
    return root;
}

engine::GameObject* BuildResultView() {
    engine::GameObject* root = engine::GameObject::Create("ResultView");
    UiFactory::Stretch(*engine::RectTransform::Of(*root));
    engine::GameObject* container = UiFactory::CreateElement("container", root->transform());
    UiFactory::Stretch(*engine::RectTransform::Of(*container));
    engine::Transform* c = container->transform();

    // The level header is the container's second child: it goes back there after the level-up.
    engine::Image* bg =
        UiFactory::CreateImage("bg", c, Vector2::zero, {0.11f, 0.16f, 0.31f, 0.92f});
    UiFactory::Stretch(*bg->rectTransform());
    bg->raycastTarget = false;
    // Must directly follow "bg", so that the header starts at the same sibling index
    // ResetLevelHeader gives it later.
    BuildLevelHeader(c);

    engine::Image* face = UiFactory::CreateImage("catFace", c, {260.0f, 200.0f});
    face->raycastTarget = false;
    engine::Transform* f = face->transform();
    skin::Sprite(face, "texture/bannerPlate");
    // The three outcome words share one place and all start active; ShowResult leaves the matching
    // one visible.
    skin::Title(Label("winText", f, 64, {260.0f, 80.0f}, {0.0f, 40.0f}, "WIN"), skin::kLight);
    skin::Title(Label("loseText", f, 64, {260.0f, 80.0f}, {0.0f, 40.0f}, "LOSE"),
                {0.28f, 0.35f, 0.55f, 1.0f});
    skin::Title(Label("drawText", f, 64, {260.0f, 80.0f}, {0.0f, 40.0f}, "DRAW"), skin::kLight);
    // Starting places for a player of team 0; ShowResult swaps the x values for team 1 and keeps
    // the height set here.
    skin::Title(Label("s0", f, 56, {100.0f, 70.0f}, {-60.0f, -50.0f}, "0"), skin::kInk);
    skin::Title(Label("s1", f, 56, {100.0f, 70.0f}, {60.0f, -50.0f}, "0"), skin::kInk);

    skin::Title(Label("today", c, 26, {700.0f, 40.0f}, Vector2::zero), skin::kLight, 0, false);
    // The column header: "txt" holds the whole line, its words stand over the columns.
    engine::Text* header = Label("txt", c, 22, {260.0f, 30.0f}, Vector2::zero);
    // Alpha 0 makes the whole line invisible, so what the player reads is the separate words
    // below, which OnScreenRotation moves over the columns.
    header->color = Color{1.0f, 1.0f, 1.0f, 0.0f};
    for (const char* word : {"kill", "death", "assist"})
        skin::Title(Label(word, header->transform(), 22, {110.0f, 30.0f}, Vector2::zero),
                    skin::kLight, 0, false);

    std::array<engine::Transform*, 2> teams{};
    // The index is the team number in the name, in teamContainerList and in rowTemplates, so all
    // three must stay in the same order.
    for (int team = 0; team < 2; ++team)
        teams[team] = UiFactory::CreateElement("team" + std::to_string(team), c, {520.0f, 240.0f})
                          ->transform();

    engine::Button* again = UiFactory::CreateButton("btn_continue", c, {260.0f, 90.0f});
    // These are the portrait positions; OnScreenRotation sets them again and raises both buttons
    // to y -290 when the screen is on its side.
    engine::RectTransform::Of(*again)->SetAnchoredPosition({-150.0f, -520.0f});
    skin::ButtonLook(again, "texture/buttonYellow", 34);
    engine::Button* exit = UiFactory::CreateButton("btn_exit", c, {260.0f, 90.0f});
    engine::RectTransform::Of(*exit)->SetAnchoredPosition({150.0f, -520.0f});
    skin::ButtonLook(exit, "texture/buttonGrey", 34);

    engine::GameObject* panel = BuildEmoticonPanel(c);
    // Anchored to the lower right corner, so the offset means 20 in from the right edge and 220
    // up. OnScreenRotation changes just the offset and relies on this anchor.
    UiFactory::Place(*engine::RectTransform::Of(*panel), {1.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.0f},
                     {-20.0f, 220.0f}, {400.0f, 300.0f});

    // Added after the tree is complete, because Awake looks the children up by name. The
    // containers and templates assigned next are not among those lookups.
    auto* view = root->AddComponent<ResultView>();
    view->teamContainerList = teams;
    // team is captured by value because the template calls the builder later, when the loop
    // variable no longer exists.
    for (int team = 0; team < 2; ++team)
        view->rowTemplates[team] = std::make_shared<engine::Template>(
            "ResultRow" + std::to_string(team), [team] { return BuildRow(team); });
    view->mvpTemplate = std::make_shared<engine::Template>("MVP", BuildMvpBadge);
    return root;
}

}  // namespace

// Reached from ResultView::instance() when the view's template can't be loaded, so the first name
// must equal the one tested there. The row and badge templates aren't registered by name; the view
// holds them in its fields.
void RegisterResultViewTemplates() {
    engine::Resources::RegisterTemplate("view/ResultView", BuildResultView);
    engine::Resources::RegisterTemplate(LevelUpDialog::kTemplate, LevelUpDialog::BuildTemplate);
    engine::Resources::RegisterTemplate(RankDialog::kTemplate, RankDialog::BuildTemplate);
}

}  // namespace zephurra
