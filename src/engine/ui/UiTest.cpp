/*
 * Resolves a path to an object, then to a component, and acts on it through the component's own
 * public calls. A missing object or component comes back as false, nullptr or an empty optional,
 * so a test has to check the result.
 */
#include "engine/ui/UiTest.h"

#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace engine {

GameObject* UiTest::Find(const GameObject* root, std::string_view path) {
    if (root == nullptr)
        return nullptr;
    if (path.empty())
        return const_cast<GameObject*>(root);
    const Transform* found = root->transform()->Find(path);
    return found ? found->gameObject() : nullptr;
}

bool UiTest::PressButton(const GameObject* root, std::string_view path) {
    auto* button = Find<Button>(root, path);
    return button != nullptr && button->Press();
}

std::optional<std::string> UiTest::GetText(const GameObject* root, std::string_view path) {
    const auto* text = Find<Text>(root, path);
    if (text == nullptr)
        return std::nullopt;
    // A Text that exists but is blank gives an empty string, which differs from nullopt.
    return text->text;
}

std::optional<std::string> UiTest::GetPlainText(const GameObject* root, std::string_view path) {
    const auto* text = Find<Text>(root, path);
    if (text == nullptr)
        return std::nullopt;
    return text->plainText();
}

bool UiTest::EnterText(const GameObject* root, std::string_view path, std::string_view text) {
    auto* field = Find<InputField>(root, path);
    if (field == nullptr || field->readOnly || !field->IsInteractable())
        return false;
    // The order matters: the text changes inside an editing session, and ending that session
    // afterwards reports the final text.
    field->ActivateInputField();
    field->SetText(text);
    field->DeactivateInputField();
    return true;
}

bool UiTest::ClickAt(Vector2 screenPoint) {
    EventSystem* events = EventSystem::current();
    return events != nullptr && events->Click(screenPoint);
}

bool UiTest::IsShown(const GameObject* root, std::string_view path) {
    const GameObject* object = Find(root, path);
    return object != nullptr && object->activeInHierarchy();
}

}  // namespace engine
