#include "game/ui/MenuBanner.h"

#include "engine/core/Object.h"
#include "game/monetisation/AdManager.h"

namespace zephurra::MenuBanner {

void Show(bool shown) {
    // Only a running manager is asked, so screens shown before start-up log nothing.
    if (engine::Object::FindObjectOfType<AdManager>() == nullptr)
        return;
    AdManager* ads = AdManager::instance();
    if (shown)
        ads->ShowBanner();
    else
        ads->HideBanner();
}

}  // namespace zephurra::MenuBanner
