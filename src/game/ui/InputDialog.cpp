/*
 * Runs a dialog with a text field and reports its outcome once through a callback. Init fills the
 * widgets, stores the callback and makes the dialog the current one that hide() can close. The
 * buttons, hide() and a scripted answer all end in Answer, which gives up the dialog before it
 * calls back. A dialog that is destroyed without an answer does not report.
 */
#include "game/ui/InputDialog.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/common/LanguageHelper.h"
#include "game/common/SoundManager.h"
#include "game/ui/ViewChildren.h"

namespace zephurra {

void InputDialog::Awake() {
    view::OnClick(transform(), "container/btn_yes", [this] { OnClickYes(); });
    view::OnClick(transform(), "container/btn_no", [this] { OnClickNo(); });
    // The close button is optional in the tree, so it is bound only when present.
    if (transform()->Find("container/btn_close") != nullptr)
        view::OnClick(transform(), "container/btn_close", [this] { OnClickClose(); });
}

void InputDialog::Init(const std::string& message,
                       std::function<void(int, const std::string&)> callback,
                       const std::string& yesText, const std::string& noText, bool onlyYes,
                       bool transparentBG) {
    _callback = std::move(callback);
    engine::Transform* root = transform();
    if (engine::GameObject* field = view::Child(root, "container/InputField"))
        input = field->GetComponent<engine::InputField>();
    view::SetText(root, "container/message", message);
    view::SetText(root, "container/btn_yes/Text", yesText);
    yesOnly = onlyYes;
    if (yesOnly) {
        view::SetShown(root, "container/btn_no", false);
        if (engine::GameObject* yes = view::Child(root, "container/btn_yes")) {
            engine::Vector3 at = yes->transform()->localPosition();
            at.x = 0.0f;
            yes->transform()->SetLocalPosition(at);
        }
    } else {
        view::SetText(root, "container/btn_no/Text", noText);
    }
    if (transparentBG) {
        if (auto* background = GetComponent<engine::Image>())
            background->color = {0.7f, 0.7f, 0.7f, 0.6f};
    }
    view::SetText(root, "container/InputField/Placeholder",
                  LanguageHelper::GetText(TextType::Password));
    _instance = this;
    clickable = true;
    // Takes one queued answer per dialog but leaves it for Update, so the callback does not run
    // while the caller is still inside Init.
    if (!scriptedAnswers.empty()) {
        scripted_ = std::move(scriptedAnswers.front());
        scriptedAnswers.pop_front();
    }
}

void InputDialog::Update() {
    if (!scripted_)
        return;
    const ScriptedAnswer answer = std::move(*scripted_);
    // Cleared before the answer is played, because moving out of an optional leaves it engaged and
    // the next Update would play it again.
    scripted_.reset();
    if (input != nullptr)
        input->SetText(answer.text);
    switch (answer.result) {
        case Yes:
            OnClickYes();
            break;
        case No:
            OnClickNo();
            break;
        default:
            OnClickClose();
            break;
    }
}

bool InputDialog::hide() {
    InputDialog* current = _instance.get();
    return current != nullptr && current->CheckClick();
}

bool InputDialog::CheckClick() {
    if (!clickable)
        return false;
    clickable = false;
    OnClickClose();
    return true;
}

void InputDialog::OnClickYes() {
    Answer(Yes, input != nullptr ? input->text() : std::string());
}

void InputDialog::OnClickNo() {
    Answer(No, input != nullptr ? input->text() : std::string());
}

// Reports an empty text, whereas No still passes on what was typed.
void InputDialog::OnClickClose() {
    Answer(Closed, "");
}

void InputDialog::Answer(int result, const std::string& text) {
    // One answer per dialog, however many presses arrive before it is gone.
    if (answered_)
        return;
    answered_ = true;
    SoundManager::Play(SoundType::click);
    // Taken into a local first, since OnDestroy clears the member. The call comes last, when the
    // instance slot is already free, so the callback can open another dialog without this method
    // clearing its registration.
    std::function<void(int, const std::string&)> callback = std::move(_callback);
    _callback = nullptr;
    Destroy(gameObject());
    if (_instance.get() == this)
        _instance = nullptr;
    clickable = false;
    if (callback)
        callback(result, text);
}

// The slot is cleared only if it still holds this dialog, so a newer one that has registered in
// the meantime stays current.
void InputDialog::OnDisable() {
    if (_instance.get() == this)
        _instance = nullptr;
    clickable = false;
}

void InputDialog::OnDestroy() {
    _callback = nullptr;
}

}  // namespace zephurra
