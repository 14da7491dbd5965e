#pragma once
// InputField: a line (or block) of text the player types. The text is kept here and shown in
// textComponent as typed (tags are not interpreted; a password shows '*' per character); the
// placeholder shows while the text is empty.
//
// characterLimit (0 = none) counts characters (code points), never splitting one; it cuts
// whatever is set or typed. Broken UTF-8 is kept as U+FFFD, so the text is always valid. A
// single-line field holds no line breaks or tabs: they are removed from set text, and a typed line
// break ends the edit. onValueChanged reports every change of the text, onEndEdit the text when
// editing ends (focus lost or a typed line break).

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/Selectable.h"

#include <string>
#include <string_view>

namespace engine {

class Graphic;
class Text;

class InputField : public Selectable, public PointerHandler {
  public:
    enum class LineType { SingleLine, MultiLine };
    enum class ContentType { Standard, Password };

    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    LineType lineType = LineType::SingleLine;
    ContentType contentType = ContentType::Standard;
    // Typing is refused; set text still shows.
    bool readOnly = false;
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    void SetText(std::string_view value) { Assign(value, true); }
    void SetTextWithoutNotify(std::string_view value) { Assign(value, false); }
    int characterLimit() const { return characterLimit_; }
    // Negative counts as 0; the current text is cut to the new limit.
    void SetCharacterLimit(int limit);

    bool isFocused() const { return focused_; }
    // Starts editing (when interactable).
    void ActivateInputField();
    // Ends editing, raising onEndEdit when it was editing.
    void DeactivateInputField();
    // Keyboard input while editing: appended within the limit (the rest is dropped). Returns
    // false when the field is not editing, read-only or not interactable.
    bool AppendText(std::string_view typed);
    // Removes the last character while editing.
    bool Backspace();

    // What textComponent shows.
    std::string displayText() const;

    unsigned HandledPointerEvents() const override {
        return PointerEvent::Down | PointerEvent::Up | PointerEvent::Click;
    }
    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerClick(PointerEventData& data) override;
    void OnSelect() override {}
    void OnDeselect() override { DeactivateInputField(); }

    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override;

  private:
    std::string Clean(std::string_view value) const;
    void Assign(std::string_view value, bool notify);
    void Refresh();
    void Raise(Event<const std::string&>& event);

    std::string text_;
    int characterLimit_ = 0;
    bool focused_ = false;
};

}  // namespace engine
