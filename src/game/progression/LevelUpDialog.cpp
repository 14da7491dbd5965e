/*
 * Builds the level-up reward dialog in code and runs it from opening to its single closing
 * callback. BuildTemplate creates the element tree, whose names and paths Awake and Init look up
 * again, so both sides must change together. Init fills in the reward, starts the opening
 * animation and registers the dialog as the current one, which lets the static hide close it
 * without a reference. Every way out ends in Close, which hands the callback over once.
 */
#include "game/progression/LevelUpDialog.h"
#include "game/ui/Skin.h"

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "game/common/LanguageHelper.h"
#include "game/common/SoundManager.h"

namespace zephurra {
namespace {

using engine::UiFactory;
using engine::Vector2;

constexpr float kOpenScale = 0.8f;
constexpr float kOpenSeconds = 0.4f;
constexpr Vector2 kBannerPosition{0.0f, 185.0f};

// Gives null when either the element or its text component is missing; callers test for it.
engine::Text* TextAt(engine::Transform* root, std::string_view path) {
    engine::Transform* found = root->Find(path);
    return found != nullptr ? found->gameObject()->GetComponent<engine::Text>() : nullptr;
}

}  // namespace

engine::GameObject* LevelUpDialog::BuildTemplate() {
    engine::GameObject* root = UiFactory::CreateElement("LevelUpDialog", nullptr);
    UiFactory::Stretch(*engine::RectTransform::Of(*root));
    // The background takes every touch, so nothing under the dialog can be pressed.
    engine::Image* shade = root->AddComponent<engine::Image>();
    shade->color = {0.0f, 0.0f, 0.0f, 0.69f};

    // Panel and button share this container, so the opening animation scales them together while
    // the shade keeps covering the full area.
    engine::GameObject* container =
        UiFactory::CreateElement("container", root->transform(), {600.0f, 520.0f});
    // As wide as the level header the result view lends it (at 55, -185 from the card's
    // top-left corner) and a margin each side, so the header sits in the middle.
    engine::Image* bg = UiFactory::CreateImage("bg", container->transform(), {410.0f, 520.0f});
    skin::Sprite(bg, "texture/panel");
    engine::Transform* b = bg->transform();
    // The caption ("Reward" in the player's language) on the banner at the top, the header
    // under it, then the currency and the amount paid.
    engine::Image* banner = UiFactory::CreateImage("banner", b, {330.0f, 96.0f});
    skin::Sprite(banner, "texture/bannerPlate");
    banner->raycastTarget = false;
    banner->rectTransform()->SetAnchoredPosition(kBannerPosition);
    engine::Text* title = UiFactory::CreateText("text2", b, "", 44, {300.0f, 80.0f});
    title->alignment = engine::TextAnchor::MiddleCenter;
    title->rectTransform()->SetAnchoredPosition(kBannerPosition + Vector2{0.0f, 4.0f});
    title->raycastTarget = false;
    skin::Title(title, skin::kLight);
    UiFactory::CreateImage("icon", b, {72.0f, 72.0f})
        ->rectTransform()
        ->SetAnchoredPosition({-70.0f, -70.0f});
    engine::Text* reward = UiFactory::CreateText("reward", b, "", 56, {160.0f, 70.0f});
    reward->alignment = engine::TextAnchor::MiddleLeft;
    reward->rectTransform()->SetAnchoredPosition({60.0f, -70.0f});
    skin::Title(reward, skin::kInk);
    engine::Button* yes =
        UiFactory::CreateButton("btn_yes", container->transform(), {240.0f, 90.0f}, "OK");
    engine::RectTransform::Of(*yes)->SetAnchoredPosition({0.0f, -200.0f});
    skin::ButtonLook(yes, "texture/buttonYellow", 36);

    LevelUpDialog* dialog = root->AddComponent<LevelUpDialog>();
    // The order matters: Init takes index 0 for "CA" and index 1 for everything else.
    dialog->currenySprites = {engine::Resources::Load<engine::Sprite>("texture/iconCA"),
                              engine::Resources::Load<engine::Sprite>("texture/iconGO")};
    return root;
}

void LevelUpDialog::Awake() {
    if (engine::Transform* yes = transform()->Find("container/btn_yes")) {
        if (auto* button = yes->gameObject()->GetComponent<engine::Button>())
            button->onClick.Add([this] { OnClickYes(); });
    }
}

void LevelUpDialog::Init(const std::string& reward, const std::string& currency,
                         std::function<void()> callback) {
    _callback = std::move(callback);
    engine::Transform* root = transform();
    if (engine::Text* text = TextAt(root, "container/bg/reward"))
        text->text = reward;
    if (engine::Transform* panel = root->Find("container")) {
        // The small scale is set first because the tween starts from the current one; OutBack
        // carries it slightly past full size before it settles.
        panel->SetLocalScale({kOpenScale, kOpenScale, 1.0f});
        engine::Tween::Scale(panel, engine::Vector3::one, kOpenSeconds)
            .SetEase(engine::Ease::OutBack);
    }
    if (engine::Transform* icon = root->Find("container/bg/icon")) {
        if (auto* image = icon->gameObject()->GetComponent<engine::Image>())
            image->sprite = currenySprites[currency == "CA" ? 0 : 1];
    }
    SoundManager::Play(SoundType::levelup);
    if (engine::Text* text = TextAt(root, "container/bg/text2"))
        text->text = LanguageHelper::GetText(TextType::Reward);
    // Replaces an earlier dialog as the one hide acts on; the earlier one keeps its own callback.
    _instance = this;
    clickable = true;
}

void LevelUpDialog::OnClickYes() {
    // The callback runs before destruction is requested. OnDestroy calls Close again, which then
    // finds nothing left to run.
    Close();
    Destroy(gameObject());
}

bool LevelUpDialog::CheckClick() {
    if (!clickable)
        return false;
    // Cleared before closing, so a repeated call returns false instead of closing twice. The OK
    // button goes to OnClickYes directly and does not consult this flag.
    clickable = false;
    OnClickYes();
    return true;
}

// True only when an open dialog accepted the request, so the caller can tell whether the press was
// used up.
bool LevelUpDialog::hide() {
    LevelUpDialog* dialog = _instance.get();
    return dialog != nullptr && dialog->CheckClick();
}

void LevelUpDialog::Close() {
    // Moved to a local first, so a callback that leads back into Close cannot run twice. The
    // member is then emptied explicitly, because a moved-from std::function has an unspecified
    // state.
    std::function<void()> callback = std::move(_callback);
    _callback = nullptr;
    if (callback)
        callback();
}

void LevelUpDialog::OnDisable() {
    // A newer dialog may have registered since; its entry must survive this one's disabling.
    if (_instance.get() == this)
        _instance = nullptr;
    clickable = false;
}

void LevelUpDialog::OnDestroy() {
    // A dialog removed without a press still runs its callback, so whoever waits for it can go on.
    Close();
}

}  // namespace zephurra
