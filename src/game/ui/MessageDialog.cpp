/*
 * Puts one modal question to the player and passes on a single answer. Awake wires the buttons,
 * then Init fills in the texts, sizes the frame and registers the dialog in _instance, through
 * which hide finds it. Button presses and the back key all end in Answer, which accepts the first,
 * schedules destruction and then runs the callback. A dialog destroyed in another way drops its
 * callback without calling it.
 */
#include "game/ui/MessageDialog.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAnchor.h"
#include "game/common/SoundManager.h"
#include "game/ui/ViewChildren.h"

namespace zephurra {

void MessageDialog::Awake() {
    view::OnClick(transform(), "container/btn_yes", [this] { OnClickYes(); });
    view::OnClick(transform(), "container/btn_no", [this] { OnClickNo(); });
}

void MessageDialog::Init(const std::string& message, std::function<void(bool)> callback,
                         const std::string& yesText, const std::string& noText, bool onlyYes,
                         bool transparentBG, int alignment) {
    _callback = std::move(callback);
    engine::Transform* root = transform();
    engine::GameObject* frame = view::Child(root, "container");
    if (engine::Text* text = view::TextAt(root, "container/bg/message")) {
        text->text = message;
        // Clamped to the nine anchors before the cast, so 12 becomes 8 and -1 becomes 0.
        text->alignment = static_cast<engine::TextAnchor>(std::clamp(alignment, 0, 8));
        // The frame grows with the text between two limits: a preferred height of 200 gives a
        // frame of 458, and the result stays within 338 and 600.
        const float height =
            std::clamp(text->preferredHeight(), kMinMessageHeight, kMaxMessageHeight);
        if (frame != nullptr)
            engine::RectTransform::Of(*frame)->SetSizeDelta({kWidth, height + kFrameHeight});
    }
    view::SetText(root, "container/btn_yes/Text", yesText);
    yesOnly = onlyYes;
    if (yesOnly) {
        view::SetShown(root, "container/btn_no", false);
        if (engine::GameObject* yes = view::Child(root, "container/btn_yes")) {
            // Only x changes, so the lone button is centred at the height it already had.
            engine::Vector3 at = yes->transform()->localPosition();
            at.x = 0.0f;
            yes->transform()->SetLocalPosition(at);
        }
    } else {
        view::SetText(root, "container/btn_no/Text", noText);
    }
    if (transparentBG) {
        if (auto* background = GetComponent<engine::Image>())
            background->color = {0.0f, 0.0f, 0.0f, 0.6901961f};
    }
    if (frame != nullptr) {
        frame->transform()->SetLocalScale({0.8f, 0.8f, 1.0f});
        engine::Tween::Scale(frame->transform(), engine::Vector3::one, 0.4f)
            .SetEase(engine::Ease::OutBack);
    }
    _instance = this;
    clickable = true;
}

bool MessageDialog::hide() {
    MessageDialog* current = _instance.get();
    return current != nullptr && current->CheckClick();
}

bool MessageDialog::CheckClick() {
    if (!clickable)
        return false;
    clickable = false;
    // The back key means yes where yes is the only choice, and no otherwise.
    Answer(yesOnly);
    return true;
}

void MessageDialog::OnClickYes() {
    Answer(true);
}

void MessageDialog::OnClickNo() {
    Answer(false);
}

void MessageDialog::Answer(bool yes) {
    // One answer per dialog, however many presses arrive before it is gone.
    if (answered_)
        return;
    answered_ = true;
    SoundManager::Play(SoundType::click);
    // Taken first: the callback may open the next dialog.
    std::function<void(bool)> callback = std::move(_callback);
    _callback = nullptr;
    Destroy(gameObject());
    // Unregistered before the callback runs, so a dialog opened by the callback can register
    // itself and stay registered.
    if (_instance.get() == this)
        _instance = nullptr;
    clickable = false;
    if (callback)
        callback(yes);
}

void MessageDialog::OnDisable() {
    if (_instance.get() == this)
        _instance = nullptr;
    clickable = false;
}

void MessageDialog::OnDestroy() {
    _callback = nullptr;
}

}  // namespace zephurra
