/*
 * Checks that a SingletonComponent hands out one instance, initialises it once, and logs a line
 * when the instance is missing or doubled. TestManager counts its own Init calls, and the fixture
 * puts a log capture beside an engine, so each test can compare the returned pointer, the count
 * and the logged lines. GameObject::Create takes no engine argument, so every test has an engine
 * alive before it creates an object.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "game/match/SingletonComponent.h"

namespace zephurra {
namespace {

class TestManager : public SingletonComponent<TestManager> {
  public:
    void Init() override {
        ++inits;
        initializedDuringInit = isInitialized;
    }
    int inits = 0;
    // Starts as true, the value the test does not want, so an Init that never ran cannot pass for
    // one that saw the flag unset.
    bool initializedDuringInit = true;
};

class SingletonComponentTest : public ::testing::Test {
  protected:
    // Declared before the engine, so it is built first and destroyed last and is there for the
    // engine's whole life.
    engine::LogCapture capture;
    engine::Engine engine;
};

TEST_F(SingletonComponentTest, InitRunsOnceHoweverOftenTheInstanceIsRead) {
    auto* manager = engine::GameObject::Create("managers")->AddComponent<TestManager>();
    EXPECT_EQ(TestManager::instance(), manager);
    EXPECT_EQ(TestManager::instance(), manager);
    engine.Step(0.03f);
    EXPECT_EQ(TestManager::instance(), manager);
    EXPECT_EQ(manager->inits, 1);
    EXPECT_TRUE(manager->isInitialized);
    EXPECT_FALSE(manager->initializedDuringInit);  // the flag is set after Init returns
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(SingletonComponentTest, AReadBeforeTheCreationHookStillInitialisesOnce) {
    TestManager* readInBuild = nullptr;
    const engine::Template managers("Managers", [&] {
        engine::GameObject* root = engine::GameObject::Create("Managers");
        root->AddComponent<TestManager>();
        // The creation hook is held back until the tree is built; the read comes first.
        readInBuild = TestManager::instance();
        return root;
    });
    engine::GameObject* made = engine::Object::Instantiate(managers);
    auto* manager = made->GetComponent<TestManager>();
    EXPECT_EQ(readInBuild, manager);
    EXPECT_EQ(manager->inits, 1);
    EXPECT_FALSE(capture.Contains("is duplicated"));
}

TEST_F(SingletonComponentTest, AMissingManagerIsNothingUntilItExists) {
    EXPECT_EQ(TestManager::instance(), nullptr);
    EXPECT_EQ(capture.Count("TestManager is nothing"), 1u);

    // An inactive one does not count either.
    engine::GameObject* object = engine::GameObject::Create("managers");
    object->SetActive(false);
    auto* manager = object->AddComponent<TestManager>();
    EXPECT_EQ(TestManager::instance(), nullptr);
    EXPECT_EQ(capture.Count("TestManager is nothing"), 2u);

    object->SetActive(true);  // its creation hook finds it
    EXPECT_EQ(TestManager::instance(), manager);
    EXPECT_EQ(manager->inits, 1);
}

TEST_F(SingletonComponentTest, ASecondManagerIsReportedAndNeverReturned) {
    // Creation order decides: the component added first stays the instance. The second is logged
    // once but is neither destroyed nor disabled, and its Init is not run, even after a frame.
    auto* first = engine::GameObject::Create("a")->AddComponent<TestManager>();
    auto* second = engine::GameObject::Create("b")->AddComponent<TestManager>();
    EXPECT_EQ(capture.Count("TestManager is duplicated"), 1u);
    EXPECT_EQ(TestManager::instance(), first);
    engine.Step(0.03f);
    EXPECT_TRUE(second->IsAlive());
    EXPECT_TRUE(second->enabled());
    EXPECT_EQ(TestManager::instance(), first);
    EXPECT_EQ(second->inits, 0);
}

TEST(SingletonComponentLifetime, AManagerOfAGoneEngineIsNotReturned) {
    {
        // The inner scope destroys this engine before the next one is built, so a pointer kept
        // from it would dangle.
        engine::Engine first;
        engine::GameObject::Create("a")->AddComponent<TestManager>();
        ASSERT_NE(TestManager::instance(), nullptr);
    }
    engine::Engine second;
    auto* fresh = engine::GameObject::Create("a")->AddComponent<TestManager>();
    EXPECT_EQ(TestManager::instance(), fresh);
    EXPECT_EQ(fresh->inits, 1);
}

}  // namespace
}  // namespace zephurra
