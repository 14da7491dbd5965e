/*
 * Builds and runs the dialog that announces a rank gained or lost. BuildTemplate makes the object
 * tree in code, Awake connects its button, and Init then picks the text, sound and effect and
 * registers the dialog for the back key. The button and the back key both lead to OnClickYes,
 * which runs the callback through Close and destroys the object. OnDestroy calls Close as well, so
 * the callback still runs when the dialog is destroyed some other way.
 */
#include "game/ui/RankDialog.h"
#include "game/ui/Skin.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "game/common/LanguageHelper.h"
#include "game/common/SoundManager.h"

namespace zephurra {
namespace {

using engine::UiFactory;

// The panel starts at this scale and grows to full size, with OutBack carrying it slightly past
// before it settles.
constexpr float kOpenScale = 0.8f;
constexpr float kOpenSeconds = 0.4f;

}  // namespace

engine::GameObject* RankDialog::BuildTemplate() {
    engine::GameObject* root = UiFactory::CreateElement("RankDialog", nullptr);
    UiFactory::Stretch(*engine::RectTransform::Of(*root));
    // The background takes every touch, so nothing under the dialog can be pressed.
    root->AddComponent<engine::Image>()->color = {0.0f, 0.0f, 0.0f, 0.69f};

    engine::GameObject* container =
        UiFactory::CreateElement("container", root->transform(), {600.0f, 480.0f});
    engine::Image* bg = UiFactory::CreateImage("bg", container->transform(), {600.0f, 480.0f});
    skin::Sprite(bg, "texture/panelDark");
    engine::Image* effect = UiFactory::CreateImage("effect", bg->transform(), {600.0f, 480.0f},
                                                   {1.0f, 0.9f, 0.3f, 0.4f});
    // The effect covers the whole panel but is only decoration, so it takes no touches.
    effect->raycastTarget = false;
    // Both texts lie in the same place; Init shows one and hides the other.
    for (const char* name : {"uptext", "downtext"}) {
        engine::Text* text = UiFactory::CreateText(name, bg->transform(), "", 48, {560.0f, 200.0f});
        text->alignment = engine::TextAnchor::MiddleCenter;
        text->rectTransform()->SetAnchoredPosition({0.0f, 60.0f});
        skin::Title(text, skin::kGold);
    }
    engine::Button* yes =
        UiFactory::CreateButton("btn_yes", container->transform(), {240.0f, 90.0f}, "OK");
    engine::RectTransform::Of(*yes)->SetAnchoredPosition({0.0f, -170.0f});
    skin::ButtonLook(yes, "texture/buttonYellow", 36);
    // Added last, so the button that Awake looks up by path already exists.
    root->AddComponent<RankDialog>();
    return root;
}

void RankDialog::Awake() {
    // The path must match the names given in BuildTemplate; if the button is not found, no press
    // is connected.
    if (engine::Transform* yes = transform()->Find("container/btn_yes")) {
        if (auto* button = yes->gameObject()->GetComponent<engine::Button>())
            button->onClick.Add([this] { OnClickYes(); });
    }
}

void RankDialog::Init(bool isUp, const std::string& newStr, std::function<void()> callback) {
    _callback = std::move(callback);
    engine::Transform* root = transform();
    engine::Transform* up = root->Find("container/bg/uptext");
    engine::Transform* down = root->Find("container/bg/downtext");
    if (up != nullptr)
        up->gameObject()->SetActive(isUp);
    if (down != nullptr)
        down->gameObject()->SetActive(!isUp);
    // Only the text being shown is written: the title for the direction, then newStr on a second
    // line.
    if (engine::Transform* shown = isUp ? up : down) {
        if (auto* text = shown->gameObject()->GetComponent<engine::Text>())
            text->text =
                LanguageHelper::GetText(isUp ? TextType::TitleRankUp : TextType::TitleRankDown) +
                "\n" + newStr;
    }
    SoundManager::Play(isUp ? SoundType::levelup : SoundType::down);
    // The glow belongs to a rise and is switched off for a fall.
    if (engine::Transform* effect = root->Find("container/bg/effect"))
        effect->gameObject()->SetActive(isUp);
    if (engine::Transform* panel = root->Find("container")) {
        panel->SetLocalScale({kOpenScale, kOpenScale, 1.0f});
        engine::Tween::Scale(panel, engine::Vector3::one, kOpenSeconds)
            .SetEase(engine::Ease::OutBack);
    }
    _instance = this;
    clickable = true;
}

void RankDialog::OnClickYes() {
    SoundManager::Play(SoundType::click);
    // Runs the callback while the dialog is still there. The Close in OnDestroy then finds an
    // empty callback and does nothing.
    Close();
    Destroy(gameObject());
}

bool RankDialog::CheckClick() {
    // Only the registered dialog answers the back key, and only while it is clickable. The flag is
    // cleared before the callback can run, so a back press from inside it is refused.
    if (_instance.get() != this || !clickable)
        return false;
    clickable = false;
    OnClickYes();
    return true;
}

bool RankDialog::hide() {
    RankDialog* dialog = _instance.get();
    return dialog != nullptr && dialog->CheckClick();
}

void RankDialog::Close() {
    // Moved out and cleared before the call, so a nested or later Close cannot run it twice. The
    // explicit nullptr is needed because a moved-from std::function is not guaranteed to be empty.
    std::function<void()> callback = std::move(_callback);
    _callback = nullptr;
    if (callback)
        callback();
}

void RankDialog::OnDisable() {
    // Leaves the entry alone when a more recent dialog has taken it.
    if (_instance.get() == this)
        _instance = nullptr;
    clickable = false;
}

void RankDialog::OnDestroy() {
    Close();
}

}  // namespace zephurra
