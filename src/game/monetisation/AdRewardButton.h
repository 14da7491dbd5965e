#pragma once
// AdRewardButton: the home screen's free-gold button. After a rewarded video the backend pays
// the gold and sets when the next one may be claimed; until then (and a minute more) the button
// counts the time down in its label, and while no video is ready it says so.
//
// Tree: on the button's object, its label in the child "Text".

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "game/backend/BackendManager.h"
#include "game/common/DateTime.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace zephurra {

class AdRewardButton : public engine::Component {
  public:
    // Seconds after NextAdRewardTime before the button opens again.
    static constexpr std::uint64_t kCooldownMargin = 60;

    engine::Button* button = nullptr;
    engine::Text* txt = nullptr;
    // UTC instant at which the cooldown ends.
    DateTime targetDate{};

    // Closed with the countdown while cooling down; else open with "Free Gold" when a video is
    // ready, closed with "Loading" when not.
    void UpdateButton();
    void OnClickAd();
    void OnGetAdReward(BackendManager::Error error, const std::string& currency,
                       std::int32_t balance);
    void ShowErrorMessage(const std::string& message);

    // "mm:ss" under an hour, "hh:mm:ss" from there.
    static std::string Countdown(double remainingSeconds);

    void Awake() override;
    void OnEnable() override;
    void Update() override;

  private:
    bool FindParts();
};

}  // namespace zephurra
