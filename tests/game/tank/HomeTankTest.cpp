// The home-screen tank built from its template: idle motions, the ear twitch and decorations
// that hold the ears, the cat's pop, and test shots (none for a weapon it has no shell for;
// the lob lands about 2 units in front; the burst fires three).
#include <gtest/gtest.h>

#include <vector>

#include "BodyFixture.h"
#include "engine/render/Material.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/tank/HomeTank.h"
#include "game/tank/Shell.h"

namespace zephurra {
// Declared in the outer namespace, where the functions live; inside the test namespace these would
// name different functions.
void RegisterTankContentTypes();
void RegisterHomeTankContentTypes();
}  // namespace zephurra

namespace zephurra::test {
namespace {

// Adds the tank content types and a small catalog to the body fixture: one decoration with an
// "ear" value and one without.
class HomeTankTest : public BodyFixture {
  protected:
    HomeTankTest() {
        // The types have to be registered before a test builds the HomeTank template from them.
        RegisterTankContentTypes();
        RegisterHomeTankContentTypes();
        backend::CatalogItem hat;
        hat.itemId = "deco2";
        hat.customData = R"({"ear": "80"})";
        backend::CatalogItem ribbon;
        ribbon.itemId = "deco1";
        ribbon.customData = R"({"name": {"en": "Ribbon"}})";
        // Set after the base constructor has reset DataManager, which could otherwise wipe it; the
        // base destructor resets it again.
        DataManager::CatalogItems = std::vector<backend::CatalogItem>{hat, ribbon};
    }

    HomeTank* MakeTank() {
        Ground();
        // Turned by 180 degrees so that an idle motion that overwrote the tank's yaw would be
        // noticed.
        engine::GameObject* object = Make("HomeTank", {}, engine::Quaternion::Euler(0, 180, 0));
        return object != nullptr ? object->GetComponent<HomeTank>() : nullptr;
    }

    static int Shells() {
        return static_cast<int>(engine::Object::FindObjectsOfType<Shell>().size());
    }
};

TEST_F(HomeTankTest, IdlesWithShakeSwayAndANodThatDies) {
    HomeTank* tank = MakeTank();
    ASSERT_NE(tank, nullptr);
    Step(30);
    engine::Transform* turret = tank->transform()->Find("Base/turret");
    // The expected pose is computed from the tank's own phase f, so the test does not depend on
    // where the motion started. The turret's yaw swings between 5 and 25 degrees.
    EXPECT_NEAR(turret->localPosition().y, std::sin(18 * tank->f) * 0.002f - 0.456f, 1e-5f);
    EXPECT_NEAR(turret->localEulerAngles().y, 15 + 10 * std::sin(tank->f), 0.01f);
    // The damper shrinks by a factor of 0.94 each frame, which leaves about 0.16 after 30 frames.
    EXPECT_NEAR(tank->damper, std::pow(0.94f, 30.0f), 1e-4f);
    EXPECT_NEAR(tank->transform()->localEulerAngles().y, 180.0f, 0.01f);  // its yaw is kept
    EXPECT_NEAR(tank->transform()->Find("Base/turret/lid1")->localEulerAngles().z, 180.0f, 0.01f);
}

TEST_F(HomeTankTest, AHatHoldsTheEarsAndNoDecorationRestartsTheTwitch) {
    HomeTank* tank = MakeTank();
    ASSERT_NE(tank, nullptr);
    EXPECT_TRUE(tank->earTwitching());
    // 65 frames are about 2.17 s, so the rise is nearly over; the limit of 5 leaves room for its
    // easing.
    Step(65);  // 2 s delay, then up to 20 over 0.2 s
    EXPECT_GT(tank->earWeight(), 5.0f);

    tank->SetDeco("deco2", false);
    EXPECT_FALSE(tank->earTwitching());
    EXPECT_FLOAT_EQ(tank->earWeight(), 80.0f);
    EXPECT_EQ(tank->cat()->childCount(), 1);
    // Four seconds, twice the delay, so a twitch still running would have moved the ears.
    Step(120);
    EXPECT_FLOAT_EQ(tank->earWeight(), 80.0f);

    tank->SetDeco("deco1", false);  // no "ear": the ears stand and twitch
    EXPECT_FLOAT_EQ(tank->earWeight(), 0.0f);
    EXPECT_TRUE(tank->earTwitching());

    tank->SetDeco("", false);
    // The removed decoration is counted only after a frame has passed.
    Step(1);
    EXPECT_EQ(tank->cat()->childCount(), 0);
    EXPECT_TRUE(tank->earTwitching());
    Step(75);
    EXPECT_GT(tank->earWeight(), 0.0f);
}

TEST_F(HomeTankTest, TheCatPopsWhileItsTextureChanges) {
    HomeTank* tank = MakeTank();
    ASSERT_NE(tank, nullptr);
    tank->setCatTexture("cat3", true);
    Step(3);
    // Caught in the middle of the pop, when the cat is smaller than its normal size.
    EXPECT_LT(tank->cat()->localScale().x, 1.0f);
    EXPECT_EQ(tank->catId, 3);
    Step(20);
    EXPECT_FLOAT_EQ(tank->cat()->localScale().x, 1.0f);
    EXPECT_NE(tank->catMaterial()->GetTexture("_BaseMap"), nullptr);
    EXPECT_EQ(tank->catMaterial()->GetTexture("_BaseMap")->name, "cat/cat3");
}

TEST_F(HomeTankTest, AWeaponWithoutAShellFiresNothing) {
    HomeTank* tank = MakeTank();
    ASSERT_NE(tank, nullptr);
    tank->fire(6);
    tank->fire(-1);
    // Longer than the 10 frames in which a burst completes, so a delayed shell would be seen too.
    Step(12);
    EXPECT_EQ(Shells(), 0);
    EXPECT_EQ(tank->weaponID, 0);
}

TEST_F(HomeTankTest, TheBurstFiresThreeShells) {
    HomeTank* tank = MakeTank();
    ASSERT_NE(tank, nullptr);
    tank->fire(3);
    // The first shell leaves within the call; the other two follow over the next frames.
    EXPECT_EQ(Shells(), 1);
    Step(10);  // a third of a second
    EXPECT_EQ(Shells(), 3);
}

TEST_F(HomeTankTest, ALobbedTestShotLandsAboutTwoUnitsInFront) {
    HomeTank* tank = MakeTank();
    ASSERT_NE(tank, nullptr);
    Step(1);
    const engine::Vector3 front = tank->transform()->position() + tank->transform()->forward() * 2;
    tank->fire(1);
    std::vector<Shell*> shells = engine::Object::FindObjectsOfType<Shell>();
    ASSERT_EQ(shells.size(), 1u);
    // The shell may be destroyed when it lands, so it is held by a reference that can be tested
    // for null on each pass.
    engine::Ref<Shell> shell = shells[0];
    engine::Vector3 last = shell->transform()->position();
    for (int i = 0; i < 120 && shell.get() != nullptr && !shell->finished(); ++i) {
        // Saved before each step, so a shell that vanishes still leaves its position from one
        // frame earlier. The loop gives up after 120 frames, or 4 s.
        last = shell->transform()->position();
        Step(1);
    }
    const engine::Vector3 landed = shell.get() != nullptr && shell->finished() ? shell->pos : last;
    EXPECT_NEAR(landed.x, front.x, 0.4f);
    EXPECT_NEAR(landed.z, front.z, 0.4f);
    EXPECT_LT(landed.y, 0.4f);
}

}  // namespace
}  // namespace zephurra::test
