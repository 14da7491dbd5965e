// A battle on stage1 with six tanks, drawn through the game's own content: no GL errors in any
// pass, every tank's meshes drawn with outlines, a screenshot written, and the local player's
// tank in its team colour where the camera puts it.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "WindowFixture.h"
#include "battle/BattleHarness.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "game/network/NetworkObjects.h"
#include "game/tank/Tank.h"
#include "game/tank/TankEntity.h"

namespace zephurra::test {
namespace {

constexpr int kWidth = 750;
constexpr int kHeight = 1334;

class StageDrawTest : public WindowFixture {};

TEST_F(StageDrawTest, SixTanksOnStage1DrawWithoutGlErrors) {
    BattleHarness::Options options;
    options.screenWidth = kWidth;
    options.screenHeight = kHeight;
    BattleHarness harness(options);
    std::string error;
    ASSERT_TRUE(harness.Start(error)) << error;
    const auto local = static_cast<int>(NetworkObjects::LocalActor());
    std::vector<TankSpec> seats;
    for (int seat = 0; seat < 6; ++seat) {
        TankSpec s;
        s.id = seat == 0 ? local : seat - 1000;
        s.name = "seat" + std::to_string(seat);
        s.isAI = seat != 0;
        s.team = seat % 2;
        s.indexInTeam = seat / 2;
        s.weaponID = seat;
        s.catID = seat + 1;
        s.decoID = seat;
        seats.push_back(s);
        ASSERT_TRUE(harness.CreateTank(s));
    }
    for (const TankSpec& s : seats)
        ASSERT_NE(harness.WaitForTank(s.id), nullptr) << s.id;
    BattleHarness::AddRoster(seats, local);
    BattleHarness::SetPlaying();

    std::unique_ptr<engine::Window> window = OpenWindow(kWidth, kHeight);
    ASSERT_NE(window, nullptr);
    harness.StepFrames(10);
    const engine::RenderStats& stats = window->renderer().stats();
    EXPECT_EQ(stats.glErrors, 0) << stats.firstGlError;
    EXPECT_EQ(stats.cameras, 1);
    // Hull, belt, turret, barrel and cat of six tanks, and the stage around them.
    EXPECT_GE(stats.meshes, 6 * 5 + 10);
    EXPECT_GE(stats.outlines, 6 * 4);

    const std::filesystem::path shot = std::filesystem::temp_directory_path() /
                                       ("zephurra-stage-" + std::to_string(getpid()) + ".png");
    ASSERT_TRUE(window->renderer().SaveScreenshot(shot));
    std::ifstream file(shot, std::ios::binary);
    char signature[8] = {};
    file.read(signature, 8);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    EXPECT_GT(std::filesystem::file_size(shot), 10000u);
    std::filesystem::remove(shot);

    // The frame is a picture, not a cleared screen: many colours.
    const std::vector<std::uint8_t> pixels = window->renderer().ReadPixels();
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4 * 7)
        colours.insert(pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]);
    EXPECT_GT(colours.size(), 50u);

    // The camera follows the local player's tank (team 0): its hull shows in the team's blue.
    const Tank* player = harness.WaitForTank(local);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->entity(), nullptr);
    const engine::Transform* body = player->entity()->transform();
    const engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    // The hull's top, in front of the turret and beside the barrel.
    const engine::Vector3 hull =
        body->position() + body->up() * 0.35f + body->forward() * 0.3f + body->right() * 0.2f;
    const engine::Vector3 screen = camera->WorldToScreenPoint(hull);
    ASSERT_GT(screen.z, 0);
    window->renderer().Draw();
    const engine::Color seen =
        window->renderer().ReadPixel(static_cast<int>(screen.x), static_cast<int>(screen.y));
    // Team 0 is (0, 0.85, 1); the screen's overlays may dim it, not change its hue.
    EXPECT_GT(seen.b - seen.r, 0.3f) << seen.r << " " << seen.g << " " << seen.b;
    EXPECT_GT(seen.g - seen.r, 0.25f) << seen.r << " " << seen.g << " " << seen.b;
    window.reset();
}

}  // namespace
}  // namespace zephurra::test
