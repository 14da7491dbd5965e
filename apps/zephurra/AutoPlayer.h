#pragma once
// AutoPlayer: a headless player. It presses what a person would, through the event system and
// only what is on screen: Play (or Friend match, the password, Enter or Create) on the home
// screen, the mode, Start in the lobby when it is the master, OK on the message dialogs, and on
// the result screen, once the settlement has answered, Continue or (after the last match) Exit.
// The battle itself is played by the combat Autopilot, through the stick and the fire control.
// When a match is over it hands the match's record on; it finishes at home after the last
// match, or when it was sent home before a match began.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ClientOptions.h"
#include "MatchRecord.h"
#include "MenuFinger.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "game/ui/VIEW.h"

namespace zephurra {
class Autopilot;
}

namespace zephurra::app {

class MatchRecorder;
class Progress;

class AutoPlayer : public engine::Component {
  public:
    struct Reports {
        std::function<void(const MatchRecord&)> match;
        std::function<void(const SentHomeRecord&)> sentHome;
    };

    // Exit codes once finished.
    static constexpr int kDone = 0;
    static constexpr int kFailed = 1;
    static constexpr int kSentHome = 3;
    // Sign-in attempts before it gives up.
    static constexpr int kSignInAttempts = 5;

    AutoPlayer(const ClientOptions& options, MatchRecorder& recorder, Progress& progress,
               Reports reports)
        : options_(options),
          recorder_(recorder),
          progress_(progress),
          reports_(std::move(reports)) {}

    // While this answers true the autopilot presses nothing on the views (it still answers
    // dialogs): someone else has a use for the screen as it is.
    std::function<bool()> holdMenus;

    bool finished() const { return exitCode_.has_value(); }
    int exitCode() const { return exitCode_.value_or(kDone); }
    int matchesDone() const { return matchesDone_; }

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

  private:
    // Presses the button at path of the shown object named root (one press, then a pause as
    // long as the reaction time). False when there is no such button to press now.
    bool Tap(std::string_view root, std::string_view path);
    bool HandleDialogs();
    void OnDialogText(const std::string& text);
    void Home();
    void Lobby();
    void Result();
    void KeepPilotIdle();
    void Finish(int code, const std::string& why);

    const ClientOptions& options_;
    MatchRecorder& recorder_;
    Progress& progress_;
    Reports reports_;
    MenuFinger finger_;
    engine::FrameHookId hook_ = 0;
    engine::Ref<Autopilot> pilot_;

    std::optional<int> exitCode_;
    int matchesDone_ = 0;
    float nextAction_ = 0;
    VIEW view_ = VIEW::None;
    float viewSince_ = 0;
    bool signedIn_ = false;
    int signInDialogs_ = 0;
    bool nameAsked_ = false;
    bool nameAnswered_ = false;
    // The friend room: create it next (else enter it).
    bool friendCreate_ = false;
    // A dialog sent the player home before a match; its text.
    std::optional<std::string> sentHome_;
    engine::Ref<engine::GameObject> lastDialog_;
    // The result was recorded; it then presses Continue or Exit.
    bool finishing_ = false;
    bool recorded_ = false;
    float playingSince_ = -1;
    // A button found but covered, said once.
    std::string unreachable_;
};

}  // namespace zephurra::app
