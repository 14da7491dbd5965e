// rooms::Signal and SignalScope: several listeners of one report, changed while it runs.
#include "services/rooms/client/Signal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rooms::test {
namespace {

// The first run logs "first 1", drops the second handler before its turn and adds a late one that
// has to wait. The second run logs "first 2" and "late 2" just once, because the late handler
// added during that run waits in its turn.
TEST(RoomsSignal, HandlersRunInOrderAndMayChangeTheListWhileItRuns) {
    Signal<int> signal;
    std::vector<std::string> log;
    SignalHandlerId second = 0;
    signal.Add([&](int v) {
        log.push_back("first " + std::to_string(v));
        // Captured by reference, since the id is assigned only after this handler has been added.
        signal.Remove(second);  // not called again, even now
        signal.Add([&](int w) { log.push_back("late " + std::to_string(w)); });  // next run
    });
    second = signal.Add([&](int v) { log.push_back("second " + std::to_string(v)); });
    const SignalHandlerId third =
        signal.Add([&](int v) { log.push_back("third " + std::to_string(v)); });
    signal(1);
    EXPECT_TRUE(signal.Remove(third));
    EXPECT_FALSE(signal.Remove(third));
    signal(2);
    EXPECT_EQ(log, (std::vector<std::string>{"first 1", "third 1", "first 2", "late 2"}));
}

// Each signal is raised once inside the block and once after it. `mine` stops at 2, one from each
// signal, while the handler added directly to `a` counts both of its calls.
TEST(RoomsSignal, AScopeRemovesOnlyItsOwnHandlers) {
    Signal<> a;
    Signal<const std::string&> b;
    int others = 0;
    int mine = 0;
    a.Add([&] { ++others; });
    {
        SignalScope scope;
        scope.Add(a, [&] { ++mine; });
        scope.Add(b, [&](const std::string&) { ++mine; });
        a();
        b("x");
    }
    a();
    b("y");
    EXPECT_EQ(mine, 2);
    EXPECT_EQ(others, 2);
    EXPECT_EQ(a.HandlerCount(), 1u);
    EXPECT_FALSE(b.HasHandlers());
}

}  // namespace
}  // namespace rooms::test
