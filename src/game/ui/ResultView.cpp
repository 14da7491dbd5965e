/*
 * Runs the screen after a match, from showing the result to settling it and leaving. ShowResult is
 * the entry: it sends the statistics at once, fills in scores, rows and badge, and schedules the
 * experience request. The reply drives the rest as a chain: OnUpdateExp, an optional level-up
 * dialog, CheckRank, an optional rank dialog. Rows are found again by name, so AddRows has to run
 * before AwardMvp and ShowEmotion can reach them. Callbacks given to the backend, the dialogs and
 * the advertisement hold the view through engine::Ref where they need it and check it first, since
 * it may be gone by then.
 */
#include "game/ui/ResultView.h"

#include <algorithm>
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/common/AnalyticsManager.h"
#include "game/common/LanguageHelper.h"
#include "game/common/SoundManager.h"
#include "game/common/Util.h"
#include "game/match/GameManager.h"
#include "game/match/MatchPlayerData.h"
#include "game/match/NetworkManager.h"
#include "game/monetisation/AdManager.h"
#include "game/monetisation/ReviewManager.h"
#include "game/progression/DataManager.h"
#include "game/progression/GlickoCalculator.h"
#include "game/progression/LevelUpDialog.h"
#include "game/progression/MatchSettlement.h"
#include "game/storage/LocalDataManager.h"
#include "game/tank/Tank.h"
#include "game/ui/HomeView.h"
#include "game/ui/RankDialog.h"
#include "game/ui/ViewChildren.h"
#include "game/ui/ViewManager.h"

namespace zephurra {
namespace {

using engine::Vector2;
using engine::Vector3;

// AddRows names a row with this prefix and the player id, such as "player7"; AwardMvp and
// ShowEmotion build the same name to find it.
constexpr const char* kRowPrefix = "player";
// Counted from the row's pivot, its left end. The badge template shifts its image by (50, 35), so
// the tag ends up centred at (10, 0), on the row's end at mid height.
constexpr Vector3 kBadgePosition{-40.0f, -35.0f, 0.0f};
constexpr Vector2 kLevelHeaderPosition{20.0f, -100.0f};
constexpr Vector2 kLevelHeaderInDialog{55.0f, -185.0f};
// Index 0 is the full-screen "bg"; 1 keeps the header in front of it and behind the siblings that
// follow.
constexpr int kLevelHeaderSiblingIndex = 1;
constexpr float kCatFacePop = 2.0f;
constexpr float kCatFaceSeconds = 0.7f;
constexpr float kEmotionSeconds = 0.2f;
// The order ties three things together by index: the words cut from the header text,
// ResultView::kColumnX and the children of "txt". The names must match those the template gives
// these children.
constexpr std::array<const char*, 3> kColumnNames = {"kill", "death", "assist"};
// The header's words sit a little above its line, clear of the first row's top edge.
constexpr float kColumnHeaderRaise = 14.0f;

void SetShown(engine::GameObject* object, bool shown) {
    if (object != nullptr)
        object->SetActive(shown);
}

void Place(engine::GameObject* object, Vector2 anchoredPosition) {
    if (object != nullptr)
        engine::RectTransform::Of(*object)->SetAnchoredPosition(anchoredPosition);
}

// Assists and food count half a kill, a death costs a quarter: 3 kills, 2 assists, 1 food and 4
// deaths give 3 + 1 + 0.5 - 1 = 3.5. The score can be negative, which matters to the threshold in
// AwardMvp.
double MvpScore(const MatchPlayerData& record) {
    return record.kill + 0.5 * record.assist + 0.5 * record.food - 0.25 * record.death;
}

bool ConnectedToRooms() {
    auto* network = engine::Object::FindObjectOfType<NetworkManager>(true);
    return network != nullptr && network->client().IsConnected();
}

// The instantiated dialog template placed over the result view at (0, 0), or nullptr.
template <typename Dialog>
Dialog* OpenDialog(const char* resource, engine::Transform* parent) {
    // nullptr covers an unregistered template, a failed instantiation and a missing component.
    // Both callers then carry on without the dialog, so a missing pop-up doesn't stop the
    // settlement.
    auto dialogTemplate = engine::Resources::Load<engine::Template>(resource);
    if (!dialogTemplate) {
        engine::Log::Errorf("ResultView: no {}", resource);
        return nullptr;
    }
    engine::GameObject* object = engine::Object::Instantiate(dialogTemplate, parent);
    if (object == nullptr)
        return nullptr;
    engine::RectTransform::Of(*object)->SetAnchoredPosition(Vector2::zero);
    return object->GetComponent<Dialog>();
}

}  // namespace

ResultView* ResultView::instance() {
    // Registers on first use, and is skipped while a view exists. The same call registers the two
    // dialogs that OpenDialog loads later.
    if (!_instance && !engine::Resources::Load<engine::Template>("view/ResultView"))
        RegisterResultViewTemplates();
    return ViewInstance(_instance, VIEW::ResultView);
}

bool ResultView::hide() {
    ResultView* view = _instance.get();
    // activeInHierarchy is false while the button is hidden and also while the view itself is
    // inactive, so the back key is refused during the settlement and after a button has been
    // tapped.
    if (view == nullptr || view->btnExit_ == nullptr || !view->btnExit_->activeInHierarchy())
        return false;
    view->OnClickExit();
    return true;
}

void ResultView::Awake() {
    _instance = this;
    WakeView();
    level_header = view::Child(container, "level_header");
    ResetLevelHeader();
    catFace = view::Child(container, "catFace");
    winText = view::Child(container, "catFace/winText");
    loseText = view::Child(container, "catFace/loseText");
    drawText = view::Child(container, "catFace/drawText");
    s0text = view::TextAt(container, "catFace/s0");
    s1text = view::TextAt(container, "catFace/s1");
    today = view::TextAt(container, "today");
    txt_ = view::Child(container, "txt");
    btnContinue_ = view::Child(container, "btn_continue");
    btnExit_ = view::Child(container, "btn_exit");
    emotionUI_ = view::Child(container, "EmotionUI");
    view::OnClick(container, "btn_continue", [this] { OnClickContinue(); });
    view::OnClick(container, "btn_exit", [this] { OnClickExit(); });
    // The handler captures this without a Ref, so its id is kept for OnDestroy to remove it;
    // otherwise a later emoticon would call into a destroyed view.
    emotionHandler_ = Tank::onResultEmotion.Add(
        [this](int playerID, int emoteID) { ShowEmotion(playerID, emoteID); });
}

void ResultView::OnDestroy() {
    ViewBase::OnDestroy();
    Tank::onResultEmotion.Remove(emotionHandler_);
    // Compared first, so that a view destroyed late doesn't clear the reference to a newer one
    // that registered itself in Awake.
    if (_instance.get() == this)
        _instance = nullptr;
}

void ResultView::OnEnable() {
    SetShown(emotionUI_, ConnectedToRooms());
    // Uses the team of the last ShowResult, or 0 before the first one; ShowResult lays everything
    // out again once it knows the new team.
    OnScreenRotation();
    // Set on every enable, not just after a language change, because the third column follows the
    // game mode: cans in FOOD_BRAWL, assists otherwise.
    SetColumnHeader(LanguageHelper::GetText(GameManager::currentGameMode() == GameMode::FOOD_BRAWL
                                                ? TextType::ResultKDC
                                                : TextType::ResultKDA));
    if (LanguageChanged()) {
        view::SetText(container, "btn_continue/Text",
                      LanguageHelper::GetText(TextType::ResultContinue));
        view::SetText(container, "btn_exit/Text", LanguageHelper::GetText(TextType::ResultExit));
        view::SetText(container, "EmotionUI/chatBtn/Text",
                      LanguageHelper::GetText(TextType::GameChat) + " ▼");
        // The day's record was written in the language of its match.
        ShowTodayText();
    }
}

void ResultView::SetColumnHeader(const std::string& header) {
    view::SetText(container, "txt", header);
    // The header's words are set apart by ideographic spaces, one or more.
    static const std::string kGap = "\u3000";
    std::array<std::string, kColumnNames.size()> words;
    std::size_t column = 0;
    for (std::size_t at = 0; at < header.size() && column < words.size();) {
        if (header.compare(at, kGap.size(), kGap) == 0) {
            at += kGap.size();
            // The column advances only after a non-empty word, so leading or repeated gaps give no
            // empty columns: "K", two gaps, "D", one gap, "A" become K, D and A. A gap after the
            // third word raises column to 3, which ends the loop and drops the rest.
            if (!words[column].empty())
                ++column;
            continue;
        }
        // Copying byte by byte keeps multi-byte characters whole, since in UTF-8 the gap's
        // sequence can't start inside another character.
        words[column] += header[at++];
    }
    // Writes all three, so a header with fewer words blanks the remaining columns instead of
    // leaving old text there.
    for (std::size_t i = 0; i < words.size(); ++i)
        view::SetText(container, std::string("txt/") + kColumnNames[i], words[i]);
}

void ResultView::OnDisable() {
    // ShowResult and LeaveAfterAd hide the buttons; without this, a view closed in that state
    // would reopen without them.
    VisibleContinue(true);
    ClearRows();
}

void ResultView::OnScreenRotation() {
    InsetTopOrRight();
    const bool portrait = ViewManager::isPortrait;
    // Used as a factor that swaps the teams' places, so the player's team is listed first; it must
    // be 0 or 1. In portrait, t = 0 puts team 0 at y 80 and team 1 at -190, and t = 1 trades them.
    // On its side, the x values -560 and 40 trade the same way.
    const auto t = static_cast<float>(playerTeamID_);
    const std::array<Vector2, 2> rows =
        portrait ? std::array<Vector2, 2>{Vector2{-260.0f, 80.0f - 270.0f * t},
                                          Vector2{-260.0f, 270.0f * t - 190.0f}}
                 : std::array<Vector2, 2>{Vector2{600.0f * t - 560.0f, 35.0f},
                                          Vector2{40.0f - 600.0f * t, 35.0f}};
    for (int team = 0; team < 2; ++team) {
        if (teamContainerList[team] != nullptr)
            Place(teamContainerList[team]->gameObject(), rows[team]);
    }
    // The words are children of "txt", so its position is subtracted below to bring a column into
    // its space. For "kill" in portrait: -260 + 320 - 315 = -255, which with "txt" at 315 comes to
    // x 60, exactly where the row shows its kill figure.
    const Vector2 header = portrait ? Vector2{315.0f, 118.0f} : Vector2{11.0f, 75.0f};
    Place(txt_, header);
    // The header's words over the columns of the rows listed first (the player's team).
    for (std::size_t i = 0; i < kColumnNames.size(); ++i)
        Place(view::Child(container, std::string("txt/") + kColumnNames[i]),
              {rows[playerTeamID_ == 1 ? 1 : 0].x + kColumnX[i] - header.x, kColumnHeaderRaise});
    Place(today != nullptr ? today->gameObject() : nullptr,
          portrait ? Vector2{0.0f, 190.0f} : Vector2{0.0f, 128.0f});
    Place(catFace, portrait ? Vector2{0.0f, 322.0f} : Vector2{0.0f, 250.0f});
    // Below the rows, inside the shorter screen when on its side.
    const float buttonsY = portrait ? -520.0f : -290.0f;
    Place(btnContinue_, {-150.0f, buttonsY});
    Place(btnExit_, {150.0f, buttonsY});
    // The emoticon panel's buttons under the rows, right of Exit.
    Place(emotionUI_, portrait ? Vector2{-20.0f, 220.0f} : Vector2{0.0f, 50.0f});
}

void ResultView::VisibleContinue(bool b) {
    SetShown(btnContinue_, b);
    SetShown(btnExit_, b);
}

void ResultView::ShowResult(std::int32_t s0, std::int32_t s1, std::int32_t playerTeamID) {
    playerTeamID_ = playerTeamID;
    // Hidden until OnUpdateExp brings them back, so the player doesn't leave before the experience
    // reply.
    VisibleContinue(false);
    // A pending request is dropped first, so two results in quick succession lead to one request.
    // It reads isWin when it fires, 1.5 seconds later, by which time the assignment below has been
    // made.
    CancelInvoke("UpdateExp");
    Invoke("UpdateExp", kExpRequestDelay, [this] { UpdateExp(); });
    SendStats(s0, s1, playerTeamID);

    if (s0text != nullptr)
        s0text->text = std::to_string(s0);
    if (s1text != nullptr)
        s1text->text = std::to_string(s1);

    const MatchResult result = MatchSettlement::Decide(s0, s1, playerTeamID);
    // Comes before ShowTodayText, so the day's line is read after this match has been counted.
    isWin = MatchSettlement::CountResult(result, GameManager::friendMatch != FriendMatchPhase::NO);
    SetShown(winText, result == MatchResult::Win);
    SetShown(loseText, result == MatchResult::Lose);
    SetShown(drawText, result == MatchResult::Draw);

    // AddRows places rows by child count, so rows left from an earlier result would push the new
    // ones down.
    ClearRows();
    AddRows();
    // The winner is taken from the scores, not from the player's team, so after a defeat the badge
    // goes to the other side. A draw has no badge.
    if (result != MatchResult::Draw)
        AwardMvp(s1 > s0 ? 1 : 0);
    ShowTodayText();

    if (catFace != nullptr) {
        engine::Transform* face = catFace->transform();
        // A pop still running from an earlier result would go on changing the scale against the
        // new one.
        engine::Tween::KillTarget(face);
        face->SetLocalScale({kCatFacePop, kCatFacePop, 1.0f});
        engine::Tween::Scale(face, Vector3::one, kCatFaceSeconds).SetEase(engine::Ease::OutBounce);
    }
    const auto t = static_cast<float>(playerTeamID);
    // Puts the player's own score on the left: for team 0, s0 is at -60 and s1 at 60; for team 1,
    // s0 moves to 60 and s1 to -60.
    for (auto [text, x] : {std::pair{s0text, t * 120.0f - 60.0f}, {s1text, 60.0f - t * 120.0f}}) {
        if (text == nullptr)
            continue;
        const Vector3 at = text->transform()->localPosition();
        text->transform()->SetLocalPosition({x, at.y, at.z});
    }
    OnScreenRotation();
    SoundManager::Play(SoundType::result);
}

void ResultView::ClearRows() {
    for (engine::Transform* rows : teamContainerList) {
        if (rows == nullptr)
            continue;
        // Detached first, so the next rows count from an empty container this frame.
        while (rows->childCount() > 0) {
            engine::GameObject* row = rows->GetChild(rows->childCount() - 1)->gameObject();
            row->transform()->SetParent(nullptr, false);
            Destroy(row);
        }
    }
}

void ResultView::AddRows() {
    const bool food = GameManager::currentGameMode() == GameMode::FOOD_BRAWL;
    for (const auto& record : MatchPlayerData::matchPlayersList) {
        // An id other than 1 falls to index 0, which keeps the index inside the two-element
        // arrays.
        const int team = record->teamID == 1 ? 1 : 0;
        engine::Transform* rows = teamContainerList[team];
        if (rows == nullptr || !rowTemplates[team])
            continue;
        engine::GameObject* row = engine::Object::Instantiate(rowTemplates[team], rows);
        if (row == nullptr)
            continue;
        row->name = kRowPrefix + std::to_string(record->playerID);
        // childCount already includes the new row, so n starts at 1 and the rows sit at y 0, -80,
        // -160 and so on downwards.
        const auto n = static_cast<float>(rows->childCount());
        row->transform()->SetLocalPosition({0.0f, (1.0f - n) * kRowSpacing, 0.0f});
        engine::Transform* r = row->transform();
        view::SetText(r, "name", record->nickName.empty() ? "No name" : record->nickName);
        view::SetText(r, "lv", "Lv" + std::to_string(record->lv));
        view::SetText(r, "rank", DataManager::rankToString(record->rank));
        view::SetText(r, "kill", std::to_string(record->kill));
        view::SetText(r, "death", std::to_string(record->death));
        // The child is called "assist" in both cases; in FOOD_BRAWL it carries the food count, in
        // step with the header OnEnable picks.
        view::SetText(r, "assist", std::to_string(food ? record->food : record->assist));
        // The row template leaves this image active, so it is hidden here until ShowEmotion needs
        // it.
        if (engine::Transform* emotion = r->Find("emotion"))
            emotion->gameObject()->SetActive(false);
    }
}

void ResultView::AwardMvp(std::int32_t winningTeam) {
    engine::Transform* rows = teamContainerList[winningTeam];
    if (rows == nullptr || !mvpTemplate)
        return;
    engine::Transform* best = nullptr;
    // With this start and the strict comparison below, nobody gets the badge unless a winner
    // scores above 0, and on a tie the player listed first keeps it.
    double bestScore = 0.0;
    for (const auto& record : MatchPlayerData::matchPlayersList) {
        if (record->teamID != winningTeam)
            continue;
        const double score = MvpScore(*record);
        if (score <= bestScore)
            continue;
        // A score takes the lead only if its player has a row, so best and bestScore belong to the
        // same player.
        if (engine::Transform* row = rows->Find(kRowPrefix + std::to_string(record->playerID))) {
            best = row;
            bestScore = score;
        }
    }
    if (best == nullptr)
        return;
    if (engine::GameObject* badge = engine::Object::Instantiate(mvpTemplate, best))
        badge->transform()->SetLocalPosition(kBadgePosition);
}

void ResultView::ShowTodayText() {
    if (today == nullptr)
        return;
    std::string text = LanguageHelper::Format(
        TextType::ResultTodaysStats, LocalDataManager::todayWin(), LocalDataManager::todayLose());
    // Line breaks in the translated text are removed, so the record and the streak form one line.
    std::erase(text, '\n');
    // A streak shows from two matches on; a single win or loss adds nothing. Wins are tested first
    // and coloured with rich-text tags, losses stay plain.
    if (const std::int32_t wins = LocalDataManager::winningStreak(); wins >= 2) {
        text += " <color=#FFCE00FF>" + LanguageHelper::Format(TextType::ResultWinStreak, wins) +
                "</color>";
    } else if (const std::int32_t losses = LocalDataManager::losingStreak(); losses >= 2) {
        text += " " + LanguageHelper::Format(TextType::ResultLoseStreak, losses);
    }
    today->text = text;
}

void ResultView::ShowEmotion(std::int32_t playerID, std::int32_t emoteID) {
    const std::string name = kRowPrefix + std::to_string(playerID);
    // The event carries no team, so both containers are searched; a player without a row is passed
    // over.
    for (engine::Transform* rows : teamContainerList) {
        engine::Transform* row = rows != nullptr ? rows->Find(name) : nullptr;
        engine::Transform* emotion = row != nullptr ? row->Find("emotion") : nullptr;
        if (emotion == nullptr)
            continue;
        emotion->gameObject()->SetActive(true);
        Util::LoadImageFromResources(emotion->gameObject()->GetComponent<engine::Image>(),
                                     "emoticon/emoticon" + std::to_string(emoteID));
        // Stops the pop of an earlier emoticon, so a quick second one starts again from zero. The
        // image then stays visible until its row is cleared.
        engine::Tween::KillTarget(emotion);
        emotion->SetLocalScale(Vector3::zero);
        engine::Tween::Scale(emotion, Vector3::one, kEmotionSeconds).SetEase(engine::Ease::OutExpo);
    }
}

void ResultView::ResetLevelHeader() {
    if (level_header == nullptr || container == nullptr)
        return;
    engine::Transform* header = level_header->transform();
    header->SetParent(container, false);
    // Set after the parent, because the index counts among the children of container.
    header->SetSiblingIndex(kLevelHeaderSiblingIndex);
    engine::RectTransform::Of(*level_header)->SetAnchoredPosition(kLevelHeaderPosition);
    header->SetLocalScale(Vector3::one);
}

// --- settlement

void ResultView::SendStats(std::int32_t s0, std::int32_t s1, std::int32_t playerTeamID) {
    const MatchResult result = MatchSettlement::Decide(s0, s1, playerTeamID);
    const double r = MatchSettlement::Score(result);
    Glicko2::GlickoPlayer& rating = DataManager::glickoPlayer;

    // Logged before CalculateRanking, so analytics gets the rating the player brought into the
    // match, while StatsText below is given it after the calculation.
    AnalyticsManager::Log("MatchResult",
                          {{"winLose", MatchSettlement::ScoreText(result)},
                           {"rating", std::to_string(static_cast<std::int64_t>(rating.Rating))},
                           {"rank", DataManager::rankToString(DataManager::rank())},
                           {"level", std::to_string(DataManager::lv)},
                           {"portrait", ViewManager::isPortrait ? "1" : "0"}});

    const auto opponents = MatchSettlement::Opponents(
        playerTeamID, r, GameManager::friendMatch != FriendMatchPhase::NO);
    Glicko2::GlickoCalculator::CalculateRanking(rating, opponents);

    const auto record = MatchPlayerData::FindById(GameManager::playerID);
    if (record == nullptr) {
        engine::Log::Info("SendStats: the player has no roster record; nothing is sent");
        return;
    }
    const std::string stats = MatchSettlement::StatsText(GameManager::currentGameMode(), *record,
                                                         result == MatchResult::Win, rating);
    // The callback uses nothing of the view, so it may run after the view is gone. The flag is
    // cleared on success and on failure.
    BackendManager::UpdateStats(stats, [](BackendManager::Error error) {
        LocalDataManager::gameStarted(false);
        if (error.has_value())
            BackendManager::SendLog("update_stats_error", error->message);
    });
}

void ResultView::UpdateExp() {
    engine::Ref<ResultView> self(this);
    BackendManager::UpdateExp(
        isWin, [self](BackendManager::Error error, const std::string& currency,
                      std::int32_t balance, std::int32_t newRank) {
            // If the view was destroyed before the reply, OnUpdateExp can't run, so the flag it
            // would clear is cleared here instead.
            if (ResultView* view = self.get()) {
                view->OnUpdateExp(std::move(error), currency, balance, newRank);
            } else {
                LocalDataManager::gameStarted(false);
            }
        });
}

void ResultView::OnUpdateExp(BackendManager::Error error, const std::string& currency,
                             std::int32_t balance, std::int32_t newRank) {
    LocalDataManager::gameStarted(false);
    // Done before the error check, so a failed request still leaves the player a way out. An error
    // then ends the chain with currency and rank unchanged.
    VisibleContinue(true);
    if (error.has_value()) {
        BackendManager::SendLog("update_exp_error", error->message);
        return;
    }
    // Clamped before the unsigned conversion, which would turn -1 into 18446744073709551615 and
    // make it look like a huge promotion.
    const auto rank = static_cast<std::uint64_t>(std::max<std::int32_t>(newRank, 0));
    if (balance <= 0) {
        CheckRank(rank);
        return;
    }
    // Worked out before the new balance is stored; both paths below call SetUserVirtualCurrency
    // later.
    const std::int64_t reward = MatchSettlement::Reward(currency, balance);
    auto* dialog = OpenDialog<LevelUpDialog>(LevelUpDialog::kTemplate, transform());
    if (dialog == nullptr) {
        DataManager::SetUserVirtualCurrency(currency, balance);
        CheckRank(rank);
        return;
    }
    // The level header is lent to the dialog and shown inside its "bg"; the callback below has to
    // take it back.
    if (level_header != nullptr) {
        if (engine::Transform* bg = dialog->transform()->Find("container/bg")) {
            level_header->transform()->SetParent(bg, false);
            engine::RectTransform::Of(*level_header)->SetAnchoredPosition(kLevelHeaderInDialog);
        }
    }
    engine::Ref<ResultView> self(this);
    // The header returns to the container first, then the balance is stored, and the rank check
    // comes last because it may open the next dialog. The balance is stored even if the view has
    // gone.
    dialog->Init(std::to_string(reward), currency, [self, currency, balance, rank] {
        ResultView* view = self.get();
        if (view != nullptr)
            view->ResetLevelHeader();
        DataManager::SetUserVirtualCurrency(currency, balance);
        if (view != nullptr)
            view->CheckRank(rank);
    });
}

void ResultView::CheckRank(std::uint64_t newRank) {
    const std::uint64_t current = DataManager::rank();
    const bool isUp = newRank > current;
    const std::string newTier = DataManager::rankToString(newRank);
    // Tier names are compared, not ranks, so a change within one tier opens no dialog but is still
    // stored below.
    if (DataManager::rankToString(current) != newTier) {
        if (auto* dialog = OpenDialog<RankDialog>(RankDialog::kTemplate, transform())) {
            engine::Ref<ResultView> self(this);
            dialog->Init(isUp, newTier, [self, isUp, newTier] {
                ResultView* view = self.get();
                // The review question follows a promotion into C or B, once the rank dialog has
                // closed, and is skipped once the player has agreed to one.
                if (view != nullptr && isUp && (newTier == "C" || newTier == "B") &&
                    LocalDataManager::reviewAsked() == 0)
                    view->RequestReview();
            });
        }
    }
    // Runs as soon as the dialog is open, without waiting for it to close. isUp and newTier must
    // be taken before this, as afterwards the two ranks would be equal.
    DataManager::SetRank(newRank);
}

void ResultView::RequestReview() {
    ViewManager* views = ViewManager::instance();
    if (views == nullptr)
        return;
    views->ShowMessageDialog(
        LanguageHelper::GetText(TextType::MessageLeaveReview),
        [](bool yes) {
            const std::string tier = DataManager::rankToString(DataManager::rank());
            if (yes) {
                // Recorded for a yes alone, so after a no the question can return at a later
                // promotion into C or B.
                LocalDataManager::reviewAsked(1);
                if (engine::Object::FindObjectOfType<ReviewManager>() != nullptr)
                    ReviewManager::instance()->RequestReview();
                AnalyticsManager::Log("ReviewOK", "rank", tier);
            } else {
                AnalyticsManager::Log("ReviewNG", "rank", tier);
            }
        },
        LanguageHelper::GetText(TextType::Yes), LanguageHelper::GetText(TextType::No), false);
}

// --- buttons

void ResultView::OnClickContinue() {
    LeaveAfterAd("TapResultContinue", &ResultView::Continue);
}

void ResultView::OnClickExit() {
    LeaveAfterAd("TapResultExit", &ResultView::Exit);
}

void ResultView::LeaveAfterAd(const char* analyticsEvent, void (ResultView::*next)()) {
    SoundManager::Play(SoundType::click);
    // Hidden before the advertisement starts, so neither a second tap nor the back key can start
    // leaving twice.
    VisibleContinue(false);
    AnalyticsManager::Log(analyticsEvent);
    engine::Ref<ResultView> self(this);
    // The flag passed in is ignored: whatever became of the advertisement, the player moves on.
    auto then = [self, next](bool) {
        if (ResultView* view = self.get())
            (view->*next)();
    };
    // Without an advertisement manager there is no interstitial to wait for.
    if (engine::Object::FindObjectOfType<AdManager>() != nullptr)
        AdManager::instance()->PlayInterstitial(then);
    else
        then(false);
}

void ResultView::Continue() {
    // An invalid version can't go on to another match, so Continue turns into Exit.
    if (HomeView::CheckIfInvalidVersion()) {
        Exit();
        return;
    }
    if (GameManager* match = GameManager::instance())
        match->OnClickContinue();
}

void ResultView::Exit() {
    if (GameManager* match = GameManager::instance())
        match->OnClickExit();
}

}  // namespace zephurra
