/*
 * Answers each video request with false at once, inside the call itself, and leaves the banner
 * calls empty; Initialize only logs, and only the first time.
 */
#include "game/monetisation/AdManager.h"

#include "engine/core/Log.h"

namespace zephurra {

void AdManager::Initialize() {
    if (initialized)
        return;
    initialized = true;
    engine::Log::Info("AdManager: no advertising platform attached");
}

void AdManager::ShowBanner() {}

void AdManager::HideBanner() {}

void AdManager::PlayInterstitial(Completion callback) {
    // An empty std::function would throw when called.
    if (callback)
        callback(false);
}

void AdManager::PlayReward(Completion callback) {
    if (callback)
        callback(false);
}

bool AdManager::IsRewardPrepared() const {
    return false;
}

void AdManager::OnScreenRotation() {}

}  // namespace zephurra
