/*
 * Finds menu objects by walking the active canvas trees, and presses or types into them through
 * the event system at the middle of their rectangle. Press and Type first ask Reaches whether a
 * raycast at that point lands on the target, so a covered control is refused. A press spans two
 * calls: Press stores its point in down_, and Lift releases there; until then both refuse to
 * start.
 */
#include "MenuFinger.h"

#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTest.h"

namespace zephurra::app {
namespace {

engine::Vector2 Middle(const engine::GameObject& object) {
    const auto* rect = object.GetComponent<engine::RectTransform>();
    if (rect == nullptr)
        return {};
    return rect->worldRect().center();
}

// substr clamps the length, so a text shorter than the prefix just compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

engine::GameObject* MenuFinger::FindShown(std::string_view root, std::string_view path) {
    // Views and dialogs are canvas trees; a dialog may sit on a view. The latest one wins.
    engine::GameObject* found = nullptr;
    // An inactive object ends its whole branch. The walk goes on below a match, so a later match
    // replaces an earlier one.
    std::function<void(engine::Transform*)> walk = [&](engine::Transform* at) {
        engine::GameObject* object = at->gameObject();
        if (!object->activeInHierarchy())
            return;
        if (StartsWith(object->name, root)) {
            if (engine::GameObject* target = engine::UiTest::Find(object, path);
                target != nullptr && target->activeInHierarchy())
                found = target;
        }
        for (int i = 0; i < at->childCount(); ++i)
            walk(at->GetChild(i));
    };
    for (engine::Canvas* canvas : engine::Object::FindObjectsOfType<engine::Canvas>())
        walk(canvas->transform());
    return found;
}

engine::Button* MenuFinger::FindButton(std::string_view root, std::string_view path) {
    engine::GameObject* object = FindShown(root, path);
    auto* button = object != nullptr ? object->GetComponent<engine::Button>() : nullptr;
    return button != nullptr && button->IsInteractable() ? button : nullptr;
}

std::optional<std::string> MenuFinger::PlainText(std::string_view root, std::string_view path) {
    engine::GameObject* object = FindShown(root, path);
    return object != nullptr ? engine::UiTest::GetPlainText(object, "") : std::nullopt;
}

bool MenuFinger::Reaches(engine::GameObject& target, engine::Vector2 point) {
    engine::Graphic* hit = engine::EventSystem::Raycast(point);
    if (hit == nullptr)
        return false;
    // The ray may hit a graphic nested inside the target, such as a button's label, so the target
    // is looked for among the hit's ancestors too.
    for (engine::Transform* t = hit->transform(); t != nullptr; t = t->parent()) {
        if (t->gameObject() == &target)
            return true;
    }
    return false;
}

bool MenuFinger::Press(engine::Button& button) {
    engine::EventSystem* events = engine::EventSystem::current();
    if (events == nullptr || down_)
        return false;
    const engine::Vector2 point = Middle(*button.gameObject());
    if (!Reaches(*button.gameObject(), point))
        return false;
    events->PointerDown(point, kPointerId);
    // Kept so that Lift releases at the pressed point even if the button has moved since.
    down_ = point;
    return true;
}

bool MenuFinger::Type(engine::InputField& field, std::string_view text) {
    engine::EventSystem* events = engine::EventSystem::current();
    if (events == nullptr || down_)
        return false;
    const engine::Vector2 point = Middle(*field.gameObject());
    if (!Reaches(*field.gameObject(), point))
        return false;
    events->Click(point, kPointerId);
    // Stops as well when Backspace reports false, so a field that won't empty can't loop forever;
    // the comparison below then decides the result.
    while (!field.text().empty() && events->Backspace()) {
    }
    return events->TypeText(text) && field.text() == text;
}

void MenuFinger::Lift() {
    if (!down_)
        return;
    if (engine::EventSystem* events = engine::EventSystem::current())
        events->PointerUp(*down_, kPointerId);
    // Cleared even without an event system, or every later Press would be refused.
    down_.reset();
}

}  // namespace zephurra::app
