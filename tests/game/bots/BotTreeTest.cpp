// The bots' tree as the game loads it (assets/bots/BotTree.json on the Tank template): who runs
// it, and which branch a bot takes: keep the lead, escape when low, chase when healthy, roam.
#include <gtest/gtest.h>

#include <string>

#include "BotFixture.h"
#include "engine/bt/ParentTask.h"

namespace zephurra::test {
namespace {

class BotTree : public BotFixture {
  protected:
    void SetUp() override {
        BotFixture::SetUp();
        bot = Make(-999, 1);
        ASSERT_NE(bot, nullptr);
        BattleHarness::SetPlaying();
    }

    // The name of the branch of "what to do" that is running, or "".
    std::string Running() {
        engine::bt::Tree* tree = Behavior(bot)->tree();
        if (tree == nullptr)
            return "<no tree>";
        auto& repeat = dynamic_cast<engine::bt::ParentTask&>(tree->root());
        auto& choice = dynamic_cast<engine::bt::ParentTask&>(repeat.child(0));
        for (std::size_t i = 0; i < choice.childCount(); ++i) {
            if (choice.child(i).isRunning())
                return choice.child(i).name();
        }
        return "";
    }

    // The tree decides afresh, once the driver has looked around.
    std::string Decide() {
        TreeOff(bot);
        Driver(bot)->StopMove();
        StepSeconds(1.1f);
        Behavior(bot)->SetEnabled(true);
        harness.StepFrames(2);
        return Running();
    }

    Tank* bot = nullptr;
};

TEST_F(BotTree, RunsOnTheMastersBotsWithItsOwnTankAndNeverOnAHumansTank) {
    Tank* human = Player(0);
    EXPECT_TRUE(Behavior(bot)->enabled());
    EXPECT_FALSE(Behavior(human)->enabled());
    ASSERT_NE(Behavior(bot)->tree(), nullptr);
    const auto* myTank = Behavior(bot)->tree()->variables().GetValue<engine::Ref<Tank>>("myTank");
    ASSERT_NE(myTank, nullptr);
    EXPECT_EQ(myTank->get(), bot);
}

TEST_F(BotTree, TakesTheFirstBranchThatApplies) {
    Tank* enemy = Player(0);
    Place(bot, {0, 0, 4});
    Place(enemy, {-5, 0, -11});
    EXPECT_EQ(Decide(), "roam");

    Place(enemy, {0, 0, 0});
    EXPECT_EQ(Decide(), "chase when healthy");

    bot->currentHP = bot->maxHP * 0.3f;
    bot->lastDamageTime = Now();
    EXPECT_EQ(Decide(), "escape when low");

    // In the last tenth of a team match with its side ahead, keeping the lead comes first.
    bot->currentHP = bot->maxHP;
    Game().roomScore1 = 2;
    Game().roomScore0 = 1;
    Game().game_start_time = Now() - 110.0f;
    EXPECT_EQ(Decide(), "keep the lead");
}

}  // namespace
}  // namespace zephurra::test
