#pragma once
// ViewManager: owns the screens and the shared modal pieces (loading overlay, message dialog).
// For now it has no screens: it keeps what it was asked to show, in order, and logs it, so the
// flows that drive it can be built and checked before the views exist.

#include <functional>
#include <string>
#include <vector>

#include "game/match/SingletonComponent.h"
#include "game/ui/VIEW.h"

namespace zephurra {

class ViewManager : public SingletonComponent<ViewManager> {
  public:
    // The nine text anchors, row by row from upper-left.
    static constexpr int kMiddleCenter = 4;

    struct Request {
        enum class Kind { ChangeView, ShowLoading, HideLoading, MessageDialog };
        Kind kind;
        VIEW view = VIEW::None;  // ChangeView
        std::string message;     // MessageDialog
        std::string yesText;
        std::string noText;
        bool yesOnly = false;
        std::function<void(bool)> callback;  // may be empty
        bool transparentBG = false;          // MessageDialog
        int alignment = kMiddleCenter;       // MessageDialog
    };

    // The view last switched to.
    static inline VIEW currentView = VIEW::None;

    void changeView(VIEW view);
    void ShowLoading(bool b, bool transparentBG = false);
    void ShowMessageDialog(const std::string& message, std::function<void(bool)> callback,
                           const std::string& yesText, const std::string& noText, bool yesOnly,
                           bool transparentBG = false, int alignment = kMiddleCenter);
    // True when the device reports network reachability; otherwise opens the "unable to
    // connect" dialog (one "Close" button) and answers false.
    bool HasNetworkConnection();

    bool loadingShown() const { return loadingShown_; }
    const std::vector<Request>& requests() const { return requests_; }
    void ClearRequests() { requests_.clear(); }

  private:
    bool loadingShown_ = false;
    std::vector<Request> requests_;
};

}  // namespace zephurra
