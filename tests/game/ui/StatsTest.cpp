// The traffic overlay's counts, lines and visibility.
#include <gtest/gtest.h>

#include "HudFixture.h"
#include "game/ui/Stats.h"

namespace zephurra::test {
namespace {

class StatsTest : public HudFixture {
  protected:
    void SetUp() override {
        // The source captures this test object and reads traffic at each call, so a test changes
        // the totals by assigning the member. TearDown must clear it before the object dies.
        Stats::trafficSource = [this] { return traffic; };
        stats = engine::GameObject::Create("Stats")->AddComponent<Stats>();
    }
    void TearDown() override {
        Stats::trafficSource = nullptr;
        Stats::DEBUG = false;
    }

    Stats::Traffic traffic{40, 60};
    Stats* stats = nullptr;
};

TEST_F(StatsTest, CountsFromTheLastResetAndAveragesOverWholeSeconds) {
    EXPECT_FALSE(stats->statisticsEnabled());
    EXPECT_EQ(stats->counted().outgoing, 0);

    stats->ResetStatistics();
    traffic = {50, 80};
    // Counted from the reset: 50 - 40 = 10 out and 80 - 60 = 20 in.
    EXPECT_EQ(stats->TotalLine(), "TOTAL\u3000 Out   10 | In   20 | Sum   30");
    // Under a second counts as one.
    EXPECT_EQ(stats->AverageLine(), "AVERAGE Out   10 | In   20 | Sum   30");
    // Only whole seconds count, so 4.5 becomes 4, and the divisions drop the remainder: 10 / 4 =
    // 2, 20 / 4 = 5, 30 / 4 = 7.
    Run(4.5f);
    EXPECT_EQ(stats->AverageLine(), "AVERAGE Out    2 | In    5 | Sum    7");
}

TEST_F(StatsTest, TheOverlayNeedsTheDebugOptionAndAConnection) {
    Stats::DEBUG = true;
    Run(0.1f);
    EXPECT_FALSE(engine::UiTest::IsShown(stats->gameObject(), "StatsCanvas/overlay"));
}

}  // namespace
}  // namespace zephurra::test
