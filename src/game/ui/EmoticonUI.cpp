/*
 * Wires the panel's buttons in Awake and sends what the player picks through Tank::SendEmoticon.
 * An emoticon goes out at once as "/e" plus the number in its button's name. A chat line takes
 * longer: OnClickChat creates a keyboard, and Update polls it until it is done, then sends the
 * text. The window and the open button are switched in opposite directions, so one replaces the
 * other.
 */
#include "game/ui/EmoticonUI.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "game/common/AnalyticsManager.h"
#include "game/common/SoundManager.h"
#include "game/tank/Tank.h"
#include "game/ui/VIEW.h"
#include "game/ui/ViewManager.h"

namespace zephurra {
namespace {

constexpr std::size_t kNumberStart = 3;  // "btn" + number

engine::Button* ButtonAt(engine::Transform* root, std::string_view path) {
    engine::Transform* found = root->Find(path);
    return found != nullptr ? found->gameObject()->GetComponent<engine::Button>() : nullptr;
}

}  // namespace

void EmoticonUI::Awake() {
    engine::Transform* root = transform();
    engine::Transform* windowTransform = root->Find("window");
    engine::Transform* openTransform = root->Find("openBtn");
    // Returning here leaves both pointers null and no handler attached, which is why the open and
    // close code checks them.
    if (windowTransform == nullptr || openTransform == nullptr) {
        engine::Log::Error("EmoticonUI: no window or openBtn");
        return;
    }
    window = windowTransform->gameObject();
    openBtn = openTransform->gameObject();
    if (engine::Button* button = ButtonAt(root, "openBtn"))
        button->onClick.Add([this] { OnClickOpen(); });
    if (engine::Button* button = ButtonAt(root, "window/closeBtn"))
        button->onClick.Add([this] { OnClickClose(); });
    if (engine::Button* button = ButtonAt(root, "chatBtn"))
        button->onClick.Add([this] { OnClickChat(); });
    for (int i = 0; i < windowTransform->childCount(); ++i) {
        engine::GameObject* child = windowTransform->GetChild(i)->gameObject();
        engine::Button* button = child->GetComponent<engine::Button>();
        // The prefix test is case-sensitive and applies at the start of the name, so "closeBtn" is
        // not wired as an emoticon too.
        if (button == nullptr || child->name.rfind("btn", 0) != 0)
            continue;
        button->onClick.Add([this, child] { OnClickEmoticon(*child); });
    }
    window->SetActive(false);
}

void EmoticonUI::OnClickOpen() {
    SoundManager::Play(SoundType::click);
    if (window != nullptr)
        window->SetActive(true);
    if (openBtn != nullptr)
        openBtn->SetActive(false);
    AnalyticsManager::Log("TapEmotionOpen", "view", ViewName(ViewManager::currentView));
}

void EmoticonUI::OnClickClose() {
    SoundManager::Play(SoundType::click);
    Close();
}

void EmoticonUI::Close() {
    if (window != nullptr)
        window->SetActive(false);
    if (openBtn != nullptr)
        openBtn->SetActive(true);
}

// "btn3" sends "/e3"; a bare "btn" has no number and sends "/e".
void EmoticonUI::OnClickEmoticon(const engine::GameObject& button) {
    const std::string number =
        button.name.size() > kNumberStart ? button.name.substr(kNumberStart) : "";
    SoundManager::Play(SoundType::click);
    Tank::SendEmoticon("/e" + number);
    Close();
    AnalyticsManager::Log("TapEmotion", "emotion", number);
}

void EmoticonUI::OnClickChat() {
    SoundManager::Play(SoundType::click);
    Close();
    // The earlier keyboard is marked inactive before its replacement, so another holder of the
    // shared pointer sees it end.
    if (keyboard != nullptr)
        keyboard->active = false;
    keyboard = std::make_shared<Keyboard>();
    AnalyticsManager::Log("TapChat");
}

void EmoticonUI::Update() {
    if (keyboard == nullptr || !keyboard->done)
        return;
    // The text is copied before the keyboard is released, and the release means a confirmed line
    // is sent once, not again on the next frame. An empty line is dropped.
    const std::string text = keyboard->text;
    keyboard = nullptr;
    if (!text.empty())
        Tank::SendEmoticon(text);
}

// Disabling the panel discards a line still being typed without sending it.
void EmoticonUI::OnDisable() {
    if (keyboard == nullptr)
        return;
    keyboard->active = false;
    keyboard = nullptr;
}

}  // namespace zephurra
