/*
 * Checks how one scene replaces another and what outlives the change. A scene is a name registered
 * with a function that creates its objects. LoadScene only queues the request and returns an
 * operation, and the next step destroys the old objects, builds the new scene and completes the
 * operation. Objects marked to survive move to a separate scene that is not torn down. The last
 * tests cover searches by type and by tag across these scenes.
 */
#include <gtest/gtest.h>

#include "Recorder.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"

namespace enginetest {
namespace {

using namespace engine;

class Scenes : public ::testing::Test {
  protected:
    Scenes() {
        SceneManager::RegisterScene("stage1", [this] {
            // Runs when the scene is loaded, not when it is registered, so the log stays empty
            // until then.
            GameObject::Create("ground")->AddComponent<Recorder>(&log, "ground");
        });
        SceneManager::RegisterScene("home", [] { GameObject::Create("menu"); });
    }
    Log log;  // outlives the engine, whose teardown still logs
    Engine engine;
};

TEST_F(Scenes, ALoadReplacesTheSceneAfterTheFrameAndKeepsTheSurvivors) {
    GameObject* old = GameObject::Create("old");
    old->AddComponent<DestroyProbe>(&log, "old");
    GameObject* manager = GameObject::Create("manager");
    GameObject* managerChild = GameObject::Create("child", manager->transform());
    // Marking the child moves its root as well, which is why the manager is expected to survive
    // too.
    Object::DontDestroyOnLoad(managerChild);  // stands for its whole tree
    Ref<GameObject> oldHandle = old;
    std::vector<std::string> loadedNames;
    SceneManager::sceneLoaded().Add([&](Scene scene) { loadedNames.push_back(scene.name()); });

    // A handle to the scene being replaced. It can still be asked after the load and then reports
    // that it is no longer loaded.
    const Scene first = SceneManager::GetActiveScene();
    auto operation = SceneManager::LoadScene("stage1");
    bool completed = false;
    operation->OnCompleted([&](AsyncOperation& op) { completed = op.succeeded(); });
    EXPECT_FALSE(operation->isDone());
    // Loading is deferred, so code running after the request in this frame can still use the old
    // objects.
    EXPECT_TRUE(oldHandle);

    engine.Step(0.02f);
    EXPECT_TRUE(operation->isDone());
    EXPECT_TRUE(completed);
    EXPECT_EQ(loadedNames, (std::vector<std::string>{"stage1"}));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "stage1");
    EXPECT_FALSE(first.isLoaded());
    EXPECT_FALSE(oldHandle);
    // The old scene is torn down completely before the new one is built. The new object wakes in
    // the same step but gets no Start yet.
    EXPECT_EQ(log, (Log{"old.OnDisable", "old.OnDestroy", "ground.Awake", "ground.OnEnable"}));
    EXPECT_TRUE(manager->IsAlive());
    EXPECT_EQ(manager->scene(), SceneManager::GetDontDestroyOnLoadScene());
    EXPECT_EQ(managerChild->scene(), SceneManager::GetDontDestroyOnLoadScene());
    GameObject* ground = GameObject::Find("ground");
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->scene(), SceneManager::GetActiveScene());
    // The manager is missing from this list because it now belongs to the scene of survivors.
    EXPECT_EQ(SceneManager::GetActiveScene().GetRootGameObjects(),
              (std::vector<GameObject*>{ground}));

    // The new scene's objects start in the next frame.
    log.clear();
    engine.Step(0.01f);
    EXPECT_EQ(log, (Log{"ground.Start", "ground.Update", "ground.LateUpdate"}));

    // A completion added late runs at once.
    bool late = false;
    operation->OnCompleted([&](AsyncOperation&) { late = true; });
    EXPECT_TRUE(late);

    // A child moved under a scene object leaves the survivors with it.
    managerChild->transform()->SetParent(ground->transform());
    // Membership follows the root: under a scene object the former survivor is part of the active
    // scene again.
    EXPECT_EQ(managerChild->scene(), SceneManager::GetActiveScene());
}

TEST_F(Scenes, AnUnknownSceneIsAnErrorAndChangesNothing) {
    GameObject* object = GameObject::Create("stays");
    LogCapture capture;
    auto operation = SceneManager::LoadScene("stage9");
    // An unknown name fails straight away, without a step, and both the operation's error and the
    // log give the name.
    EXPECT_TRUE(operation->isDone());
    EXPECT_FALSE(operation->succeeded());
    EXPECT_NE(operation->error().find("stage9"), std::string::npos);
    EXPECT_TRUE(capture.Contains("stage9"));
    engine.Step(0.02f);
    EXPECT_TRUE(object->IsAlive());
    // The starting scene, whose name is empty, is still the active one.
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "");
    EXPECT_FALSE(SceneManager::HasScene("stage9"));
    EXPECT_TRUE(SceneManager::HasScene("home"));
}

TEST_F(Scenes, ALaterRequestInTheSameFrameWins) {
    auto first = SceneManager::LoadScene("stage1");
    auto second = SceneManager::LoadScene("home");
    // The second request finishes the first one at once as failed, so code waiting on it is not
    // left hanging.
    EXPECT_TRUE(first->isDone());
    EXPECT_FALSE(first->succeeded());
    engine.Step(0.02f);
    EXPECT_TRUE(second->succeeded());
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "home");
    // The replaced scene was never built, not even for a moment before the other one.
    EXPECT_EQ(GameObject::Find("ground"), nullptr);
    EXPECT_NE(GameObject::Find("menu"), nullptr);
}

TEST_F(Scenes, FindObjectOfTypeSearchesTheSceneAndTheSurvivorsInCreationOrder) {
    GameObject* survivor = GameObject::Create("survivor");
    auto* kept = survivor->AddComponent<DestroyProbe>(&log, "kept");
    // Created before the load and kept through it, so this object comes ahead of the new scene's
    // objects in creation order.
    Object::DontDestroyOnLoad(survivor);
    SceneManager::LoadScene("stage1");
    engine.Step(0.02f);
    GameObject* hidden = GameObject::Create("hidden");
    auto* inactive = hidden->AddComponent<DestroyProbe>(&log, "hidden");
    hidden->SetActive(false);
    auto* later = GameObject::Create("later")->AddComponent<DestroyProbe>(&log, "later");

    // Creation order decides which match comes first, even though the survivor lives in another
    // scene.
    EXPECT_EQ(Object::FindObjectOfType<DestroyProbe>(), kept);
    EXPECT_EQ(Object::FindObjectsOfType<DestroyProbe>(), (std::vector<DestroyProbe*>{kept, later}));
    // Asking for inactive objects adds the hidden probe at its place in creation order, not at the
    // end.
    EXPECT_EQ(Object::FindObjectsOfType<DestroyProbe>(true),
              (std::vector<DestroyProbe*>{kept, inactive, later}));
    EXPECT_NE(Object::FindObjectOfType<Recorder>(), nullptr);
    // Each object has a transform, so this returns that of the oldest one still alive.
    EXPECT_EQ(Object::FindObjectOfType<Transform>(), survivor->transform());
}

TEST_F(Scenes, FindByTagReturnsActiveObjects) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    GameObject* c = GameObject::Create("c");
    a->tag = "Ground";
    b->tag = "Ground";
    c->tag = "Ground";
    a->SetActive(false);
    // The first object has the tag too but is inactive, so the search passes over it and returns
    // the next.
    EXPECT_EQ(GameObject::FindWithTag("Ground"), b);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Ground"), (std::vector<GameObject*>{b, c}));
    EXPECT_TRUE(c->CompareTag("Ground"));
    EXPECT_EQ(GameObject::FindWithTag("Player"), nullptr);
}

}  // namespace
}  // namespace enginetest
