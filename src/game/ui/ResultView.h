#pragma once
// ResultView: the screen after every match. It shows win, loss or draw with both scores, one
// row per participant (level, rank tier, kills, deaths, assists or cans) with an MVP badge in
// the winning team, the day's record and streak, and the emoticons players still send; it
// settles the match for the local player (result counters, rating, statistics, experience,
// level-up reward and rank change); its two buttons lead to the next match or home, each
// after an interstitial advertisement.
//
// Tree ("view/ResultView"): "container" holds "level_header", "catFace" ("winText",
// "loseText", "drawText", "s0", "s1"), "today", "txt", "team0" and "team1" (the row
// containers; "txt" shows its words in the children "kill", "death" and "assist", over the
// columns), "btn_continue" and "btn_exit" (each with "Text") and the emoticon panel
// "EmotionUI". A row ("player" + id) holds "name", "lv", "rank", "kill", "death", "assist"
// and "emotion".

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "game/backend/BackendManager.h"
#include "game/ui/ViewBase.h"

namespace engine {
class GameObject;
class Text;
class Transform;
}  // namespace engine

namespace zephurra {

class ResultView : public ViewBase {
  public:
    // Seconds from the result to the experience request.
    static constexpr float kExpRequestDelay = 1.5f;
    static constexpr float kRowSpacing = 80.0f;
    static constexpr float kRowWidth = 520.0f;
    // Where the kill, death and assist (or can) figures sit on a row, from its left end; the
    // column header's words "kill", "death" and "assist" (under "txt") stand over them.
    static constexpr std::array<float, 3> kColumnX = {320.0f, 400.0f, 480.0f};

    // The result view; created inactive through the view manager when it does not exist yet.
    static ResultView* instance();
    // The back key: acts as Exit while the Exit button shows.
    static bool hide();

    engine::GameObject* level_header = nullptr;
    engine::GameObject* catFace = nullptr;
    engine::GameObject* winText = nullptr;
    engine::GameObject* loseText = nullptr;
    engine::GameObject* drawText = nullptr;
    engine::Text* s0text = nullptr;
    engine::Text* s1text = nullptr;
    engine::Text* today = nullptr;
    // Authored with the tree: the row template of each team, their containers, the badge.
    std::array<std::shared_ptr<const engine::Template>, 2> rowTemplates;
    std::array<engine::Transform*, 2> teamContainerList{};
    std::shared_ptr<const engine::Template> mvpTemplate;
    // The result the experience request sends.
    std::string isWin = "0";

    void ShowResult(std::int32_t s0, std::int32_t s1, std::int32_t playerTeamID);
    void ShowEmotion(std::int32_t playerID, std::int32_t emoteID);
    void VisibleContinue(bool b);
    void ResetLevelHeader();

    // Settlement.
    void SendStats(std::int32_t s0, std::int32_t s1, std::int32_t playerTeamID);
    void UpdateExp();
    void OnUpdateExp(BackendManager::Error error, const std::string& currency, std::int32_t balance,
                     std::int32_t newRank);
    void CheckRank(std::uint64_t newRank);
    void RequestReview();

    void OnClickContinue();
    void OnClickExit();
    void OnScreenRotation() override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void ClearRows();
    void AddRows();
    void AwardMvp(std::int32_t winningTeam);
    // "txt" and its words over the columns.
    void SetColumnHeader(const std::string& header);
    void ShowTodayText();
    // The buttons' common start: a click, both buttons away, the interstitial, then next.
    void LeaveAfterAd(const char* analyticsEvent, void (ResultView::*next)());
    void Continue();
    void Exit();

    engine::GameObject* txt_ = nullptr;
    engine::GameObject* btnContinue_ = nullptr;
    engine::GameObject* btnExit_ = nullptr;
    engine::GameObject* emotionUI_ = nullptr;
    std::int32_t playerTeamID_ = 0;
    engine::EventHandlerId emotionHandler_ = 0;

    static inline engine::Ref<ResultView> _instance;
};

// Registers "view/ResultView" with the current engine's resources, and the level-up and rank
// dialogs it opens.
void RegisterResultViewTemplates();

}  // namespace zephurra
