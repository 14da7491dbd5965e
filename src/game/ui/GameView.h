#pragma once
// GameView: the battle screen. The match timer, the two team scores, the ready/go countdown,
// the kill notice, the respawn countdown, the no-ammunition notice, the battle log (kills and
// chat), the sudden-death and match-over banners and the red damage frame. The match flow and
// the tanks drive it; it owns no match state of its own beyond what it shows.
//
// Tree ("view/GameView"): the root holds "damage_top", "damage_bottom" and "container";
// "container" holds "header" ("timerText", "s0", "s1"), "ready", "go", "matchOver" ("txt"),
// "kill" ("killText"), "noAmmoText", "spawn" ("spawnText"), "logText", "suddenDeath" and the
// emoticon panel "EmotionUI".

#include <deque>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/ui/ViewManager.h"

namespace engine {
class OnScreenStick;
class Transform;
}  // namespace engine

namespace engine {
class GameObject;
class Image;
class Text;
class Transform;
}  // namespace engine

namespace zephurra {

class GameView : public engine::Component {
  public:
    static constexpr std::size_t kMaxChatLines = 10;
    static constexpr float kLogLineSeconds = 5.0f;

    // The battle view; creates it (inactive) when it does not exist yet.
    static GameView* instance();

    // Match timer.
    engine::Text* timerText = nullptr;
    float timeLimit = 0.0f;
    // On the double clock, so a countdown shows its whole first second.
    double targetTime = 0.0;
    bool timerFlag = false;
    bool expanded = false;
    int prevRemain = 0;
    // Scores.
    engine::Text* s0text = nullptr;
    engine::Text* s1text = nullptr;
    int prev0 = 0;
    int prev1 = 0;
    // Respawn countdown.
    engine::GameObject* spawn = nullptr;
    engine::Text* spawnText = nullptr;
    double spawnTargetTime = 0.0;
    bool spawnTimerFlag = false;
    std::string attackerName;
    // Kill notice.
    engine::GameObject* kill = nullptr;
    engine::Text* killText = nullptr;
    // Battle log.
    engine::Text* logText = nullptr;
    std::deque<std::string> logList;
    float lastLogRemoveTime = 0.0f;
    // Widgets.
    engine::GameObject* container = nullptr;
    engine::GameObject* ready = nullptr;
    engine::GameObject* go = nullptr;
    engine::GameObject* matchOver = nullptr;
    engine::GameObject* noAmmoText = nullptr;
    engine::GameObject* suddenDeath = nullptr;
    engine::Image* damage_top = nullptr;
    engine::Image* damage_bottom = nullptr;
    engine::Color damageColor = engine::Color::white;
    std::string prevLanguage;

    // False (and nothing changes) while a timer runs.
    bool startTimer(float timeLimit);
    void clearTimer();
    void updateScore(int s0, int s1);
    // The player's own team's score goes on the left.
    void updateTeamScore(int teamID);
    void ShowReady(float duration);
    void VisibleSuddenDeath(bool b);
    void VisibleMatchOver(bool b);
    // The red frame grows stronger as hit points fall; hidden at full health.
    void SetDamage(float hpRate);
    void VisibleNoAmmo(bool b);
    void startSpawnTimer(int killerID, int respawnPerk);
    void VisibleSpawn(bool b);
    void VisibleKill(bool b, int victimID);
    // A chat line; the log keeps its newest kMaxChatLines lines.
    void updateLog(int teamID, const std::string& NickName, const std::string& message);
    // A kill line; it never trims the log.
    void updateLog(int attackerID, int victimID);

    // Re-places the widgets for the screen's orientation (the view manager's rotation event).
    void OnScreenRotation();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

  private:
    void UpdateTimer();
    void UpdateSpawnTimer();
    void UpdateLogText();
    void Localize();
    void ShowGo();
    void EndReady();
    // The stick's attack zone follows its marker's place on screen (layout and rotation move it).
    void PlaceAttackZone();

    engine::Ref<ViewManager> manager_;
    engine::Ref<engine::OnScreenStick> stick_;
    engine::Ref<engine::Transform> attackZone_;
    engine::EventHandlerId rotationHandler_ = 0;
    static inline engine::Ref<GameView> _instance;
};

}  // namespace zephurra
