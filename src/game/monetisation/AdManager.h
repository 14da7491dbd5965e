#pragma once
// AdManager: the game's advertisements (the banner of the menu screens, the interstitial after
// matches, the rewarded video for free gold), turned into one completion per request. No
// advertising platform is attached yet, so there is no interstitial, rewarded video or banner:
// every video request completes with false ("not shown") at once and the banner calls find
// nothing to show, which is what the full flow does on a device without those components.

#include <functional>

#include "game/match/SingletonComponent.h"

namespace zephurra {

class AdManager : public SingletonComponent<AdManager> {
  public:
    using Completion = std::function<void(bool shown)>;

    bool initialized = false;

    // Sets up the platforms once (after the visible sign-in).
    void Initialize();
    void ShowBanner();
    void HideBanner();
    // The callback gets true when a video was shown and closed, false otherwise.
    void PlayInterstitial(Completion callback);
    void PlayReward(Completion callback);
    bool IsRewardPrepared() const;
    // Keeps the banner at the bottom after a relayout.
    void OnScreenRotation();
};

}  // namespace zephurra
