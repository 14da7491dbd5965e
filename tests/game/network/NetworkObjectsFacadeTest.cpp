// NetworkObjects reaches the session of the game's NetworkManager, or one bound to the engine.
#include "game/network/NetworkObjects.h"

#include <gtest/gtest.h>

#include "NetworkFixture.h"
#include "engine/core/Resources.h"
#include "game/network/NetworkView.h"

namespace zephurra::test {
namespace {

// Runs the static NetworkObjects calls against an offline room and checks that they reach the
// session of the fixture's network manager, then that a session given to Use replaces it until
// Use(nullptr). The constructor registers the template before the test connects, so the creation
// calls can build it by name. Created and destroyed objects show up in the views after RunUntil
// has pumped some frames.
class NetworkObjectsFacade : public NetworkFixture {
  protected:
    NetworkObjectsFacade() {
        // No NetworkView in the template: the session adds one.
        engine::Resources::RegisterTemplate("Marker",
                                            [] { return engine::GameObject::Create("Marker"); });
    }
};

TEST_F(NetworkObjectsFacade, StaticsActOnTheManagersSessionUnlessAnotherIsBound) {
    EXPECT_FALSE(NetworkObjects::IsConnected());
    EXPECT_FALSE(NetworkObjects::Instantiate("Marker", {}, {}));  // not in a room
    network->client().SetOfflineMode(true);
    network->connect();
    ASSERT_TRUE(RunUntil([&] { return InRoom(); }, {}, 1000));
    EXPECT_EQ(NetworkObjects::Session(), &network->session());
    EXPECT_TRUE(NetworkObjects::IsConnected());
    EXPECT_TRUE(NetworkObjects::InRoom());
    EXPECT_TRUE(NetworkObjects::IsMasterClient());
    EXPECT_EQ(NetworkObjects::LocalActor(), 1);

    ASSERT_TRUE(NetworkObjects::Instantiate("Marker", {1, 2, 3}, {}, rooms::Value(5)));
    // Two stage objects and the marker above make the three views awaited next.
    ASSERT_TRUE(NetworkObjects::SpawnStageBreakables({{"Marker", {}, {}}, {"Marker", {}, {}}}));
    ASSERT_TRUE(RunUntil([&] { return network->session().Views().size() == 3; }, {}, 1000));
    EXPECT_EQ(network->client().Room().properties.at(NetworkSession::kBreakablesKey),
              rooms::Value(true));
    NetworkView* marker = NetworkObjects::Find(network->session().Views()[0]->viewID());
    ASSERT_NE(marker, nullptr);
    // Exactly one view: the session filled the gap in the template and did not add a second.
    EXPECT_EQ(marker->gameObject()->GetComponents<NetworkView>().size(), 1u);
    EXPECT_TRUE(marker->isMine());
    EXPECT_FALSE(marker->isRoomObject());
    EXPECT_EQ(marker->instantiationData(), rooms::Value(5));
    EXPECT_TRUE(network->session().Views()[1]->isRoomObject());

    // A session bound to the engine takes over the statics.
    rooms::Client other;
    {
        NetworkSession bound(other);
        NetworkObjects::Use(&bound);
        EXPECT_EQ(NetworkObjects::Session(), &bound);
        // The client under the bound session never connected, so false here shows that the call no
        // longer goes to the manager's session.
        EXPECT_FALSE(NetworkObjects::IsConnected());
        EXPECT_EQ(NetworkObjects::Find(marker->viewID()), nullptr);
        // Unbound before the scope ends, because the statics hold a pointer to a local session.
        NetworkObjects::Use(nullptr);
    }
    EXPECT_EQ(NetworkObjects::Session(), &network->session());
    ASSERT_TRUE(NetworkObjects::Destroy(marker));
    ASSERT_TRUE(RunUntil([&] { return network->session().Views().size() == 2; }, {}, 1000));
}

}  // namespace
}  // namespace zephurra::test
