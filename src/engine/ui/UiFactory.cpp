/*
 * Builds canvas objects in layers: CreateImage and CreateText add their component to what
 * CreateElement makes, and CreateButton combines the two. A failed creation is passed up as
 * nullptr before anything is added to it. Place and Stretch create nothing and just set rectangle
 * values.
 */
#include "engine/ui/UiFactory.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

GameObject* UiFactory::CreateCanvas(std::string name, int sortingOrder) {
    GameObject* object = GameObject::Create(std::move(name));
    if (object == nullptr)
        return nullptr;
    RectTransform::Of(*object);
    object->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    return object;
}

GameObject* UiFactory::CreateElement(std::string name, Transform* parent, Vector2 size) {
    GameObject* object = GameObject::Create(std::move(name), parent);
    if (object == nullptr)
        return nullptr;
    RectTransform::Of(*object)->SetSizeDelta(size);
    return object;
}

Image* UiFactory::CreateImage(std::string name, Transform* parent, Vector2 size, Color color) {
    GameObject* object = CreateElement(std::move(name), parent, size);
    if (object == nullptr)
        return nullptr;
    auto* image = object->AddComponent<Image>();
    image->color = color;
    return image;
}

Text* UiFactory::CreateText(std::string name, Transform* parent, std::string text, int fontSize,
                            Vector2 size) {
    GameObject* object = CreateElement(std::move(name), parent, size);
    if (object == nullptr)
        return nullptr;
    auto* label = object->AddComponent<Text>();
    label->text = std::move(text);
    label->fontSize = fontSize;
    return label;
}

Button* UiFactory::CreateButton(std::string name, Transform* parent, Vector2 size,
                                std::string label) {
    Image* image = CreateImage(std::move(name), parent, size);
    if (image == nullptr)
        return nullptr;
    auto* button = image->gameObject()->AddComponent<Button>();
    button->targetGraphic = image;
    // The null check above covers the label too, since creation fails only without an engine. The
    // child's name is part of its path, so lookups such as "ok/Text" depend on it.
    Text* text = CreateText("Text", image->transform(), std::move(label));
    // Replaces the default 160 by 30 size from CreateText, so the label follows the button's size.
    Stretch(*text->rectTransform());
    text->alignment = TextAnchor::MiddleCenter;
    return button;
}

void UiFactory::Place(RectTransform& rect, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                      Vector2 anchoredPosition, Vector2 sizeDelta) {
    // Anchors and pivot are set first because size delta and anchored position are measured
    // against them.
    rect.SetAnchors(anchorMin, anchorMax);
    rect.SetPivot(pivot);
    rect.SetSizeDelta(sizeDelta);
    rect.SetAnchoredPosition(anchoredPosition);
}

void UiFactory::Stretch(RectTransform& rect) {
    // With the anchors at the parent's corners, a zero size delta means the parent's own size: 200
    // by 50 in a 200 by 50 parent.
    Place(rect, Vector2::zero, Vector2::one, {0.5f, 0.5f}, Vector2::zero, Vector2::zero);
}

}  // namespace engine
