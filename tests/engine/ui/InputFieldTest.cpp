/*
 * Exercises text entry into an InputField, both through its own setters and through simulated
 * clicks and typing. The fixture builds a 300 x 60 field with a text child and a placeholder
 * child, and records the value-changed and end-edit callbacks in two vectors, so that a test can
 * compare the whole sequence of reports. Typed text is accepted only while the field is being
 * edited, so tests click or activate it first.
 */
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTest.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine::uitest {
namespace {

class InputFieldTest : public CanvasFixture {
  protected:
    InputFieldTest() {
        GameObject* object = Box("InputField", canvasObject->transform(), 0, 0, 300, 60);
        object->AddComponent<Image>();
        field = object->AddComponent<InputField>();
        shown = UiFactory::CreateText("Text", object->transform(), "");
        hint = UiFactory::CreateText("Placeholder", object->transform(), "Password");
        field->textComponent = shown;
        field->placeholder = hint;
        field->onValueChanged.Add([this](const std::string& v) { changes.push_back(v); });
        field->onEndEdit.Add([this](const std::string& v) { ends.push_back(v); });
    }
    // The engine outlives these members and ends a running edit when it goes.
    ~InputFieldTest() override {
        // The listeners capture this. They are removed before changes and ends are destroyed, or
        // an edit ended later would push into dead vectors.
        field->onValueChanged.Clear();
        field->onEndEdit.Clear();
    }

    InputField* field = nullptr;
    Text* shown = nullptr;
    Text* hint = nullptr;
    std::vector<std::string> changes;
    std::vector<std::string> ends;
};

TEST_F(InputFieldTest, CharacterLimitCountsCharactersNotBytes) {
    struct Case {
        const char* name;
        int limit;
        std::string input;
        std::string kept;
    };
    // A limit of 0 means no limit. The cut-off sequence E3 81 becomes two replacement characters,
    // one for each byte, and each uses up one place: with a limit of 2, the letter and one
    // replacement remain.
    const Case cases[] = {
        {"ascii", 5, "abcdefgh", "abcde"},
        {"underLimit", 12, "room", "room"},
        {"japanese", 3, "ねこのへや", "ねこの"},
        {"fourByte", 2, "😺😸😹", "😺😸"},
        {"mixed", 4, "ab猫cd", "ab猫c"},
        {"noLimit", 0, std::string(300, 'x'), std::string(300, 'x')},
        {"brokenUtf8Replaced", 0, "a\xE3\x81", "a\uFFFD\uFFFD"},
        {"brokenUtf8CountsAsCharacters", 2, "a\xE3\x81", "a\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field->SetText("");
        field->SetCharacterLimit(c.limit);
        field->SetText(c.input);
        EXPECT_EQ(field->text(), c.kept);
    }
}

TEST_F(InputFieldTest, TypingStopsAtTheLimitAndShowsInTheText) {
    field->SetCharacterLimit(4);
    EXPECT_FALSE(field->AppendText("a"));  // not editing yet
    events->Click({10, 10});
    ASSERT_TRUE(field->isFocused());
    EXPECT_TRUE(events->TypeText("ne"));
    // Two of four places are taken, so only the first two of these four characters fit. The
    // listener is told once, with the text already cut.
    EXPECT_TRUE(events->TypeText("こ<b>"));
    EXPECT_EQ(field->text(), "neこ<");
    EXPECT_EQ(changes, (std::vector<std::string>{"ne", "neこ<"}));
    // The result is true although the text stays the same, so it cannot be used to detect a
    // change.
    EXPECT_TRUE(events->TypeText("z"));  // full: nothing changes
    EXPECT_EQ(changes.size(), 2u);
    EXPECT_TRUE(events->Backspace());
    EXPECT_EQ(field->text(), "neこ");

    // Typed markup is shown as typed.
    engine.Step(1 / 30.f);
    EXPECT_EQ(shown->plainText(), "neこ");
    EXPECT_FALSE(hint->enabled());

    // Lowering the limit cuts the text.
    field->SetCharacterLimit(1);
    EXPECT_EQ(field->text(), "n");
}

TEST_F(InputFieldTest, EditEndsOnLineBreakOrWhenSomethingElseIsPressed) {
    events->Click({10, 10});
    // In a single-line field the break ends the edit, and the rest of the same input is dropped.
    events->TypeText("cat\nignored");
    EXPECT_EQ(field->text(), "cat");
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, std::vector<std::string>{"cat"});

    // The button covers x 400 to 450, clear of the field's right edge at 300, so the click at 410
    // cannot land on the field.
    Button* ok = UiFactory::CreateButton("ok", canvasObject->transform(), {50, 50});
    UiFactory::Place(*RectTransform::Of(*ok->gameObject()), Vector2::zero, Vector2::zero,
                     Vector2::zero, {400, 0}, {50, 50});
    events->Click({10, 10});
    // Editing again continues the old text: cat becomes cats.
    events->TypeText("s");
    events->Click({410, 10});
    EXPECT_EQ(ends, (std::vector<std::string>{"cat", "cats"}));
    EXPECT_FALSE(events->TypeText("x"));
}

TEST_F(InputFieldTest, SingleLineReadOnlyPasswordAndPlaceholder) {
    // Setting text drops line breaks and tabs but keeps what follows them, whereas a typed break
    // ends the edit.
    field->SetText("a\nb\tc");
    EXPECT_EQ(field->text(), "abc");
    field->lineType = InputField::LineType::MultiLine;
    field->SetText("a\nb");
    EXPECT_EQ(field->text(), "a\nb");

    field->readOnly = true;
    field->ActivateInputField();
    EXPECT_FALSE(field->AppendText("x"));
    EXPECT_FALSE(UiTest::EnterText(canvasObject, "InputField", "x"));
    field->readOnly = false;

    field->contentType = InputField::ContentType::Password;
    // The entered text replaces the old one. It has four characters in eight bytes, and the mask
    // shows one asterisk for each character.
    ASSERT_TRUE(UiTest::EnterText(canvasObject, "InputField", "ねこ12"));
    EXPECT_EQ(shown->text, "****");
    EXPECT_FALSE(hint->enabled());
    field->SetText("");
    EXPECT_TRUE(hint->enabled());

    field->interactable = false;
    EXPECT_FALSE(UiTest::EnterText(canvasObject, "InputField", "x"));
}

}  // namespace
}  // namespace engine::uitest
