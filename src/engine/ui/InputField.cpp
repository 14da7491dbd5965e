/*
 * Holds editable text and passes it through one route: Clean filters it, Assign stores it, Refresh
 * shows it and Raise tells the listeners. Typing and deleting need focus, which a click gives and
 * which a line break in a single-line field, or disabling, takes away.
 */
#include "engine/ui/InputField.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"

#include <exception>

namespace engine {

void InputField::Awake() {
    Selectable::Awake();
    Refresh();
}

void InputField::OnDisable() {
    // Comes first so that an edit in progress still raises onEndEdit when the field is disabled.
    DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::LateUpdate() {
    Selectable::LateUpdate();
    Refresh();
}

std::string InputField::Clean(std::string_view value) const {
    // Broken UTF-8 becomes U+FFFD here, so the text is always valid wherever it goes next.
    std::u32string kept;
    for (char32_t c : Utf8::Decode(value)) {
        if (lineType == LineType::SingleLine && (c == U'\n' || c == U'\r' || c == U'\t'))
            continue;
        // Counts code points rather than bytes, and a limit of 0 means no limit.
        if (characterLimit_ > 0 && kept.size() >= static_cast<std::size_t>(characterLimit_))
            break;
        kept.push_back(c);
    }
    return Utf8::Encode(kept);
}

void InputField::Assign(std::string_view value, bool notify) {
    std::string cleaned = Clean(value);
    // The cleaned text is compared, so typing into a full field raises no change event.
    if (cleaned == text_)
        return;
    text_ = std::move(cleaned);
    Refresh();
    if (notify)
        Raise(onValueChanged);
}

void InputField::SetCharacterLimit(int limit) {
    characterLimit_ = limit < 0 ? 0 : limit;
    // Assigning the current text again trims it to the new limit and notifies if anything was cut.
    Assign(text_, true);
}

void InputField::ActivateInputField() {
    if (IsInteractable())
        focused_ = true;
}

void InputField::DeactivateInputField() {
    if (!focused_)
        return;
    // Cleared before the event, so a handler that deactivates the field again does not raise
    // onEndEdit twice.
    focused_ = false;
    Raise(onEndEdit);
}

bool InputField::AppendText(std::string_view typed) {
    if (!focused_ || readOnly || !IsInteractable())
        return false;
    // In a single-line field "ab\ncd" appends "ab", ends the edit and drops "cd".
    const auto lineBreak =
        lineType == LineType::SingleLine ? typed.find_first_of("\r\n") : std::string_view::npos;
    Assign(text_ + std::string(typed.substr(0, lineBreak)), true);
    if (lineBreak != std::string_view::npos)
        DeactivateInputField();
    return true;
}

bool InputField::Backspace() {
    if (!focused_ || readOnly || !IsInteractable() || text_.empty())
        return false;
    const std::size_t length = Utf8::Length(text_);
    // Shortens by a whole code point, so a multi-byte character is not cut in half.
    Assign(Utf8::Prefix(text_, length - 1), true);
    return true;
}

std::string InputField::displayText() const {
    if (contentType == ContentType::Password)
        return std::string(Utf8::Length(text_), '*');
    return text_;
}

void InputField::Refresh() {
    if (Text* shown = textComponent.get()) {
        // Rich text is switched off so that typed markup appears as plain characters.
        shown->supportRichText = false;
        shown->text = displayText();
    }
    if (Graphic* hint = placeholder.get())
        hint->SetEnabled(text_.empty());
}

void InputField::Raise(Event<const std::string&>& event) {
    // A copy, so a handler that sets the text does not change what the others receive.
    const std::string value = text_;
    try {
        event(value);
    } catch (const std::exception& error) {
        Log::Errorf("input field handler of {} failed: {}", name(), error.what());
    } catch (...) {
        Log::Errorf("input field handler of {} failed", name());
    }
}

void InputField::OnPointerDown(PointerEventData&) {
    if (IsInteractable())
        SetPressed(true);
}

void InputField::OnPointerUp(PointerEventData&) {
    SetPressed(false);
}

void InputField::OnPointerClick(PointerEventData&) {
    ActivateInputField();
}

}  // namespace engine
