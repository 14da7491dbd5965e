// The match flow of one client that is the master of its own offline room: entering (stage,
// own tank), the start with the players present, seating with bots, the countdown, the time
// limit and sudden death, the food end timer, the end, the result and Reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MatchFixture.h"
#include "engine/core/SceneManager.h"
#include "engine/input/VirtualInput.h"
#include "game/bots/AI.h"

namespace zephurra::test {
namespace {

using MatchFlow = MatchFixture;

// Flow::Set writes the state directly, past the checks in changeState, so each case starts from
// its own state whatever the case before left behind.
TEST_F(MatchFlow, StatesAdvanceOneStepAtATimeAndGoBackOnlyToWait) {
    struct Case {
        GameState from;
        GameState to;
        bool taken;
    };
    const std::vector<Case> cases = {
        {GameState::WAIT, GameState::WAIT_END, true},
        {GameState::WAIT, GameState::COUNTDOWN, false},
        {GameState::COUNTDOWN, GameState::END, false},
        {GameState::COUNTDOWN, GameState::PLAYING, true},
        {GameState::PLAYING, GameState::WAIT, true},
        {GameState::PLAYING, GameState::PLAYING, false},
        {GameState::END, GameState::WAIT_END, false},
        {GameState::CONTINUE, GameState::NONE, true},
        {GameState::NONE, GameState::WAIT_END, false},
    };
    for (const Case& c : cases) {
        Flow::Set(c.from);
        EXPECT_EQ(game->changeState(c.to), c.taken)
            << GameStateName(c.from) << " -> " << GameStateName(c.to);
        // A refused change must leave the old state in place, and an accepted one is visible as
        // soon as the call returns.
        EXPECT_EQ(GameManager::currenGameState(), c.taken ? c.to : c.from);
    }
}

TEST_F(MatchFlow, AStartWithThePlayersPresentSeatsFiveBotsCountsDownAndPlays) {
    EnterOfflineRoom();
    // Entering loaded the room's stage and made the own tank, not yet on a team.
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(),
              "stage" + std::to_string(NetworkManager::DEBUG_STAGE_ID));
    Tank* own = OwnTank();
    EXPECT_FALSE(own->isAI);
    EXPECT_TRUE(client().MessageQueueRunning());
    EXPECT_EQ(ViewManager::currentView, VIEW::LobbyView);
    // Alone in the room the allowance is the own ping.
    EXPECT_FLOAT_EQ(GameManager::waitSec, 0.08f);
    // 0.08 s is 2.4 frames at 30 a second, rounded up to 3, plus 1.
    EXPECT_EQ(GameManager::waitFrame, 4);
    EXPECT_EQ(game->DebugText(), "WAIT\nMEMBER\n: P=80 ID1\n\nWAIT_SEC=0.08\nMASTER=True\nPING=80");

    // Nothing happens in a room that is not full until the master presses Start.
    Step(5);
    EXPECT_EQ(GameManager::currenGameState(), GameState::WAIT);
    game->OnClickStart();
    ASSERT_TRUE(RunUntil([] { return GameManager::currenGameState() == GameState::COUNTDOWN; }));
    // The state is published to the room as a number, here 2 for COUNTDOWN, so that other clients
    // can follow it.
    EXPECT_EQ(RoomInt("C1"), 2);
    // The seating list holds human actors only; the five bots do not appear in it.
    EXPECT_EQ(client().Room().properties.at("li"),
              rooms::Value(rooms::ValueArray{rooms::Value(1)}));
    EXPECT_FALSE(game->waitEndFlag);

    // Seat 0 is ours; the bots take seats 1 to 5 with their shuffled names.
    AI::ShuffleName(client().Room().name);
    const auto& roster = MatchPlayerData::matchPlayersList;
    ASSERT_EQ(roster.size(), 6u);
    EXPECT_EQ(roster[0]->playerID, 1);
    EXPECT_TRUE(roster[0]->isPlayer);
    EXPECT_EQ(roster[0]->teamID, 0);
    // A bot's id is its seat minus 1000, so seats 1 to 5 give -999 to -995. Teams alternate by
    // seat: seat 3 goes to team 1 (3 % 2) with index 1 (3 / 2).
    for (int seat = 1; seat < 6; ++seat) {
        const auto& bot = roster[static_cast<std::size_t>(seat)];
        EXPECT_EQ(bot->playerID, seat - 1000);
        EXPECT_EQ(bot->nickName, AI::GetRandomName(seat));
        EXPECT_EQ(bot->teamID, seat % 2);
        EXPECT_EQ(bot->IndexInTeam, seat / 2);
        EXPECT_TRUE(bot->isAI);
    }
    EXPECT_EQ(MatchPlayerData::botCount, 5);
    EXPECT_EQ(GameManager::playerID, 1);
    EXPECT_EQ(GameManager::playerTeamID, 0);
    EXPECT_EQ(own->teamID, 0);
    // The roster is complete at the countdown, but the tanks may need more frames, hence the wait
    // for our own plus five bots.
    ASSERT_TRUE(RunUntil([] { return Tank::tankList.size() == 6; }));
    // -997 is the bot of seat 3, and an odd seat means team 1.
    const Tank* bot = Tank::FindById(-997);
    ASSERT_NE(bot, nullptr);
    EXPECT_TRUE(bot->isAI);
    EXPECT_EQ(bot->teamID, 1);

    // Three seconds of countdown, then the match runs on this client's clock.
    StepSeconds(2.8f);
    // 2.8 seconds are 84 frames, which leaves a small margin before the countdown's end for the
    // frames spent waiting for the tanks.
    EXPECT_EQ(GameManager::currenGameState(), GameState::COUNTDOWN);
    ASSERT_TRUE(RunUntil([] { return GameManager::currenGameState() == GameState::PLAYING; }));
    EXPECT_EQ(RoomInt("C1"), 3);
    // The tolerance of 0.1 s is three frames, enough for the step in which RunUntil notices the
    // new state.
    EXPECT_NEAR(game->game_start_time, engine::Time::realtimeSinceStartup(), 0.1f);
    EXPECT_TRUE(LocalDataManager::gameStarted());
    const auto& events = AnalyticsManager::events();
    const auto start = std::find_if(events.begin(), events.end(),
                                    [](const auto& e) { return e.name == "MatchStart"; });
    ASSERT_NE(start, events.end());
    EXPECT_EQ(start->strings,
              (std::map<std::string, std::string>{
                  {"friendMatch", "NO"}, {"gameMode", "TEAM_MATCH"}, {"players", "1"}}));
}

// Covers both halves of sudden death: a tie keeps the match in PLAYING past the limit, and the
// first kill after that closes the scoring at once, while the state itself changes only in the
// next step.
TEST_F(MatchFlow, ATieAtTheTimeLimitPlaysOnUntilTheNextKillWhichEndsItInTheFollowingFrame) {
    EnterOfflineRoom();
    GameView* hud = ShowHud();
    Playing(GameMode::TEAM_MATCH);
    game->AddScore(1);
    game->AddScore(0);
    ASSERT_EQ(RoomInt("s0"), 1);
    ASSERT_EQ(RoomInt("s1"), 1);

    // Moving the start time back makes the limit pass at once, without stepping through a whole
    // match.
    game->game_start_time = engine::Time::realtimeSinceStartup() - GameManager::TIME_LIMIT;
    Step(3);
    EXPECT_EQ(GameManager::currenGameState(), GameState::PLAYING);
    EXPECT_TRUE(hud->suddenDeath->activeSelf());

    // The deciding kill counts; one more in the same frame no longer does.
    game->AddScore(1);
    game->AddScore(0);
    // Team 1's kill made it 1 to 2, so the kill for team 0 that followed in the same frame was
    // dropped and s0 stays at 1.
    EXPECT_EQ(RoomInt("s0"), 1);
    EXPECT_EQ(RoomInt("s1"), 2);
    Step();
    EXPECT_EQ(GameManager::currenGameState(), GameState::END);
    EXPECT_EQ(RoomInt("C1"), 4);
    EXPECT_TRUE(hud->matchOver->activeSelf());
    game->AddScore(0);
    EXPECT_EQ(RoomInt("s0"), 1);
}

TEST_F(MatchFlow, UnequalScoresEndATeamMatchAtTheLimitAndNotBefore) {
    EnterOfflineRoom();
    Playing(GameMode::TEAM_MATCH);
    game->AddScore(0);
    // Half a second before the limit is 15 frames: after 10 steps the match must still run, and
    // after 16 it must be over.
    game->game_start_time = engine::Time::realtimeSinceStartup() - GameManager::TIME_LIMIT + 0.5f;
    Step(10);
    EXPECT_EQ(GameManager::currenGameState(), GameState::PLAYING);
    Step(6);
    EXPECT_EQ(GameManager::currenGameState(), GameState::END);
}

TEST_F(MatchFlow, TheFoodEndTimerRunsFourteenThenTwelveSecondsAndEndsTheBrawlAtZero) {
    EnterOfflineRoom();
    GameView* hud = ShowHud();
    Playing(GameMode::FOOD_BRAWL);
    game->spawnFoodFlag = false;
    // Writes both team scores straight into the room properties. In the offline room the match
    // code reacts before the call returns, so the checks below need no Step.
    const auto scores = [&](int s0, int s1) {
        client().SetRoomProperties({{"s0", rooms::Value(s0)}, {"s1", rooms::Value(s1)}});
    };

    // Reaching 10 starts the timer. hud->timeLimit is the length of the timer now running, while
    // foodTimerDuration already holds the shorter length for the next one.
    scores(10, 3);
    EXPECT_TRUE(hud->timerFlag);
    EXPECT_FLOAT_EQ(hud->timeLimit, 14.0f);
    EXPECT_TRUE(game->checkFoodEnd);
    EXPECT_FLOAT_EQ(game->foodTimerDuration, 12.0f);
    // A change that keeps 10 or more does not restart the running timer.
    scores(11, 3);
    EXPECT_FLOAT_EQ(hud->timeLimit, 14.0f);
    EXPECT_FLOAT_EQ(game->foodTimerDuration, 12.0f);

    StepSeconds(5.0f);
    // Falling below 10 cancels the timer with 9 of its 14 seconds left.
    scores(9, 3);
    EXPECT_FALSE(hud->timerFlag);
    EXPECT_FALSE(game->checkFoodEnd);

    // The other team reaching 10 starts a new timer at the full 12 seconds; the 9 that were left
    // are not resumed.
    scores(9, 10);
    EXPECT_FLOAT_EQ(hud->timeLimit, 12.0f);
    EXPECT_FLOAT_EQ(game->foodTimerDuration, 10.0f);
    StepSeconds(11.5f);
    EXPECT_EQ(GameManager::currenGameState(), GameState::PLAYING);
    ASSERT_TRUE(RunUntil([] { return GameManager::currenGameState() == GameState::END; }));
    // targetTime minus 12 is the moment the timer started, so this measures its real length, with
    // six frames of tolerance.
    EXPECT_NEAR(engine::Time::timeAsDouble() - (hud->targetTime - 12.0), 12.0, 0.2);
}

TEST_F(MatchFlow, TheFoodEndTimerShortensByTwoDownToSix) {
    EnterOfflineRoom();
    GameView* hud = ShowHud();
    Playing(GameMode::FOOD_BRAWL);
    game->spawnFoodFlag = false;
    std::vector<float> lengths;
    // Each round reaches 10 to start a timer and then drops to 0 to cancel it. Without the drop
    // the running timer would go on and no new length would be taken.
    for (int round = 0; round < 6; ++round) {
        client().SetRoomProperties({{"s0", rooms::Value(10)}});
        lengths.push_back(hud->timeLimit);
        client().SetRoomProperties({{"s0", rooms::Value(0)}});
    }
    EXPECT_EQ(lengths, (std::vector<float>{14, 12, 10, 8, 6, 6}));
}

TEST_F(MatchFlow, TheEndShowsTheResultTwoSecondsLaterAndAPublicRoomStaysConnected) {
    EnterOfflineRoom();
    ShowHud();
    Playing(GameMode::TEAM_MATCH);
    game->AddScore(0);
    // Accepted only because Playing set the state before; END cannot be reached from WAIT.
    ASSERT_TRUE(game->changeState(GameState::END));
    EXPECT_EQ(AnalyticsManager::events().back().name, "MatchEnd");
    // 57 frames, three short of the two-second delay.
    StepSeconds(1.9f);
    EXPECT_EQ(GameManager::currenGameState(), GameState::END);
    ASSERT_TRUE(RunUntil([] { return GameManager::currenGameState() == GameState::CONTINUE; }));
    EXPECT_EQ(RoomInt("C1"), 5);
    EXPECT_EQ(ViewManager::currentView, VIEW::ResultView);
    // A few more frames give a disconnect the chance to happen before the check that there was
    // none.
    Step(3);
    EXPECT_TRUE(client().InRoom());
}

TEST_F(MatchFlow, AFriendRoomDisconnectsAtTheResultAndTheResultStays) {
    // The phase and the name must be set before connecting, because they decide which room is
    // made: "FRIEND" followed by the password.
    GameManager::friendMatch = FriendMatchPhase::CREATE_ROOM;
    GameManager::friendMatchRoomName = "abc";
    EnterOfflineRoom();
    ASSERT_EQ(client().Room().name, "FRIENDabc");
    EXPECT_EQ(GameManager::friendMatch, FriendMatchPhase::IN_ROOM);
    ShowHud();
    Playing(GameMode::TEAM_MATCH);
    ASSERT_TRUE(game->changeState(GameState::END));
    ASSERT_TRUE(RunUntil([] { return ViewManager::currentView == VIEW::ResultView; }));
    Step(3);
    EXPECT_FALSE(client().IsConnected());
    // The end of the connection at the result does not send the player home.
    EXPECT_EQ(ViewManager::currentView, VIEW::ResultView);
}

// Reset is called in the middle of the countdown, when bots, a roster and a pending delayed call
// all exist, so that each of them can be seen to go.
TEST_F(MatchFlow, ResetRemovesTheBotsCancelsTheDelayedCallsAndEmptiesTheFoodSlots) {
    NetworkManager::searchGameMode = GameMode::FOOD_BRAWL;
    EnterOfflineRoom();
    game->OnClickStart();
    ASSERT_TRUE(RunUntil([] {
        return Tank::tankList.size() == 6 && GameManager::currenGameState() == GameState::COUNTDOWN;
    }));
    // Puts a bot's id into one slot, so that at least this slot has something for Reset to clear.
    client().SetRoomProperties({{"f3", rooms::Value("-998")}});

    game->Reset();
    EXPECT_EQ(GameManager::currenGameState(), GameState::WAIT);
    EXPECT_EQ(Flow::Previous(), GameState::NONE);
    EXPECT_TRUE(MatchPlayerData::matchPlayersList.empty());
    for (int slot = 0; slot < GameManager::MAX_FOOD; ++slot)
        EXPECT_EQ(client().Room().properties.at("f" + std::to_string(slot)), rooms::Value("0"));
    // State and roster are cleared within the call, but the bots' tanks are given further frames
    // to disappear.
    ASSERT_TRUE(RunUntil([] { return Tank::tankList.size() == 1; }));
    EXPECT_EQ(Tank::tankList[0], OwnTank());
    // The countdown's end was cancelled with the rest.
    StepSeconds(3.5f);
    // 3.5 seconds is longer than the whole countdown, so a call that had survived would have moved
    // the state by now.
    EXPECT_EQ(GameManager::currenGameState(), GameState::WAIT);
}

// With no other player in the room there is nobody to take the role, so changeMaster reports false
// and a pause changes nothing.
TEST_F(MatchFlow, AMasterAloneKeepsItsRoleInTheBackground) {
    EnterOfflineRoom();
    Playing(GameMode::TEAM_MATCH);
    EXPECT_FALSE(game->changeMaster(true));
    engine.SendApplicationPause(true);
    EXPECT_TRUE(client().IsMasterClient());
    engine.SendApplicationPause(false);
    EXPECT_EQ(client().Room().master, client().LocalActor());
}

TEST_F(MatchFlow, TheBackKeyQuitsOnTheHomeSceneOnly) {
    EnterOfflineRoom();
    engine::VirtualInput::SetButtonDown(GameManager::BACK_BUTTON);
    Step(2);
    EXPECT_FALSE(engine.quitRequested());

    engine::SceneManager::LoadScene(GameManager::HOME_SCENE);
    Step(2);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().name(), GameManager::HOME_SCENE);
    // The button is still held from the stage scene; it is released first so that the next line is
    // a new press.
    engine::VirtualInput::SetButtonUp(GameManager::BACK_BUTTON);
    engine::VirtualInput::SetButtonDown(GameManager::BACK_BUTTON);
    Step(2);
    EXPECT_TRUE(engine.quitRequested());
}

// Uses a bare tank and writes the scores into the manager's own fields, so no room is needed. Each
// mode is tried with one condition changed at a time.
TEST_F(MatchFlow, AlmostWonNearTheLimitOrHoldingTheFoodWhileTheTimerRuns) {
    engine::GameObject* object = engine::GameObject::Create("Tank");
    Tank* tank = object->AddComponent<Tank>();
    tank->teamID = 1;
    game->roomScore0 = 2;
    game->roomScore1 = 3;

    Flow::SetMode(GameMode::TEAM_MATCH);
    game->game_start_time = engine::Time::realtimeSinceStartup() - 107.0f;
    EXPECT_FALSE(game->IsAlmostWin(tank));
    // One second more takes the match from 107 to 108 seconds, where the leading team, 3 to 2,
    // begins to count as almost winning.
    game->game_start_time -= 1.0f;
    EXPECT_TRUE(game->IsAlmostWin(tank));
    // The time is still right, but team 0 is behind.
    tank->teamID = 0;
    EXPECT_FALSE(game->IsAlmostWin(tank));

    Flow::SetMode(GameMode::FOOD_BRAWL);
    tank->teamID = 1;
    tank->foodCount = 3;
    // Three food are not enough while the end timer is not running.
    EXPECT_FALSE(game->IsAlmostWin(tank));
    game->checkFoodEnd = true;
    EXPECT_TRUE(game->IsAlmostWin(tank));
    tank->foodCount = 2;
    EXPECT_FALSE(game->IsAlmostWin(tank));

    // The timer flag is still set and the food is back at 3, so the mode alone makes the answer
    // false.
    Flow::SetMode(GameMode::BATTLE_ROYALE);
    tank->foodCount = 3;
    EXPECT_FALSE(game->IsAlmostWin(tank));
}

// The sums give 1500.5, which goes down to 1500, and 1501.5, which goes up to 1502. Means that are
// not halves round to the nearest: 4502 / 3 is about 1500.67 and becomes 1501.
TEST(MatchNumbers, MeanRatingSendsHalvesToTheEvenNeighbour) {
    EXPECT_EQ(GameManager::MeanRating({1500.0f, 1501.0f}), 1500);
    EXPECT_EQ(GameManager::MeanRating({1501.0f, 1502.0f}), 1502);
    EXPECT_EQ(GameManager::MeanRating({1500.0f, 1500.0f, 1502.0f}), 1501);
    EXPECT_EQ(GameManager::MeanRating({1523.7f}), 1524);
}

// 0.58 s is 17.4 frames, rounded up to 18, plus 1 makes 19. The added frame means that even a zero
// allowance waits for one.
TEST(MatchNumbers, TheWaitInFramesIsTheAllowanceInThirtiethsRoundedUpPlusOne) {
    EXPECT_EQ(GameManager::WaitFrameFor(0.08f), 4);
    EXPECT_EQ(GameManager::WaitFrameFor(0.58f), 19);
    EXPECT_EQ(GameManager::WaitFrameFor(0.0f), 1);
}

}  // namespace
}  // namespace zephurra::test
