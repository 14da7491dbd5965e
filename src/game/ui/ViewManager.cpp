#include "game/ui/ViewManager.h"

#include "engine/core/Log.h"
#include "game/common/LanguageHelper.h"
#include "platform/Reachability.h"

namespace zephurra {

void ViewManager::changeView(VIEW view) {
    if (view == currentView)
        return;
    engine::Log::Info("change View " + ViewName(view));
    currentView = view;
    requests_.push_back({Request::Kind::ChangeView, view, {}, {}, {}, false, {}});
}

void ViewManager::ShowLoading(bool b, bool transparentBG) {
    (void)transparentBG;  // the overlay looks the same either way
    loadingShown_ = b;
    engine::Log::Info(b ? "ShowLoading on" : "ShowLoading off");
    requests_.push_back({b ? Request::Kind::ShowLoading : Request::Kind::HideLoading,
                         VIEW::None,
                         {},
                         {},
                         {},
                         false,
                         {}});
}

void ViewManager::ShowMessageDialog(const std::string& message, std::function<void(bool)> callback,
                                    const std::string& yesText, const std::string& noText,
                                    bool yesOnly, bool transparentBG, int alignment) {
    // A dialog always takes the place of the loading overlay.
    loadingShown_ = false;
    engine::Log::Info("ShowMessageDialog " + message);
    requests_.push_back({Request::Kind::MessageDialog, VIEW::None, message, yesText, noText,
                         yesOnly, std::move(callback), transparentBG, alignment});
}

bool ViewManager::HasNetworkConnection() {
    if (platform::Reachability::IsReachable())
        return true;
    ShowMessageDialog(
        LanguageHelper::GetText(TextType::MessageUnableToConnect), [](bool) {},
        LanguageHelper::GetText(TextType::Close), "", true, true, kMiddleCenter);
    return false;
}

}  // namespace zephurra
