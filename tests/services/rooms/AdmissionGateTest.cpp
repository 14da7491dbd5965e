// The admission rule on its own: a window's mean lag against the limit, with hysteresis.
#include <gtest/gtest.h>

#include "services/rooms/server/AdmissionGate.h"

namespace rooms::test {
namespace {

TEST(RoomsAdmissionGate, FullAtTheLimitAndAdmittingAgainUnderHalfOfIt) {
    AdmissionGate gate(2.0);
    const auto window = [&](std::initializer_list<std::int64_t> waitsUs) {
        for (const auto us : waitsUs) {
            gate.Sample(us);
        }
        gate.EndWindow();
        return gate.Full();
    };
    EXPECT_FALSE(window({100, 300, 1500}));
    // One slow datagram among quick ones is not a late turn; a mean at the limit is.
    EXPECT_FALSE(window({100, 100, 100, 5000}));
    EXPECT_TRUE(window({1900, 2100}));
    EXPECT_DOUBLE_EQ(gate.LastMeanMs(), 2.0);
    // Under the limit but not under half of it: still full.
    EXPECT_TRUE(window({1200, 1400}));
    EXPECT_FALSE(window({900, 900}));
    // A window that read nothing had nothing waiting.
    EXPECT_TRUE(window({4000}));
    EXPECT_FALSE(window({}));
    EXPECT_DOUBLE_EQ(gate.LastMeanMs(), 0.0);
}

TEST(RoomsAdmissionGate, ALimitOfZeroAlwaysAdmits) {
    AdmissionGate gate(0);
    gate.Sample(1000000);
    gate.EndWindow();
    EXPECT_FALSE(gate.Full());
    EXPECT_DOUBLE_EQ(gate.LastMeanMs(), 1000.0);
}

}  // namespace
}  // namespace rooms::test
