/*
 * Shows the state of a running battle and animates the changes to it. Awake finds the widgets by
 * path and hides the notices; after that the match calls in with times, scores, kills and chat
 * lines, and each call writes text, toggles an object or starts a tween. Both countdowns store an
 * absolute end time and a flag, and Update refreshes them while the flag is set, besides dropping
 * old log lines. A path that is not found leaves a null pointer, which the display methods test
 * before use. Hiding the view empties the log and stops both countdowns, so the next battle starts
 * clear of them.
 */
#include "game/ui/GameView.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/OnScreenStick.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTween.h"
#include "game/common/LanguageHelper.h"
#include "game/common/SoundManager.h"
#include "game/match/GameManager.h"
#include "game/storage/LocalDataManager.h"
#include "game/tank/Tank.h"
#include "game/ui/ViewManager.h"

namespace zephurra {
namespace {

constexpr const char* kTeam0Color = "#7ED3FF";
constexpr const char* kTeam1Color = "#FF83BB";

// Team 0 has its own colour; an id other than 0 gets team 1's, so there is no invalid id here.
const char* TeamColor(int teamID) {
    return teamID == 0 ? kTeam0Color : kTeam1Color;
}

// A missing path is logged and gives null instead of stopping the set-up, so the rest of the view
// still works without that widget.
engine::GameObject* Child(engine::Transform* root, std::string_view path) {
    engine::Transform* found = root->Find(path);
    if (found == nullptr) {
        engine::Log::Errorf("GameView: no {}", path);
        return nullptr;
    }
    return found->gameObject();
}

// Null has two causes: the child is missing, which Child logs, or it is there without a T, which
// leaves no message.
template <typename T>
T* ChildComponent(engine::Transform* root, std::string_view path) {
    engine::GameObject* object = Child(root, path);
    return object != nullptr ? object->GetComponent<T>() : nullptr;
}

void SetShown(engine::GameObject* object, bool shown) {
    if (object != nullptr)
        object->SetActive(shown);
}

}  // namespace

// Awake is what normally fills _instance. If it is still empty after createView, the scene search
// finds the view and stores it, so later calls skip both steps. The result can still be null when
// neither step finds a view, so callers need to check.
GameView* GameView::instance() {
    if (!_instance) {
        if (ViewManager* views = ViewManager::instance())
            views->createView(VIEW::GameView, false);
    }
    if (!_instance)
        _instance = engine::Object::FindObjectOfType<GameView>(true);
    return _instance.get();
}

void GameView::Awake() {
    _instance = this;
    engine::Transform* root = transform();
    container = Child(root, "container");
    ready = Child(root, "container/ready");
    go = Child(root, "container/go");
    matchOver = Child(root, "container/matchOver");
    kill = Child(root, "container/kill");
    killText = ChildComponent<engine::Text>(root, "container/kill/killText");
    noAmmoText = Child(root, "container/noAmmoText");
    timerText = ChildComponent<engine::Text>(root, "container/header/timerText");
    s0text = ChildComponent<engine::Text>(root, "container/header/s0");
    s1text = ChildComponent<engine::Text>(root, "container/header/s1");
    spawn = Child(root, "container/spawn");
    spawnText = ChildComponent<engine::Text>(root, "container/spawn/spawnText");
    logText = ChildComponent<engine::Text>(root, "container/logText");
    suddenDeath = Child(root, "container/suddenDeath");
    damage_top = ChildComponent<engine::Image>(root, "damage_top");
    damage_bottom = ChildComponent<engine::Image>(root, "damage_bottom");
    // The stick and its zone are looked up with Find directly, so a layout without them logs no
    // error; PlaceAttackZone then does nothing.
    if (engine::Transform* pad = root->Find("container/Joystick"))
        stick_ = pad->gameObject()->GetComponent<engine::OnScreenStick>();
    attackZone_ = root->Find("container/attackZone");

    SetShown(kill, false);
    SetShown(noAmmoText, false);
    SetShown(ready, false);
    SetShown(go, false);
    SetShown(matchOver, false);
    VisibleSpawn(false);
    SetShown(suddenDeath, false);
    SetDamage(1.0f);
    if (ViewManager* views = ViewManager::instance()) {
        manager_ = views;
        // The handler captures a bare this, so its id is kept for OnDestroy to remove it; left
        // registered, it would call into a destroyed view.
        rotationHandler_ = views->OnScreenRotation.Add([this] { OnScreenRotation(); });
    }
    // The event reports later rotations only, so the layout for the present orientation is applied
    // here by hand.
    OnScreenRotation();
}

// The layout and the language are both brought up to date on showing, in case either changed while
// the view was hidden.
void GameView::OnEnable() {
    OnScreenRotation();
    Localize();
}

void GameView::OnDisable() {
    logList.clear();
    UpdateLogText();
    SetDamage(1.0f);
    clearTimer();
    SetShown(matchOver, false);
    SetShown(suddenDeath, false);
    VisibleSpawn(false);
}

// _instance is cleared only if it still points here, so destroying an old view does not drop a
// newer one that took its place.
void GameView::OnDestroy() {
    if (ViewManager* views = manager_.get())
        views->OnScreenRotation.Remove(rotationHandler_);
    if (_instance.get() == this)
        _instance = nullptr;
}

void GameView::Update() {
    PlaceAttackZone();
    if (timerFlag)
        UpdateTimer();
    if (spawnTimerFlag)
        UpdateSpawnTimer();
    const float now = engine::Time::time();
    // One line goes per interval, not one interval per line. With three lines waiting and the
    // clock last reset at 10 s, they leave just after 15, 20 and 25 s, oldest first.
    if (!logList.empty() && now - lastLogRemoveTime > kLogLineSeconds) {
        logList.pop_front();
        lastLogRemoveTime = now;
        UpdateLogText();
    }
}

// Runs each frame because the marker can move with the layout. The zone counts as shown only while
// its parents are active too, so hiding the container hides it from the stick as well.
void GameView::PlaceAttackZone() {
    engine::OnScreenStick* stick = stick_.get();
    engine::Transform* zone = attackZone_.get();
    if (stick == nullptr || zone == nullptr)
        return;
    // An overlay canvas places its elements in screen pixels.
    const engine::Vector3 at = zone->position();
    stick->attackMarkerPosition = {at.x, at.y};
    stick->attackMarkerShown = zone->gameObject()->activeInHierarchy();
}

// Lays out the frame, header, log and kill notice from the canvas size, with y measured from the
// middle. The margin m comes off the top and bottom in portrait and off the left and right in
// landscape.
void GameView::OnScreenRotation() {
    if (container == nullptr)
        return;
    engine::Canvas* canvas = GetComponentInParent<engine::Canvas>(true);
    if (canvas != nullptr) {
        // The canvas takes the screen's new size now rather than at the end of the frame.
        canvas = canvas->rootCanvas();
        canvas->ForceUpdate();
    }
    // Without a canvas the screen's own size in pixels stands in for the canvas size.
    const engine::Vector2 size =
        canvas != nullptr ? engine::RectTransform::Of(*canvas)->rect().size()
                          : engine::Vector2{static_cast<float>(engine::Screen::width()),
                                            static_cast<float>(engine::Screen::height())};
    const float w = size.x;
    const float h = size.y;
    const float m = ViewManager::TopBottomMargin;
    const bool portrait = ViewManager::isPortrait;

    engine::RectTransform* frame = engine::RectTransform::Of(*container);
    engine::RectTransform* header =
        engine::RectTransform::Of(*container->transform()->Find("header"));
    // Example for m = 40: in portrait at 720 by 1280 the log goes to (20 - 360, 640 - 40 - 180) =
    // (-340, 420) and the header to y = 475; in landscape at 1280 by 720 the log goes to (-580,
    // 230) and the header to y = 285.
    engine::Vector2 logAt;
    if (portrait) {
        frame->SetOffsetMin({0.0f, m});
        frame->SetOffsetMax({0.0f, -m});
        logAt = {20.0f - w / 2.0f, h / 2.0f - m - 180.0f};
        if (kill != nullptr)
            engine::RectTransform::Of(*kill)->SetAnchoredPosition({0.0f, 315.0f});
        header->SetAnchoredPosition({0.0f, h / 2.0f - m - 125.0f});
    } else {
        frame->SetOffsetMin({m, 0.0f});
        frame->SetOffsetMax({-m, 0.0f});
        logAt = {20.0f - w / 2.0f + m, h / 2.0f - 130.0f};
        if (kill != nullptr)
            engine::RectTransform::Of(*kill)->SetAnchoredPosition({0.0f, 225.0f});
        header->SetAnchoredPosition({0.0f, h / 2.0f - 75.0f});
    }
    if (logText != nullptr)
        engine::RectTransform::Of(*logText)->SetAnchoredPosition(logAt);
    engine::Log::Infof("isPortrait={} offsetMin=({}, {}) offsetMax=({}, {}) size=({}, {})",
                       portrait, frame->offsetMin().x, frame->offsetMin().y, frame->offsetMax().x,
                       frame->offsetMax().y, w, h);
}

void GameView::Localize() {
    const std::string language = LocalDataManager::language();
    // OnEnable calls this on each showing, so the lookups and text writes are skipped unless the
    // language differs from the one last written.
    if (language == prevLanguage)
        return;
    prevLanguage = language;
    engine::Transform* root = transform();
    if (auto* text = ChildComponent<engine::Text>(root, "container/noAmmoText"))
        text->text = LanguageHelper::GetText(TextType::GameNoAmmo);
    if (auto* text = ChildComponent<engine::Text>(root, "container/suddenDeath"))
        text->text = LanguageHelper::GetText(TextType::GameSuddenDeath);
    if (auto* text = ChildComponent<engine::Text>(root, "container/matchOver/txt"))
        text->text = LanguageHelper::GetText(TextType::GameMatchOver);
    if (auto* text = ChildComponent<engine::Text>(root, "container/EmotionUI/chatBtn/Text"))
        text->text = LanguageHelper::GetText(TextType::GameChat) + " ▼";
}

// --- match timer

bool GameView::startTimer(float limit) {
    // A running timer is left alone, so a repeated start cannot lengthen the match; clearTimer
    // must come first to restart early.
    if (timerFlag)
        return false;
    timeLimit = limit;
    // Keeping the end time rather than subtracting frame times means that slow frames add no
    // drift.
    targetTime = engine::Time::timeAsDouble() + limit;
    timerFlag = true;
    expanded = false;
    prevRemain = 0;
    if (timerText != nullptr) {
        // A growth tween left from the previous countdown would pull the text back to full size,
        // so it is ended before the scale is reset.
        engine::Tween::KillTarget(timerText->transform());
        timerText->transform()->SetLocalScale({0.5f, 0.5f, 1.0f});
    }
    // The first number appears at once instead of on the next frame. A limit of 10 s or less also
    // starts the enlarged, ticking phase right here.
    UpdateTimer();
    return true;
}

// Also removes the final "0", which UpdateTimer leaves on screen when time runs out. The scale is
// reset by the next startTimer.
void GameView::clearTimer() {
    timerFlag = false;
    if (timerText != nullptr)
        timerText->text.clear();
}

// Rounding up makes 9.2 s left read as 10, and 0 appears only once the time is really over. From
// 10 down to 1 the count sound plays on the first frame of each new number, because prevRemain
// holds the last one; at 0 the timer stops itself silently. A late frame can make remain negative,
// so the text is held at 0.
void GameView::UpdateTimer() {
    const int remain = static_cast<int>(std::ceil(targetTime - engine::Time::timeAsDouble()));
    if (timerText != nullptr)
        timerText->text = std::to_string(std::max(remain, 0));
    if (remain <= 10) {
        if (!expanded) {
            expanded = true;
            if (timerText != nullptr)
                engine::Tween::Scale(timerText->transform(), engine::Vector3::one, 0.25f);
        }
        if (remain != prevRemain && remain > 0)
            SoundManager::Play(SoundType::count);
    }
    prevRemain = remain;
    if (remain <= 0)
        timerFlag = false;
}

// --- scores

void GameView::updateScore(int s0, int s1) {
    // The number is written on each call, but only a changed one jumps to 1.5 times its size and
    // shrinks back. Going from 0:0 to 1:0 pulses s0 alone. The stored value starts at 0, so a
    // first 0:0 does not pulse.
    const auto show = [](engine::Text* text, int value, int& previous) {
        if (text == nullptr)
            return;
        text->text = std::to_string(value);
        if (value == previous)
            return;
        previous = value;
        engine::Transform* t = text->transform();
        engine::Tween::KillTarget(t);
        t->SetLocalScale({1.5f, 1.5f, 1.5f});
        engine::Tween::Scale(t, engine::Vector3::one, 0.5f).SetEase(engine::Ease::OutCubic);
    };
    show(s0text, s0, prev0);
    show(s1text, s1, prev1);
}

// Swaps the two scores by sign and keeps their height. For team 0, s0 gets (0 - 1) * 150 = -150
// and s1 gets 150; for team 1 the signs turn round. Only 0 and 1 give these two places.
void GameView::updateTeamScore(int teamID) {
    const auto placeX = [](engine::Text* text, float x) {
        if (text == nullptr)
            return;
        engine::RectTransform* rect = engine::RectTransform::Of(*text);
        rect->SetAnchoredPosition({x, rect->anchoredPosition().y});
    };
    placeX(s0text, static_cast<float>(2 * teamID - 1) * 150.0f);
    placeX(s1text, static_cast<float>(1 - 2 * teamID) * 150.0f);
}

// --- ready / go

void GameView::ShowReady(float duration) {
    SoundManager::FadeOutHomeBGM();
    // Calls still pending from an earlier countdown would fire in the middle of this one, so they
    // are cancelled before new ones are set.
    CancelInvoke("ShowGo");
    CancelInvoke("EndReady");
    SetShown(go, false);
    if (ready != nullptr) {
        ready->SetActive(true);
        engine::Tween::KillTarget(ready->transform());
        ready->transform()->SetLocalScale(engine::Vector3::zero);
        engine::Tween::Scale(ready->transform(), engine::Vector3::one, 0.25f)
            .SetDelay(0.1f * duration)
            .SetEase(engine::Ease::OutCubic);
    }
    // The steps are fractions of duration. With 3 s, "ready" starts to grow at 0.3 s, "go"
    // replaces it at 1.98 s and EndReady clears both at 3 s.
    Invoke("ShowGo", 0.66f * duration, [this] { ShowGo(); });
    Invoke("EndReady", duration, [this] { EndReady(); });
}

void GameView::ShowGo() {
    SetShown(ready, false);
    if (go != nullptr) {
        go->SetActive(true);
        engine::Tween::KillTarget(go->transform());
        go->transform()->SetLocalScale(engine::Vector3::zero);
        engine::Tween::Scale(go->transform(), engine::Vector3::one, 0.25f)
            .SetEase(engine::Ease::OutCubic);
    }
    SoundManager::Play(SoundType::go);
}

// The battle music waits until the countdown is over, and starts only if the player has music
// turned on.
void GameView::EndReady() {
    SetShown(ready, false);
    SetShown(go, false);
    if (LocalDataManager::bgm())
        SoundManager::startBGM();
}

// --- banners and notices

void GameView::VisibleSuddenDeath(bool b) {
    SetShown(suddenDeath, b);
}

// Showing the banner takes down the notices that make no sense after the end, including the
// respawn countdown, then plays the whistle and stops the music. Hiding it does none of this and
// brings nothing back.
void GameView::VisibleMatchOver(bool b) {
    SetShown(matchOver, b);
    if (!b || matchOver == nullptr)
        return;
    VisibleSuddenDeath(false);
    VisibleSpawn(false);
    VisibleNoAmmo(false);
    engine::Transform* t = matchOver->transform();
    engine::Tween::KillTarget(t);
    t->SetLocalScale({2.0f, 2.0f, 2.0f});
    engine::Tween::Scale(t, engine::Vector3::one, 0.3f).SetEase(engine::Ease::OutBounce);
    SoundManager::Play(SoundType::whistle);
    SoundManager::stopBGM();
}

// The alpha is the share of health lost: a rate of 0.25 gives 0.75. At 1 or more both images are
// switched off entirely.
void GameView::SetDamage(float hpRate) {
    const bool shown = hpRate < 1.0f;
    engine::Color color = damageColor;
    color.a = 1.0f - hpRate;
    for (engine::Image* image : {damage_top, damage_bottom}) {
        if (image == nullptr)
            continue;
        image->gameObject()->SetActive(shown);
        image->color = color;
    }
}

void GameView::VisibleNoAmmo(bool b) {
    SetShown(noAmmoText, b);
}

// Shows the notice at full strength for 1.5 s, then fades it out in 0.3 s and deactivates it.
// victimID matters only when b is true; an unknown id gives an empty name.
void GameView::VisibleKill(bool b, int victimID) {
    SetShown(kill, b);
    if (!b || kill == nullptr)
        return;
    const Tank* victim = Tank::FindById(victimID);
    if (killText != nullptr) {
        killText->text = LanguageHelper::Format(TextType::GameDefeated,
                                                victim != nullptr ? victim->NickName : "");
        // The width is read after the text is set, so the box fits this name: a text 200 wide
        // gives a box of 280 by 50.
        engine::RectTransform::Of(*kill)->SetSizeDelta({killText->preferredWidth() + 80.0f, 50.0f});
    }
    engine::CanvasGroup* group = kill->GetComponent<engine::CanvasGroup>();
    if (group == nullptr)
        group = kill->AddComponent<engine::CanvasGroup>();
    // A second kill can come while the first notice is fading. Ending that fade and restoring the
    // alpha gives the new notice its full time.
    engine::Tween::KillTarget(group);
    group->alpha = 1.0f;
    engine::GameObject* notice = kill;
    engine::UiTween::Fade(group, 0.0f, 0.3f).SetDelay(1.5f).OnComplete([notice] {
        notice->SetActive(false);
    });
}

// --- respawn countdown

void GameView::startSpawnTimer(int killerID, int respawnPerk) {
    const Tank* killer = Tank::FindById(killerID);
    // An unknown killer leaves the name empty, while a known one with no nickname is shown as "No
    // name".
    if (killer == nullptr)
        attackerName.clear();
    else
        attackerName = killer->NickName.empty() ? "No name" : killer->NickName;
    VisibleSpawn(true);
    // respawnPerk is taken off in seconds, so 2 shortens the wait by two. The new end must be set
    // before UpdateSpawnTimer runs, or the previous, expired one would close the panel at once.
    spawnTargetTime = engine::Time::timeAsDouble() + GameManager::RESPAWN_DELAY - respawnPerk;
    UpdateSpawnTimer();
    VisibleNoAmmo(false);
}

// The panel and its countdown flag change together, so hiding the panel also stops the countdown
// in Update.
void GameView::VisibleSpawn(bool b) {
    spawnTimerFlag = b;
    SetShown(spawn, b);
    if (!b || spawn == nullptr)
        return;
    engine::Transform* t = spawn->transform();
    engine::Tween::KillTarget(t);
    t->SetLocalScale({0.5f, 0.5f, 0.5f});
    engine::Tween::Scale(t, engine::Vector3::one, 0.3f).SetEase(engine::Ease::OutElastic);
}

// Closes the panel by itself when the rounded-up seconds reach 0; nothing here respawns the tank,
// it only shows the wait.
void GameView::UpdateSpawnTimer() {
    const int remain = static_cast<int>(std::ceil(spawnTargetTime - engine::Time::timeAsDouble()));
    if (spawnText != nullptr)
        spawnText->text = LanguageHelper::Format(TextType::GmeDefeatedBy, attackerName, remain);
    if (remain <= 0)
        VisibleSpawn(false);
}

// --- battle log

void GameView::updateLog(int teamID, const std::string& NickName, const std::string& message) {
    logList.push_back(fmt::format("<color={}>{}</color> : {}", TeamColor(teamID),
                                  NickName.empty() ? "No name" : NickName, message));
    // A loop, since kill lines do not trim: with 12 lines held, a chat line makes 13 and three old
    // ones must go to get back to 10.
    while (logList.size() > kMaxChatLines)
        logList.pop_front();
    // Each chat line restarts the wait, so the oldest line stays for another full interval.
    lastLogRemoveTime = engine::Time::time();
    UpdateLogText();
}

void GameView::updateLog(int attackerID, int victimID) {
    const Tank* attacker = Tank::FindById(attackerID);
    const Tank* victim = Tank::FindById(victimID);
    if (attacker == nullptr || victim == nullptr) {
        engine::Log::Warningf("updateLog not found {} {}", attackerID, victimID);
        return;
    }
    // Only the first line of an empty log restarts the wait. Without this the old time could be
    // long past, and the new line would vanish on the next Update. With lines already showing, a
    // kill leaves the running wait as it is.
    if (logList.empty())
        lastLogRemoveTime = engine::Time::time();
    // The victim's name takes the colour of the attacker's opponents.
    logList.push_back(fmt::format(
        "<color={}>{}</color>➡<color={}>{}</color>", TeamColor(attacker->teamID),
        attacker->NickName, attacker->teamID == 0 ? kTeam1Color : kTeam0Color, victim->NickName));
    UpdateLogText();
}

// Rebuilds the whole text from logList, so it has to follow each change to the list or the screen
// keeps the old lines.
void GameView::UpdateLogText() {
    if (logText == nullptr)
        return;
    std::string text;
    for (const std::string& line : logList)
        text += line + "\n";
    logText->text = std::move(text);
}

}  // namespace zephurra
