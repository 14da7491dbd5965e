/*
 * Runs the rewarded-video button from cooldown to payout. UpdateButton decides whether the button
 * is open and, during a cooldown, sets targetDate; Update then counts down to that instant and
 * calls UpdateButton again once it has passed. A tap asks for confirmation, plays the video, and
 * claims the reward from the backend only if the video was shown. The loading screen raised after
 * the confirmation covers both the video and the claim, so each way out of that chain has to lower
 * it.
 */
#include "game/monetisation/AdRewardButton.h"

#include <chrono>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/common/AnalyticsManager.h"
#include "game/common/LanguageHelper.h"
#include "game/common/SoundManager.h"
#include "game/monetisation/AdManager.h"
#include "game/progression/DataManager.h"
#include "game/ui/ViewManager.h"

namespace zephurra {
namespace {

DateTime UtcNow() {
    return BackendManager::nowSource ? BackendManager::nowSource()
                                     : std::chrono::system_clock::now();
}

// The manager when the game has one (a bare screen in a test has none); asked every frame
// while the button waits for a video, so found once and kept.
AdManager* Ads() {
    static engine::Ref<AdManager> kept;
    // Looks for a manager first because instance() logs an error when there is none, which would
    // otherwise repeat on every frame of waiting.
    if (!kept && engine::Object::FindObjectOfType<AdManager>() != nullptr)
        kept = AdManager::instance();
    return kept.get();
}

std::string Text(TextType type) {
    return LanguageHelper::GetText(type);
}

}  // namespace

std::string AdRewardButton::Countdown(double remainingSeconds) {
    const auto whole = static_cast<long long>(std::floor(remainingSeconds));
    const long long h = whole / 3600;
    const long long m = (whole / 60) % 60;
    const long long s = whole % 60;
    return h < 1 ? fmt::format("{:02}:{:02}", m, s) : fmt::format("{:02}:{:02}:{:02}", h, m, s);
}

// Looks up only the parts still missing, so it is cheap to repeat and keeps parts that were set
// beforehand. True means both pointers can be used.
bool AdRewardButton::FindParts() {
    if (button == nullptr)
        button = gameObject()->GetComponent<engine::Button>();
    if (txt == nullptr) {
        if (engine::Transform* label = transform()->Find("Text"))
            txt = label->gameObject()->GetComponent<engine::Text>();
    }
    return button != nullptr && txt != nullptr;
}

void AdRewardButton::Awake() {
    if (FindParts())
        button->onClick.Add([this] { OnClickAd(); });
}

void AdRewardButton::OnEnable() {
    FindParts();
    UpdateButton();
}

void AdRewardButton::UpdateButton() {
    if (!FindParts())
        return;
    const std::uint64_t now = BackendManager::CurrentServerTimeStamp();
    const std::uint64_t opens = DataManager::NextAdRewardTime + kCooldownMargin;
    // This test also protects the unsigned subtraction below, which would wrap if now were past
    // opens. With a claim time of 1000 the button opens at 1060; at 1030 it stays closed for 30
    // seconds more.
    if (now < opens) {
        button->interactable = false;
        // The wait is measured on the server's time stamp and then added to the local clock.
        // Update subtracts the same clock again, so a constant error in it cancels out. The label
        // is left to Update.
        targetDate = UtcNow() + std::chrono::seconds(opens - now);
        return;
    }
    AdManager* ads = Ads();
    const bool prepared = ads != nullptr && ads->IsRewardPrepared();
    button->interactable = prepared;
    txt->text = Text(prepared ? TextType::AdFreeGold : TextType::AdLoading);
}

void AdRewardButton::Update() {
    // An open button needs no polling; a closed one is either cooling down or waiting for a video.
    if (button == nullptr || button->interactable)
        return;
    const double remaining = std::chrono::duration<double>(targetDate - UtcNow()).count();
    // Stays true on every frame after the cooldown while no video is ready, which is what makes
    // the button open as soon as one is. A fresh button's targetDate is the clock's epoch, so it
    // lands here as well.
    if (remaining <= 0.0) {
        // Also asks again whether a video is ready.
        UpdateButton();
        return;
    }
    if (txt != nullptr)
        txt->text = Countdown(remaining);
}

void AdRewardButton::OnClickAd() {
    SoundManager::Play(SoundType::click);
    ViewManager* views = ViewManager::instance();
    if (views == nullptr)
        return;
    // The dialog, the video and the backend may all answer after this button is gone, so the
    // callbacks hold a weak reference and test it before use.
    engine::Ref<AdRewardButton> self(this);
    views->ShowMessageDialog(
        Text(TextType::AdConfirm),
        [self](bool yes) {
            if (!yes)
                return;
            ViewManager* views = ViewManager::instance();
            if (views != nullptr)
                views->ShowLoading(true);
            AdManager* ads = Ads();
            // Shared by the video's completion and by the case without an AdManager, so both
            // failures end in the same message.
            const auto finished = [self](bool shown) {
                if (shown) {
                    BackendManager::GetAdReward([self](BackendManager::Error error,
                                                       const std::string& currency,
                                                       std::int32_t balance) {
                        // OnGetAdReward lowers the loading screen itself; without a button it has
                        // to be done here, or it would stay up.
                        if (AdRewardButton* button = self.get())
                            button->OnGetAdReward(std::move(error), currency, balance);
                        else if (ViewManager* views = ViewManager::instance())
                            views->ShowLoading(false);
                    });
                    return;
                }
                if (ViewManager* views = ViewManager::instance())
                    views->ShowLoading(false);
                if (AdRewardButton* button = self.get())
                    button->ShowErrorMessage(Text(TextType::AdUnable) + "\n" +
                                             Text(TextType::MessageTryAgainLater));
            };
            if (ads != nullptr)
                ads->PlayReward(finished);
            else
                finished(false);
        },
        Text(TextType::Yes), Text(TextType::No), false, false, ViewManager::kMiddleCenter);
    // Logged on the tap itself, whatever the player answers in the dialog.
    AnalyticsManager::Log("TapMainAd");
}

void AdRewardButton::OnGetAdReward(BackendManager::Error error, const std::string& currency,
                                   std::int32_t balance) {
    ViewManager* views = ViewManager::instance();
    if (views != nullptr)
        views->ShowLoading(false);
    if (error) {
        BackendManager::SendLog("get_ad_reward_error", error->message);
        ShowErrorMessage(Text(TextType::MessageErrorOccurred) + "\n" +
                         Text(TextType::MessageTryAgainLater));
    } else if (balance > 0) {
        // The backend sends the new total, not the amount gained, so the gain is the difference
        // from the balance still held: 150 against 100 shows 50. It has to be computed before the
        // new balance is booked.
        const std::int32_t reward = balance - DataManager::GetVC(currency);
        // The reward pop-up comes with its own screen; until then a message says what was
        // received and closing it books the new balance.
        if (views != nullptr)
            views->ShowMessageDialog(
                Text(TextType::TitleBonus) + "\n" + std::to_string(reward) + " " + currency,
                [currency, balance](bool) {
                    DataManager::SetUserVirtualCurrency(currency, balance);
                },
                "OK", "", true, false, ViewManager::kMiddleCenter);
        AnalyticsManager::Log("GotAdReward");
    }
    // The answer's next claim time starts the cooldown.
    UpdateButton();
}

void AdRewardButton::ShowErrorMessage(const std::string& message) {
    if (ViewManager* views = ViewManager::instance())
        views->ShowMessageDialog(
            message, [](bool) {}, "OK", "", true, false, ViewManager::kMiddleCenter);
}

}  // namespace zephurra
