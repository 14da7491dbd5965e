// Networked objects between clients of a real room server: every client runs its own
// NetworkSession in one engine and builds its own copies, as separate game clients would.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "game/network/INetworkInstantiated.h"
#include "game/network/NetworkSession.h"
#include "game/network/NetworkTransform.h"
#include "game/network/NetworkView.h"
#include "rooms/RoomServerProcess.h"
#include "services/rooms/client/Client.h"

namespace zephurra::test {
namespace {

using rooms::Value;
using rooms::ValueArray;
using rooms::test::RoomServerProcess;

// Checks how networked objects are created, called, owned, moved and destroyed when several
// players share a room. The fixture owns the engine, the server and a list of Peers, each a client
// with its session. Requests go out through a session or view, and their results arrive while
// Frame services the clients and steps the engine, so the tests wait with RunUntil before they
// compare. Probe and CrateProbe sit on the copies and record what each one was told. The last test
// does the same in offline mode, with no server and with Service called by hand.
constexpr const char* kVersion = "1.01";

// The root component of the "Probe" template: what its copy saw of its creation, and the
// "Log" calls it received as "sender:value".
class Probe : public engine::Component, public INetworkInstantiated {
  public:
    void Awake() override {
        // The templates add the NetworkView before Probe, so it is there for Awake to find.
        view = GetComponent<NetworkView>();
        view->RegisterRpc(
            "Log",
            [this](const Value& args) {
                // "Log" must carry an integer, since the result of AsInt is dereferenced directly.
                // Value 5 from actor 1 is stored as "1:5".
                calls.push_back(std::to_string(view->rpcSender()) + ":" +
                                std::to_string(*args.AsInt()));
            },
            this);
    }
    void OnNetworkInstantiate(const Value& data, bool isMine) override {
        ++instantiations;
        seenData = data;
        seenMine = isMine;
        // Copied at this moment, so a test can tell an id that was set before the call from one
        // filled in later.
        seenViewID = view->viewID();
        // Entries are {new owner, previous owner}. The ownership given at creation is not
        // recorded, because listening starts only here.
        view->onOwnerChanged.Add([this](std::int64_t owner, std::int64_t previous) {
            ownerChanges.push_back({owner, previous});
        });
    }

    NetworkView* view = nullptr;
    int instantiations = 0;
    Value seenData;
    bool seenMine = false;
    std::int64_t seenViewID = 0;
    std::vector<std::string> calls;
    std::vector<std::pair<std::int64_t, std::int64_t>> ownerChanges;
};

// The root component of the "Crate" template, which carries no NetworkView of its own.
class CrateProbe : public engine::Component, public INetworkInstantiated {
  public:
    void OnNetworkInstantiate(const Value& data, bool isMine) override {
        // Looked up here and not in Awake, because the template builds its object without a view
        // and the session adds one before this call.
        NetworkView* view = GetComponent<NetworkView>();
        viewFilled = view != nullptr && view->viewID() != 0;
        // -1 marks data that is not an integer. SpawnStageBreakables passes the position in its
        // list, so the third crate reads 2.
        index = data.AsInt() != nullptr ? *data.AsInt() : -1;
        seenMine = isMine;
    }
    bool viewFilled = false;
    std::int64_t index = -1;
    bool seenMine = false;
};

// One player's end of the connection. The session is built on a reference to the client, so the
// client must be created first and outlive it.
struct Peer {
    std::unique_ptr<rooms::Client> client;
    std::unique_ptr<NetworkSession> session;  // after the client: goes first

    // Keeps the order of the session's views, which the tests use to pick a crate by its place.
    std::vector<NetworkView*> Copies(const std::string& templateName) const {
        std::vector<NetworkView*> found;
        for (NetworkView* view : session->Views()) {
            if (view->templateName() == templateName)
                found.push_back(view);
        }
        return found;
    }
    // Null for no copy and also for two or more, so a wait on this result times out if a duplicate
    // turns up.
    Probe* OnlyProbe() const {
        auto copies = Copies("Probe");
        return copies.size() == 1 ? copies[0]->GetComponent<Probe>() : nullptr;
    }
};

class NetworkObjectsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server = std::make_unique<RoomServerProcess>(std::vector<std::string>{"--dev-auth"});
        // A fatal failure in SetUp makes googletest skip the test body, so no test goes on without
        // a server. TearDown still runs, with an empty list of peers.
        ASSERT_TRUE(server->Started());
        engine::Resources::RegisterTemplate("Probe", [] {
            engine::GameObject* root = engine::GameObject::Create("Probe");
            root->AddComponent<NetworkView>();
            root->AddComponent<NetworkTransform>();
            root->AddComponent<Probe>();
            return root;
        });
        engine::Resources::RegisterTemplate("Crate", [] {
            engine::GameObject* root = engine::GameObject::Create("Crate");
            root->AddComponent<CrateProbe>();
            return root;
        });
    }

    void TearDown() override {
        // A player still connected makes the server's shutdown wait for it.
        for (auto& peer : peers)
            peer->client->Disconnect();
    }

    // Connects a new player and waits for OnMaster, the state from which Enter creates or joins a
    // room. The peer goes into the list before the wait, because Frame services only listed peers
    // and the state would otherwise never advance. The returned reference survives later arrivals:
    // the vector may move its pointers, but the Peer itself stays where it is on the heap.
    Peer& Arrive(const std::string& id) {
        auto peer = std::make_unique<Peer>();
        peer->client = std::make_unique<rooms::Client>();
        peer->session = std::make_unique<NetworkSession>(*peer->client);
        EXPECT_TRUE(peer->client->Connect("127.0.0.1", server->Port(), kVersion, id, ""));
        peers.push_back(std::move(peer));
        Peer& p = *peers.back();
        EXPECT_TRUE(RunUntil([&] {
            return p.client->GetState() == rooms::Client::State::OnMaster;
        })) << id;
        return p;
    }

    // The room name is fixed, so one peer must create the room before another joins it. A failed
    // assertion leaves only this helper, and the calling test continues.
    void Enter(Peer& peer, bool create) {
        rooms::RoomOptions options;
        options.maxPlayers = 6;
        ASSERT_TRUE(create ? peer.client->CreateRoom("arena", options, false)
                           : peer.client->JoinRoom("arena"));
        ASSERT_TRUE(RunUntil([&] { return peer.client->InRoom(); }));
    }

    // Services every client and steps the engine until done() holds; false on time-out.
    bool RunUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // The condition is tested before the first frame and ahead of the deadline, so one that
        // already holds costs no frame and passes even with a time-out of 0.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            Frame();
            // Gives the server real time to answer. Each pass steps 1/30 s of engine time but
            // sleeps only about 1 ms, so engine time runs well ahead of the clock: 30 passes are a
            // full engine second.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Clients are serviced before the step, so what a message changed is already in place when the
    // components update in the same frame.
    void Frame() {
        for (auto& peer : peers)
            peer->client->Service();
        engine.Step(1.0f / 30.0f);
    }

    // Two players in one room, a the master.
    std::pair<Peer*, Peer*> Pair() {
        Peer& a = Arrive("a");
        Enter(a, true);
        Peer& b = Arrive("b");
        Enter(b, false);
        // Enter waited only for b's own view of the room. This waits until a has heard of b too,
        // so that neither side acts on a room of one.
        EXPECT_TRUE(RunUntil([&] { return a.client->Room().players.size() == 2; }));
        return {&a, &b};
    }

    // Members are destroyed from the bottom up: the peers first, then the server, and the engine
    // last, so it still exists while the sessions go.
    engine::Engine engine;
    std::unique_ptr<RoomServerProcess> server;
    std::vector<std::unique_ptr<Peer>> peers;
};

TEST_F(NetworkObjectsTest, PlayerObjectAppearsOnEveryClientAndIsMineOnlyOnItsCreator) {
    auto [a, b] = Pair();
    // An array of mixed types, compared whole below, shows that number, string and bool all arrive
    // unchanged on both sides.
    const Value data(ValueArray{Value(7), Value("Mike"), Value(false)});
    ASSERT_TRUE(
        a->session->Instantiate("Probe", {1, 0, 2}, engine::Quaternion::Euler(0, 90, 0), data));
    ASSERT_TRUE(RunUntil([&] { return a->OnlyProbe() && b->OnlyProbe(); }));

    const std::int64_t actorA = a->client->LocalActor();
    for (Peer* peer : {a, b}) {
        Probe* probe = peer->OnlyProbe();
        NetworkView* view = probe->view;
        const bool creator = peer == a;
        EXPECT_EQ(probe->instantiations, 1);
        EXPECT_EQ(probe->seenData, data);
        EXPECT_EQ(probe->seenMine, creator);
        EXPECT_EQ(probe->seenViewID, view->viewID());  // filled before the call
        EXPECT_EQ(view->isMine(), creator);
        EXPECT_EQ(view->ownerActorNr(), actorA);
        EXPECT_EQ(view->creatorActorNr(), actorA);
        EXPECT_FALSE(view->isRoomObject());
        EXPECT_EQ(view->instantiationData(), data);
        EXPECT_EQ(peer->session->Find(view->viewID()), view);
        EXPECT_NEAR(view->transform()->position().x, 1, 1e-5);
        EXPECT_NEAR(view->transform()->position().z, 2, 1e-5);
        // The angle goes through a quaternion and back, hence a wider tolerance than for the
        // position.
        EXPECT_NEAR(view->transform()->eulerAngles().y, 90, 1e-3);
    }
    EXPECT_EQ(a->OnlyProbe()->view->viewID(), b->OnlyProbe()->view->viewID());
    // Both sessions share one engine, so equal ids alone could mean one shared object. The two
    // copies must be distinct.
    EXPECT_NE(a->OnlyProbe()->gameObject(), b->OnlyProbe()->gameObject());
}

TEST_F(NetworkObjectsTest, RemoteCallsRunInTheServersOrderOnEveryClient) {
    auto [a, b] = Pair();
    ASSERT_TRUE(a->session->Instantiate("Probe", {}, {}));
    ASSERT_TRUE(RunUntil([&] { return a->OnlyProbe() && b->OnlyProbe(); }));
    Probe* pa = a->OnlyProbe();
    Probe* pb = b->OnlyProbe();

    // Both send before either hears anything back: only the server decides the order.
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(pa->view->RPC("Log", Value(i)));
        ASSERT_TRUE(pb->view->RPC("Log", Value(100 + i)));
    }
    ASSERT_TRUE(RunUntil([&] { return pa->calls.size() == 20 && pb->calls.size() == 20; }));
    // How the two senders interleave is up to the server and may differ from run to run, so the
    // test asks only that both lists are the same.
    EXPECT_EQ(pa->calls, pb->calls);

    // Each sender's calls keep its own order, and the sender got its own calls back.
    const std::string tagA = std::to_string(a->client->LocalActor()) + ":";
    const std::string tagB = std::to_string(b->client->LocalActor()) + ":";
    std::vector<std::string> fromA, fromB;
    // rfind with position 0 is a prefix test. The colon in the tag keeps actor 1 from matching
    // "12:5". Whatever is not from a lands in fromB, where the loop below checks its tag.
    for (const std::string& call : pa->calls)
        (call.rfind(tagA, 0) == 0 ? fromA : fromB).push_back(call);
    ASSERT_EQ(fromA.size(), 10u);
    ASSERT_EQ(fromB.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(fromA[i], tagA + std::to_string(i));
        EXPECT_EQ(fromB[i], tagB + std::to_string(100 + i));
    }
}

TEST_F(NetworkObjectsTest, OwnershipMovesOnEveryClientAndTheNewOwnerDestroysEverywhere) {
    auto [a, b] = Pair();
    ASSERT_TRUE(a->session->Instantiate("Probe", {}, {}));
    ASSERT_TRUE(RunUntil([&] { return a->OnlyProbe() && b->OnlyProbe(); }));
    Probe* pa = a->OnlyProbe();
    Probe* pb = b->OnlyProbe();
    const std::int64_t actorA = a->client->LocalActor();
    const std::int64_t actorB = b->client->LocalActor();

    // Only the owner may destroy: the server refuses b, and the object stays.
    EXPECT_TRUE(b->session->Destroy(pb->view));
    ASSERT_TRUE(pa->view->TransferOwnership(actorB));
    ASSERT_TRUE(RunUntil(
        [&] { return pa->view->ownerActorNr() == actorB && pb->view->ownerActorNr() == actorB; }));
    EXPECT_FALSE(pa->view->isMine());
    EXPECT_TRUE(pb->view->isMine());
    // Comparing the whole list also fails if a change is reported twice on either client.
    const std::vector<std::pair<std::int64_t, std::int64_t>> change{{actorB, actorA}};
    EXPECT_EQ(pa->ownerChanges, change);
    EXPECT_EQ(pb->ownerChanges, change);
    ASSERT_EQ(a->Copies("Probe").size(), 1u);

    // A Ref turns false once its object is destroyed, while pa and pb would be left dangling. The
    // id is copied for the same reason, to be looked up after the views are gone.
    engine::Ref<engine::GameObject> copyA = pa->gameObject();
    engine::Ref<engine::GameObject> copyB = pb->gameObject();
    const std::int64_t id = pb->view->viewID();
    ASSERT_TRUE(b->session->Destroy(pb->view));
    ASSERT_TRUE(RunUntil([&] { return !copyA && !copyB; }));
    EXPECT_EQ(a->session->Find(id), nullptr);
    EXPECT_EQ(b->session->Find(id), nullptr);
}

TEST_F(NetworkObjectsTest, AnOwnerWhoLeavesTakesItsObjectsAndLeavingClearsTheLeaver) {
    auto [a, b] = Pair();
    ASSERT_TRUE(a->session->Instantiate("Probe", {}, {}, Value(1)));
    ASSERT_TRUE(b->session->Instantiate("Probe", {}, {}, Value(2)));
    ASSERT_TRUE(a->session->InstantiateRoomObject("Crate", {}, {}, Value(3)));
    ASSERT_TRUE(RunUntil(
        [&] { return a->session->Views().size() == 3 && b->session->Views().size() == 3; }));
    // References taken before b leaves, so the objects can be tested after their views have
    // dropped out of the session.
    std::vector<engine::Ref<engine::GameObject>> onA;
    for (NetworkView* view : a->session->Views())
        onA.push_back(view->gameObject());

    const std::int64_t actorB = b->client->LocalActor();
    ASSERT_TRUE(b->client->LeaveRoom());
    ASSERT_TRUE(RunUntil([&] {
        return a->session->Views().size() == 2 && b->session->Views().empty() &&
               b->client->GetState() == rooms::Client::State::OnMaster;
    }));
    // a keeps its own object and the room's; the leaver's went with it.
    for (NetworkView* view : a->session->Views())
        EXPECT_NE(view->creatorActorNr(), actorB);
    EXPECT_EQ(a->Copies("Crate").size(), 1u);
    Frame();
    // Three references were taken; a's own probe and the crate must still resolve, and b's probe
    // must not.
    EXPECT_EQ(std::count_if(onA.begin(), onA.end(), [](const auto& ref) { return bool(ref); }), 2);

    // Leaving destroys every networked copy on the leaver; a disconnect does the same.
    std::vector<engine::Ref<engine::GameObject>> leftOnA;
    for (NetworkView* view : a->session->Views())
        leftOnA.push_back(view->gameObject());
    a->client->Disconnect();
    ASSERT_TRUE(RunUntil([&] {
        return std::none_of(leftOnA.begin(), leftOnA.end(),
                            [](const auto& ref) { return bool(ref); });
    }));
    EXPECT_TRUE(a->session->Views().empty());
}

TEST_F(NetworkObjectsTest, LateJoinerGetsTheSurvivorsAndANewMasterDrivesTheRoomObjects) {
    Peer& a = Arrive("a");
    Enter(a, true);
    const std::vector<StageBreakable> crates{
        {"Crate", {-2, 0, 0}, {}}, {"Crate", {0, 0, 0}, {}}, {"Crate", {2, 0, 0}, {}}};
    ASSERT_TRUE(a.session->SpawnStageBreakables(crates));
    // No frame has run since the first call, so the refusal cannot depend on the crates having
    // appeared.
    EXPECT_FALSE(a.session->SpawnStageBreakables(crates));  // once per room
    ASSERT_TRUE(a.session->Instantiate("Probe", {}, {}, Value("a's")));
    // Three crates and a's probe.
    ASSERT_TRUE(RunUntil([&] { return a.session->Views().size() == 4; }));
    for (NetworkView* view : a.Copies("Crate")) {
        EXPECT_TRUE(view->isRoomObject());
        EXPECT_TRUE(view->isMine());
        EXPECT_TRUE(view->GetComponent<CrateProbe>()->viewFilled);
    }
    // The middle crate breaks; a's own object moves before anyone else is there.
    NetworkView* middle = a.Copies("Crate")[1];
    // The data is the crate's place in the list, so the middle of three holds 1.
    ASSERT_EQ(middle->instantiationData(), Value(1));
    ASSERT_TRUE(a.session->Destroy(middle));
    // Moved after creation at the origin, so that a late joiner given only the creation pose would
    // fail the position checks below.
    a.OnlyProbe()->transform()->SetPosition({4, 0, -3});
    ASSERT_TRUE(RunUntil([&] { return a.session->Views().size() == 3; }));
    for (int i = 0; i < 5; ++i)
        Frame();  // the pose reaches the server's cache

    Peer& b = Arrive("b");
    Enter(b, false);
    // Two remaining crates and the probe; the broken crate must not come back for b.
    ASSERT_TRUE(RunUntil([&] { return b.session->Views().size() == 3; }));
    std::vector<std::int64_t> indices;
    for (NetworkView* view : b.Copies("Crate")) {
        indices.push_back(view->GetComponent<CrateProbe>()->index);
        EXPECT_FALSE(view->GetComponent<CrateProbe>()->seenMine);
        EXPECT_FALSE(view->isMine());
        EXPECT_EQ(view->ownerActorNr(), a.client->LocalActor());
    }
    // The gap at 1 shows that the survivors keep their first indices and are not numbered anew for
    // a late joiner.
    EXPECT_EQ(indices, (std::vector<std::int64_t>{0, 2}));
    Probe* late = b.OnlyProbe();
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->seenData, Value("a's"));
    EXPECT_FALSE(late->seenMine);
    EXPECT_NEAR(late->transform()->position().x, 4, 1e-5);
    EXPECT_NEAR(late->transform()->position().z, -3, 1e-5);
    EXPECT_FALSE(b.session->SpawnStageBreakables(crates));  // not the master

    // The master leaves: its own object goes, the room's crates become b's.
    ASSERT_TRUE(a.client->LeaveRoom());
    // Both conditions are awaited together, because the change of master and the removal of a's
    // object need not show in the same frame.
    ASSERT_TRUE(RunUntil([&] { return b.client->IsMasterClient() && b.Copies("Probe").empty(); }));
    ASSERT_EQ(b.Copies("Crate").size(), 2u);
    for (NetworkView* view : b.Copies("Crate")) {
        EXPECT_TRUE(view->isMine());
        EXPECT_EQ(view->ownerActorNr(), b.client->LocalActor());
    }
    // The new master finds the crates made already.
    EXPECT_FALSE(b.session->SpawnStageBreakables(crates));
}

TEST_F(NetworkObjectsTest, MasterHandOverMovesTheRoomObjectsToTheNewMaster) {
    auto [a, b] = Pair();
    ASSERT_TRUE(a->session->InstantiateRoomObject("Probe", {}, {}));
    ASSERT_TRUE(RunUntil([&] { return a->OnlyProbe() && b->OnlyProbe(); }));
    Probe* pa = a->OnlyProbe();
    Probe* pb = b->OnlyProbe();
    EXPECT_TRUE(pa->seenMine);
    EXPECT_FALSE(pb->seenMine);
    // Refused by the return value itself, unlike a Destroy by a non-owner, which reports true and
    // is turned down by the server.
    EXPECT_FALSE(b->session->InstantiateRoomObject("Probe", {}, {}));  // master only

    const std::int64_t actorA = a->client->LocalActor();
    const std::int64_t actorB = b->client->LocalActor();
    ASSERT_TRUE(a->client->SetMasterClient(actorB));
    EXPECT_FALSE(pa->view->isMine());  // let go at once, before the switch is reported
    // Waits for the owner change on both copies as well, since b can already be master while a
    // copy has yet to report its new owner.
    ASSERT_TRUE(RunUntil([&] {
        return b->client->IsMasterClient() && !pa->ownerChanges.empty() &&
               !pb->ownerChanges.empty();
    }));
    EXPECT_TRUE(pb->view->isMine());
    EXPECT_FALSE(pa->view->isMine());
    EXPECT_EQ(pa->view->ownerActorNr(), actorB);
    const std::vector<std::pair<std::int64_t, std::int64_t>> change{{actorB, actorA}};
    EXPECT_EQ(pa->ownerChanges, change);
    EXPECT_EQ(pb->ownerChanges, change);
    // The new master may destroy it.
    ASSERT_TRUE(b->session->Destroy(pb->view));
    ASSERT_TRUE(
        RunUntil([&] { return a->session->Views().empty() && b->session->Views().empty(); }));
}

TEST_F(NetworkObjectsTest, RemoteCopyGlidesTowardTheOwnersPoseAndJumpsAfterATeleport) {
    auto [a, b] = Pair();
    ASSERT_TRUE(a->session->Instantiate("Probe", {}, {}));
    ASSERT_TRUE(RunUntil([&] { return a->OnlyProbe() && b->OnlyProbe(); }));
    engine::Transform* owner = a->OnlyProbe()->transform();
    engine::Transform* copy = b->OnlyProbe()->transform();
    auto* sync = copy->gameObject()->GetComponent<NetworkTransform>();
    // Slow enough to observe: at 1.5 units/s a 1/30 s frame covers 0.05 units, so the 1 unit below
    // takes about 20 frames.
    sync->SetFixedInterpolationSpeed(1.5f);
    const engine::Quaternion turned = engine::Quaternion::Euler(0, 90, 0);

    owner->SetPositionAndRotation({1, 0, 0}, turned);
    // The received pose is the target of the glide and holds the exact value as soon as it
    // arrives, while the transform is still on its way.
    ASSERT_TRUE(RunUntil([&] { return sync->receivedPosition().x == 1; }));
    // One frame of gliding at most: 1.5 units/s and 720 degrees/s over 1/30 s.
    EXPECT_LE(copy->position().x, 1.5f / 30 + 1e-4f);
    // 720 / 30 is 24 degrees for one frame, plus a small margin. A copy that snapped would already
    // be at 90.
    EXPECT_LE(engine::Quaternion::Angle(copy->rotation(), engine::Quaternion::identity), 24.01f);
    // Exact equality requires the glide to land on the target and not just approach it. The 90
    // degree turn needs only about 4 frames, so it is over by then.
    ASSERT_TRUE(RunUntil([&] { return copy->position().x == 1; }));
    EXPECT_LT(engine::Quaternion::Angle(copy->rotation(), turned), 0.1f);
    EXPECT_EQ(owner->position().x, 1);  // the owner never follows its own echo

    // A respawn far away does not glide across the field.
    owner->SetPosition({1, 0, 10});
    // Gliding 10 units at 0.05 a frame would take 200 frames, so standing at 10 after one more
    // frame can only be a jump.
    ASSERT_TRUE(RunUntil([&] { return sync->receivedPosition().z == 10; }));
    Frame();
    EXPECT_EQ(copy->position().z, 10);
}

TEST(NetworkObjectsOffline, TheLocalRoomAnswersCreationCallsAndDestruction) {
    engine::Engine engine;
    engine::Resources::RegisterTemplate("Probe", [] {
        engine::GameObject* root = engine::GameObject::Create("Probe");
        root->AddComponent<NetworkView>();
        root->AddComponent<Probe>();
        return root;
    });
    rooms::Client client;
    // Built before the client connects and declared after it, so it is destroyed first.
    NetworkSession session(client);
    // Set before Connect, which can then succeed with an empty host and port 0.
    client.SetOfflineMode(true);
    ASSERT_TRUE(client.Connect("", 0, kVersion, "tutorial", ""));
    // Offline answers are delivered by Service, so each request below is followed by one call
    // before its result is read.
    client.Service();
    ASSERT_TRUE(client.CreateRoom("", {}, false));
    client.Service();
    ASSERT_TRUE(session.IsMasterClient());

    ASSERT_TRUE(session.Instantiate("Probe", {}, {}, Value(1)));
    ASSERT_TRUE(session.InstantiateRoomObject("Probe", {}, {}, Value(2)));
    client.Service();
    ASSERT_EQ(session.Views().size(), 2u);
    for (NetworkView* view : session.Views()) {
        EXPECT_TRUE(view->isMine());
        EXPECT_TRUE(view->GetComponent<Probe>()->seenMine);
        // The calls run in the Service after the loop. Each view sends its own data, so that a
        // call delivered to the wrong copy would show.
        ASSERT_TRUE(view->RPC("Log", view->instantiationData()));
    }
    client.Service();
    // Both objects come from one template and use the same call name, yet each logged a single
    // entry: sender 1 with its own value.
    EXPECT_EQ(session.Views()[0]->GetComponent<Probe>()->calls, std::vector<std::string>{"1:1"});
    EXPECT_EQ(session.Views()[1]->GetComponent<Probe>()->calls, std::vector<std::string>{"1:2"});

    ASSERT_TRUE(session.Destroy(session.Views()[0]));
    client.Service();
    // The engine is not stepped here, so the test counts the session's views and makes no claim
    // about the game objects.
    EXPECT_EQ(session.Views().size(), 1u);
    ASSERT_TRUE(client.LeaveRoom());
    client.Service();
    EXPECT_TRUE(session.Views().empty());
}

}  // namespace
}  // namespace zephurra::test
