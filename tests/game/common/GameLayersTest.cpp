/*
 * Applies the game's layer setup and compares the layer names and the collision matrix with a
 * table written by hand. Every ordered pair of the listed layers is checked through
 * GameLayers::Collide and through the engine's ignore flags, so the two can't drift apart.
 */
#include "game/common/GameLayers.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "engine/core/LayerMask.h"
#include "engine/physics/Physics.h"

namespace {

using zephurra::GameLayers;

TEST(GameLayersTest, NamesTheLayersAndSetsWhoMeetsWhom) {
    GameLayers::Apply();
    EXPECT_EQ(engine::LayerMask::NameToLayer("Food"), 8);
    EXPECT_EQ(engine::LayerMask::NameToLayer("MapObj"), 9);
    EXPECT_EQ(engine::LayerMask::NameToLayer("TankEntity"), 10);
    EXPECT_EQ(engine::LayerMask::NameToLayer("HiddenWall"), 11);
    EXPECT_EQ(engine::LayerMask::NameToLayer("PlayerTankEntity"), 12);
    EXPECT_EQ(engine::LayerMask::NameToLayer("TankPhysics"), 13);
    EXPECT_EQ(engine::LayerMask::NameToLayer("Shell"), 14);
    EXPECT_EQ(engine::LayerMask::NameToLayer("Bush"), 15);

    // Each game layer's full list of partners among the game layers and Default.
    const int D = 0, F = 8, M = 9, T = 10, H = 11, P = 12, K = 13, S = 14, B = 15;
    // Each meeting pair is listed once, in one order, and a pair left out must not meet: 10 meets
    // 15, but not itself.
    const std::set<std::pair<int, int>> meet = {{K, D}, {K, M}, {K, H}, {K, K}, {S, D},
                                                {S, M}, {T, B}, {T, F}, {P, B}, {P, F},
                                                {M, D}, {M, M}, {D, D}};
    const int layers[] = {D, F, M, T, H, P, K, S, B};
    for (int a : layers) {
        for (int b : layers) {
            SCOPED_TRACE(testing::Message() << a << " with " << b);
            // Looked up both ways round, since the loops visit (8, 10) while the table holds {10,
            // 8}. A pair such as (13, 13) counts twice, hence > 0.
            const bool expected = meet.count({a, b}) + meet.count({b, a}) > 0;
            EXPECT_EQ(GameLayers::Collide(a, b), expected);
            // The engine's flag has the opposite sense: true means the pair is ignored.
            EXPECT_EQ(engine::Physics::GetIgnoreLayerCollision(a, b), !expected);
        }
    }
    // Game layers meet nothing outside their lists; engine layers keep meeting each other.
    EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(S, 2));
    EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(B, 20));
    EXPECT_FALSE(engine::Physics::GetIgnoreLayerCollision(D, 2));
    EXPECT_FALSE(engine::Physics::GetIgnoreLayerCollision(1, 5));
}

}  // namespace
