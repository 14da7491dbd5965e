// The match flow and the participants in a room of a real room server, with the other players
// as bare room clients: the start with the players present, seating, the mean rating, the lag
// allowance, the hand-over of the master role at the start and in the background, the late
// joiner and the bot that replaces a leaver.
#include <gtest/gtest.h>

#include <string>

#include "MatchFixture.h"
#include "game/bots/AI.h"
#include "game/network/NetworkView.h"

namespace zephurra::test {
namespace {

using MatchRoom = RoomFixture;

// The game creates the friend room "FRIEND" + password and a peer joins it.
class HostedRoom : public RoomFixture {
  protected:
    rooms::Client* HostWithPeer(const std::string& password, int peerPing,
                                const std::string& peerRating = "1500") {
        GameManager::friendMatch = FriendMatchPhase::CREATE_ROOM;
        GameManager::friendMatchRoomName = password;
        network->connect();
        EXPECT_TRUE(RunUntil([&] { return client().InRoom() && OwnTank() != nullptr; }));
        rooms::Client* peer = Peer("player-b");
        peer->SetLocalPlayerProperties({{"pn", rooms::Value(peerPing)},
                                        {"r", rooms::Value(peerRating)},
                                        {"rn", rooms::Value("420")},
                                        {"lv", rooms::Value("9")},
                                        {NetworkManager::kNickNameKey, rooms::Value("Tora")}});
        EXPECT_TRUE(peer->JoinRoom("FRIEND" + password));
        EXPECT_TRUE(RunUntil([&] { return client().Room().players.size() == 2; }, Others()));
        return peer;
    }

    // The peer's own tank, as its game would create it.
    Tank* PeerTank(rooms::Client& peer, int weapon = 0, int cat = 1, int deco = 0,
                   const std::string& perks = "") {
        const int id = static_cast<int>(peer.LocalActor());
        EXPECT_TRUE(peer.Instantiate(
            "Tank", {}, {}, 0, TankData(id, "Tora", false, 2, 1, weapon, cat, deco, perks), false));
        EXPECT_TRUE(RunUntil([&] { return Tank::FindById(id) != nullptr; }, Others()));
        return Tank::FindById(id);
    }
};

TEST_F(HostedRoom, AStartWithTwoOfSixWaitsForBothTanksThenSeatsTwoHumansAndFourBots) {
    DataManager::glickoPlayer.Rating = 1501.0;
    rooms::Client* peer = HostWithPeer("two", 600, "1502");
    // The master writes the mean rating of the room's players: 1501.5 goes to 1502.
    EXPECT_EQ(RoomInt("C2"), 1502);
    // Two members, the other's ping above the cap: 500 + the own 80.
    EXPECT_FLOAT_EQ(GameManager::waitSec, 0.58f);
    EXPECT_EQ(GameManager::waitFrame, 19);
    EXPECT_EQ(game->memberStr, ": P=80 ID1\nTora: P=600 ID2\n");

    game->OnClickStart();
    Step(10);
    EXPECT_EQ(GameManager::currenGameState(), GameState::WAIT);
    PeerTank(*peer);
    ASSERT_TRUE(
        RunUntil([] { return GameManager::currenGameState() == GameState::COUNTDOWN; }, Others()));
    ASSERT_TRUE(RunUntil(
        [&] {
            const auto it = peer->Room().properties.find("C1");
            return it != peer->Room().properties.end() && it->second == rooms::Value(2);
        },
        Others()));
    EXPECT_EQ(peer->Room().properties.at("li"),
              rooms::Value(rooms::ValueArray{rooms::Value(1), rooms::Value(2)}));
    // A friend room leaves the lobby when its seats close.
    EXPECT_FALSE(client().Room().visible);

    struct Seat {
        int id;
        int team;
        int index;
        bool isAI;
    };
    const std::vector<Seat> seats = {{1, 0, 0, false},   {2, 1, 0, false},   {-998, 0, 1, true},
                                     {-997, 1, 1, true}, {-996, 0, 2, true}, {-995, 1, 2, true}};
    const auto& roster = MatchPlayerData::matchPlayersList;
    ASSERT_EQ(roster.size(), seats.size());
    AI::ShuffleName("FRIENDtwo");
    for (std::size_t i = 0; i < seats.size(); ++i) {
        EXPECT_EQ(roster[i]->playerID, seats[i].id) << i;
        EXPECT_EQ(roster[i]->teamID, seats[i].team) << i;
        EXPECT_EQ(roster[i]->IndexInTeam, seats[i].index) << i;
        EXPECT_EQ(roster[i]->isAI, seats[i].isAI) << i;
        if (seats[i].isAI) {
            EXPECT_EQ(roster[i]->nickName, AI::GetRandomName(static_cast<int>(i)));
            // Bots carry the local player's rank and level.
            EXPECT_EQ(roster[i]->rank, roster[0]->rank);
        }
    }
    EXPECT_EQ(roster[1]->rank, 420u);
    EXPECT_EQ(roster[1]->lv, 9u);
    EXPECT_DOUBLE_EQ(roster[1]->rating, 1502.0);
    EXPECT_DOUBLE_EQ(roster[1]->ratingDeviation, 350.0);
    EXPECT_EQ(GameManager::playerTeamID, 0);
    EXPECT_EQ(Tank::FindById(2)->teamID, 1);
    ASSERT_TRUE(RunUntil([] { return Tank::tankList.size() == 6; }, Others()));
}

TEST_F(HostedRoom, AtTheStartTheMasterHandsItsRoleToALowerPingAndDoesNotCountDown) {
    rooms::Client* peer = HostWithPeer("fast", 30);
    PeerTank(*peer);
    game->OnClickStart();
    ASSERT_TRUE(RunUntil([&] { return client().MasterClient() == peer->LocalActor(); }, Others()));
    EXPECT_EQ(GameManager::currenGameState(), GameState::WAIT_END);
    Step(10);
    EXPECT_EQ(GameManager::currenGameState(), GameState::WAIT_END);
    EXPECT_EQ(RoomInt("C1"), 1);
}

TEST_F(MatchRoom, ANewMasterAtTheStartCountsDownAndSeatsByListPosition) {
    rooms::Client* host = Peer("player-b");
    Host(*host, "FRIENDpass", GameMode::TEAM_MATCH);
    host->SetLocalPlayerProperties({{"pn", rooms::Value(600)}});
    EnterFriendRoom("pass");
    ASSERT_TRUE(RunUntil([&] { return OwnTank() != nullptr; }, Others()));
    EXPECT_FLOAT_EQ(GameManager::waitSec, 0.58f);
    EXPECT_EQ(GameManager::waitFrame, 19);

    // The host closes the seats; its own tank is missing, so ours keeps the second seat's side.
    const std::int64_t me = client().LocalActor();
    host->SetRoomProperties({{"C1", rooms::Value(1)},
                             {"li", rooms::Value(rooms::ValueArray{rooms::Value(host->LocalActor()),
                                                                   rooms::Value(me)})}});
    ASSERT_TRUE(
        RunUntil([] { return GameManager::currenGameState() == GameState::WAIT_END; }, Others()));
    EXPECT_EQ(ViewManager::currentView, VIEW::GameView);
    EXPECT_EQ(GameManager::playerTeamID, 1);
    EXPECT_EQ(OwnTank()->teamID, 1);
    ASSERT_EQ(MatchPlayerData::matchPlayersList.size(), 5u);
    EXPECT_EQ(MatchPlayerData::FindById(-998)->teamID, 0);
    EXPECT_EQ(MatchPlayerData::FindById(-998)->IndexInTeam, 0);
    EXPECT_EQ(MatchPlayerData::FindById(-997)->IndexInTeam, 1);
    // Only the master creates bots.
    Step(5);
    EXPECT_EQ(Tank::tankList.size(), 1u);

    // The host hands the role on; the new master does the countdown step.
    ASSERT_TRUE(host->SetMasterClient(me));
    ASSERT_TRUE(
        RunUntil([] { return GameManager::currenGameState() == GameState::COUNTDOWN; }, Others()));
    ASSERT_TRUE(
        RunUntil([&] { return host->Room().properties.at("C1") == rooms::Value(2); }, Others()));
}

TEST_F(HostedRoom, AMasterGoingToTheBackgroundDuringPlayHandsItsRoleOn) {
    rooms::Client* peer = HostWithPeer("away", 120);
    Playing(GameMode::TEAM_MATCH);
    engine.SendApplicationPause(true);
    engine.SendApplicationPause(false);
    ASSERT_TRUE(RunUntil([&] { return client().MasterClient() == peer->LocalActor(); }, Others()));
    EXPECT_FALSE(client().IsMasterClient());
}

TEST_F(HostedRoom, AHumanWhoLeavesDuringTheMatchIsReplacedByABotWithItsLooksAndSeat) {
    rooms::Client* peer = HostWithPeer("leave", 100);
    PeerTank(*peer, 4, 7, 2, "52");
    game->OnClickStart();
    ASSERT_TRUE(
        RunUntil([] { return GameManager::currenGameState() == GameState::COUNTDOWN; }, Others()));
    ASSERT_TRUE(RunUntil([] { return Tank::tankList.size() == 6; }, Others()));

    const int leaver = static_cast<int>(peer->LocalActor());
    ASSERT_TRUE(peer->LeaveRoom());
    ASSERT_TRUE(RunUntil(
        [&] {
            const Tank* bot = Tank::FindById(leaver);
            return bot != nullptr && bot->isAI;
        },
        Others()));
    const Tank* bot = Tank::FindById(leaver);
    EXPECT_EQ(bot->NickName, "Tora Bot");
    EXPECT_EQ(bot->teamID, 1);
    EXPECT_EQ(bot->indexInTeam, 0);
    EXPECT_EQ(bot->weaponID, 4);
    EXPECT_EQ(bot->catID, 7);
    EXPECT_EQ(bot->decoID, 2);
    EXPECT_EQ(bot->perks.Serialize(), "52");
    EXPECT_TRUE(bot->networkView()->isRoomObject());
    // The roster keeps the human's record.
    EXPECT_FALSE(MatchPlayerData::FindById(leaver)->isAI);
    Step(5);
    EXPECT_EQ(Tank::tankList.size(), 6u);
}

TEST_F(MatchRoom, ALateJoinerMissingFromTheSeatingListIsSentHome) {
    rooms::Client* host = Peer("player-b");
    Host(*host, "FRIENDlate", GameMode::TEAM_MATCH,
         {{"C1", rooms::Value(3)},
          {"li", rooms::Value(rooms::ValueArray{rooms::Value(1), rooms::Value(7)})}});
    EnterFriendRoom("late");
    ASSERT_TRUE(RunUntil(
        [&] { return !client().IsConnected() && ViewManager::currentView == VIEW::HomeView; },
        Others()));
    Step(3);
    bool turnedAway = false;
    for (const auto& line : capture.Lines())
        turnedAway |= line.text.rfind("IsGameMember: actor", 0) == 0;
    EXPECT_TRUE(turnedAway);
    // The message was shown and is spent.
    EXPECT_TRUE(NetworkManager::DisconnectMessage.empty());
    EXPECT_TRUE(Tank::tankList.empty());
}

}  // namespace
}  // namespace zephurra::test
