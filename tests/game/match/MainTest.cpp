/*
 * Checks that the start-up work runs once, however many scenes carry a Main. Adding Main to an
 * active object runs it at once, and the static Main::inited then makes later instances do
 * nothing. The fixture counts the two visible effects, template builds and backend sign-ins,
 * through lambdas, and resets the static state around each test because it would otherwise carry
 * over. Further tests cover the display settings, an absent template and an inactive object.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Template.h"
#include "game/match/Main.h"
#include "game/match/SingletonComponent.h"

namespace zephurra {
namespace {

// Counts Init calls, so a second initialisation after a scene load would show as 2.
class CommonManager : public SingletonComponent<CommonManager> {
  public:
    void Init() override { ++inits; }
    int inits = 0;
};

class MainTest : public ::testing::Test {
  protected:
    MainTest() {
        Main::inited = false;
        // The static hook captures this, so the destructor has to clear it before the fixture's
        // members are gone.
        Main::backendLogin = [this](bool isSilent) { logins.push_back(isSilent); };
        common = std::make_shared<engine::Template>("CommonObjects", [this] {
            ++builds;
            engine::GameObject* root = engine::GameObject::Create("CommonObjects");
            engine::GameObject::Create("managers", root->transform())
                ->AddComponent<CommonManager>();
            return root;
        });
        engine::SceneManager::RegisterScene(
            "home", [this] { engine::GameObject::Create("start")->AddComponent<Main>(common); });
    }
    ~MainTest() override {
        Main::inited = false;
        Main::backendLogin = nullptr;
    }
    std::vector<bool> logins;
    int builds = 0;
    std::shared_ptr<engine::Template> common;
    // Declared last and so destroyed first, while the template and the counters its lambda uses
    // still exist.
    engine::Engine engine;
};

TEST_F(MainTest, StartUpMakesTheCommonObjectsOnceAndSignsInOnce) {
    engine::GameObject::Create("start")->AddComponent<Main>(common);
    EXPECT_TRUE(Main::inited);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(logins, (std::vector<bool>{false}));
    CommonManager* manager = CommonManager::instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->inits, 1);

    // A later scene with its own Main: nothing new, and the managers survive the load.
    engine::SceneManager::LoadScene("home");
    engine.Step(0.03f);
    engine.Step(0.03f);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "home");
    EXPECT_NE(engine::GameObject::Find("start"), nullptr);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(logins, (std::vector<bool>{false}));
    EXPECT_EQ(CommonManager::instance(), manager);
    EXPECT_TRUE(manager->IsAlive());
    EXPECT_EQ(manager->inits, 1);

    // Running the step again directly does nothing either.
    engine::GameObject::Find("start")->GetComponent<Main>()->Awake();
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(logins.size(), 1u);
}

TEST_F(MainTest, VSyncFollowsTheRefreshRateAndTheFrameRateIsAlways30) {
    struct Case {
        int refreshRate;
        int vSyncCount;
    };
    // 60 Hz over 2 and 30 Hz over 1 both give 30 frames a second. The other rates expect 0, even
    // 120, although it is a multiple of 30.
    const Case cases[] = {{60, 2}, {30, 1}, {120, 0}, {50, 0}, {59, 0}, {0, 0}};
    for (const Case& c : cases) {
        // With the flag still set from the previous case, Main would skip its work and the new
        // engine would keep its defaults.
        Main::inited = false;
        engine::Engine display;
        engine::Screen::SetRefreshRate(c.refreshRate);
        engine::GameObject::Create("start")->AddComponent<Main>(common);
        EXPECT_EQ(display.vSyncCount(), c.vSyncCount) << c.refreshRate << " Hz";
        EXPECT_EQ(display.targetFrameRate(), 30) << c.refreshRate << " Hz";
    }
}

TEST_F(MainTest, AMissingTemplateIsLoggedAndStartUpGoesOn) {
    engine::LogCapture capture;
    engine::GameObject::Create("start")->AddComponent<Main>();
    EXPECT_TRUE(capture.Contains("common objects template is missing"));
    EXPECT_EQ(engine.targetFrameRate(), 30);
    EXPECT_EQ(logins, (std::vector<bool>{false}));
}

TEST_F(MainTest, AnInactiveStartObjectWaitsUntilItIsActivated) {
    engine::GameObject* start = engine::GameObject::Create("start");
    // Must come before AddComponent: on an active object the start-up would already have run.
    start->SetActive(false);
    start->AddComponent<Main>(common);
    EXPECT_FALSE(Main::inited);
    EXPECT_TRUE(logins.empty());
    start->SetActive(true);
    EXPECT_TRUE(Main::inited);
    EXPECT_EQ(logins, (std::vector<bool>{false}));
}

}  // namespace
}  // namespace zephurra
