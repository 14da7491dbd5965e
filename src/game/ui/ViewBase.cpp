/*
 * Holds what the views have in common: WakeView finds the container and subscribes to the
 * manager's rotation event, OnDestroy undoes the subscription, and the two Inset methods fit the
 * container inside the manager's margins.
 */
#include "game/ui/ViewBase.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "game/storage/LocalDataManager.h"
#include "game/ui/ViewChildren.h"

namespace zephurra {

void ViewBase::WakeView() {
    if (engine::GameObject* found = view::Child(transform(), "container"))
        container = found->transform();
    ViewManager* views = ViewManager::instance();
    if (views == nullptr)
        return;
    manager_ = views;
    rotationHandler_ = views->OnScreenRotation.Add([this] { OnScreenRotation(); });
}

// The handler captures this view, so it must be removed before the view goes. An override has to
// call this version too.
void ViewBase::OnDestroy() {
    if (ViewManager* views = manager_.get())
        views->OnScreenRotation.Remove(rotationHandler_);
    manager_ = nullptr;
}

// prevLanguage starts empty, so the first call returns true for any non-empty language.
bool ViewBase::LanguageChanged() {
    const std::string language = LocalDataManager::language();
    if (language == prevLanguage)
        return false;
    prevLanguage = language;
    return true;
}

// With along 40 and across 10, portrait gives offsets (10, 40) and (-10, -40), and landscape (40,
// 10) and (-40, -10).
void ViewBase::InsetByBothMargins() {
    if (container == nullptr)
        return;
    const float along = ViewManager::TopBottomMargin;
    const float across = ViewManager::LeftRightMargin;
    engine::RectTransform* frame = engine::RectTransform::Of(*container->gameObject());
    if (ViewManager::isPortrait) {
        frame->SetOffsetMin({across, along});
        frame->SetOffsetMax({-across, -along});
    } else {
        frame->SetOffsetMin({along, across});
        frame->SetOffsetMax({-along, -across});
    }
}

void ViewBase::InsetTopOrRight() {
    if (container == nullptr)
        return;
    const float along = ViewManager::TopBottomMargin;
    engine::RectTransform* frame = engine::RectTransform::Of(*container->gameObject());
    frame->SetOffsetMin(engine::Vector2::zero);
    frame->SetOffsetMax(ViewManager::isPortrait ? engine::Vector2{0.0f, -along}
                                                : engine::Vector2{-along, 0.0f});
}

bool ViewBase::isShown() const {
    return gameObject()->activeInHierarchy();
}

}  // namespace zephurra
