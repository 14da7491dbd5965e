// rooms::Client's send rate: requests wait for their send turn and leave together; transforms
// keep their own rate.
#include <gtest/gtest.h>

#include "ClientHarness.h"

namespace rooms::test {
namespace {

using RoomClientSendRate = ClientOnServer;

// The client reads time from `now`, so turns come only when the test moves it. Rate 10 puts the
// first turn at 1000000 and the next at 1000100; the two steps of 50 stop once between them and
// once exactly on the second.
TEST_F(RoomClientSendRate, RequestsWaitForTheNextTurnAndLeaveTogetherInOrder) {
    auto a = Arrive("a");
    auto b = Arrive("b");
    Meet({a.get(), b.get()}, "rate");
    std::int64_t viewId = 0;
    // 0 means that b has not yet heard of the object; the frames below run until a real id
    // replaces it.
    b->onInstantiate.Add([&](const msg::ObjectCreated& o) { viewId = o.viewId; });
    ASSERT_TRUE(a->Instantiate("Tank", {}, Quat{0, 0, 0, 1}, 0, Value(), false));
    ASSERT_TRUE(Frames({a.get(), b.get()}, [&] { return viewId != 0; }));
    std::vector<std::string> calls;
    int transforms = 0;
    int propertyReports = 0;
    b->onRemoteCall.Add([&](const msg::RemoteCallEvent& e) { calls.push_back(e.method); });
    b->onTransform.Add([&](const msg::TransformEvent&) { ++transforms; });
    b->onRoomPropertiesChanged.Add([&](const ValueMap&) { ++propertyReports; });

    std::int64_t now = 1000000;
    a->clock = [&now] { return now; };
    a->SetSendRate(10);  // a turn every 100 ms
    // This request takes the turn at 1000000. Waiting for its arrival makes sure the turn is used
    // up, so that whatever follows has to wait.
    ASSERT_TRUE(a->RemoteCall(viewId, "first", Value()));
    ASSERT_TRUE(Frames({a.get(), b.get()}, [&] { return calls.size() == 1; }));

    now += 50;
    ASSERT_TRUE(a->RemoteCall(viewId, "second", Value()));
    ASSERT_TRUE(a->SetRoomProperties({{"s0", Value(1)}}));
    EXPECT_EQ(a->Room().properties.at("s0"), Value(1));  // the writer's copy at once
    ASSERT_TRUE(a->RemoteCall(viewId, "third", Value()));
    ASSERT_TRUE(a->SendTransform(viewId, Vec3{1, 0, 0}, Quat{0, 0, 0, 1}));
    // Until the turn only the transform leaves.
    ASSERT_TRUE(Frames({a.get(), b.get()}, [&] { return transforms == 1; }));
    // More frames with the clock held at 1000050 give a request that left too early time to reach
    // b, so the unchanged counts mean something.
    FramesFor({a.get(), b.get()}, 200);
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    EXPECT_EQ(propertyReports, 0);

    // 1000100 is a full 100 ms after the first turn, so both calls and the property change leave
    // now, in the order they were asked for.
    now += 50;
    ASSERT_TRUE(Frames({a.get(), b.get()}, [&] { return calls.size() == 3; }));
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(propertyReports, 1);
    EXPECT_EQ(b->Room().properties.at("s0"), Value(1));

    // Back to 0: what is asked goes at once, with the clock standing still.
    a->SetSendRate(0);
    // The clock still shows the turn just used, so at rate 10 this call would be held back.
    ASSERT_TRUE(a->RemoteCall(viewId, "fourth", Value()));
    ASSERT_TRUE(Frames({a.get(), b.get()}, [&] { return calls.size() == 4; }));
}

// At rate 1 the next turn is due at 1001000, which the clock never reaches, so only pausing can
// release the second call.
TEST_F(RoomClientSendRate, WhatWaitsLeavesBeforeTheAppIsPaused) {
    auto a = Arrive("a");
    auto b = Arrive("b");
    Meet({a.get(), b.get()}, "pause");
    std::vector<std::string> calls;
    b->onRemoteCall.Add([&](const msg::RemoteCallEvent& e) { calls.push_back(e.method); });
    std::int64_t now = 1000000;
    a->clock = [&now] { return now; };
    a->SetSendRate(1);
    ASSERT_TRUE(a->RemoteCall(0, "turn", Value()));
    // Without this the first turn would still be open, and the next call could leave on it instead
    // of having to wait.
    a->Service();  // the first turn
    ASSERT_TRUE(a->RemoteCall(0, "beforePause", Value()));
    a->SetPaused(true);
    // Only b runs here. As a gets no more frames, its waiting call must already have left inside
    // SetPaused.
    ASSERT_TRUE(Frames({b.get()}, [&] { return calls.size() == 2; }));
    EXPECT_EQ(calls, (std::vector<std::string>{"turn", "beforePause"}));
    a->SetPaused(false);
}

}  // namespace
}  // namespace rooms::test
