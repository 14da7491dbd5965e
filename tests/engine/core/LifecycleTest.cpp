/*
 * Pins down when components receive their hooks and when objects really die. Most tests attach
 * components that write hooks to the shared log, change activity or request a destroy, step the
 * engine, and compare the log with an exact sequence. Destruction is only requested by Destroy and
 * carried out at the end of a step, so checks come in pairs, before and after it. Ref handles show
 * whether an object is gone without touching its memory. Template instantiation, layer limits and
 * component lookup are covered as well.
 */
#include <gtest/gtest.h>

#include "Recorder.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"

namespace enginetest {
namespace {

using namespace engine;

class Lifecycle : public ::testing::Test {
  protected:
    Log log;  // outlives the engine, whose teardown still logs
    Engine engine;
};

TEST_F(Lifecycle, AwakeAndOnEnableRunAtAddOnlyOnAnActiveObject) {
    GameObject* active = GameObject::Create("active");
    active->AddComponent<Recorder>(&log, "a");
    EXPECT_EQ(log, (Log{"a.Awake", "a.OnEnable"}));

    log.clear();
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", parent->transform());
    parent->SetActive(false);
    // The child is active itself but its parent is not, so even Awake is held back until the
    // parent is activated.
    child->AddComponent<Recorder>(&log, "c");
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());

    parent->SetActive(true);
    EXPECT_EQ(log, (Log{"c.Awake", "c.OnEnable"}));
    log.clear();
    parent->SetActive(false);
    // Repeating the same state is not a change, so the log holds a single OnDisable.
    parent->SetActive(false);
    EXPECT_EQ(log, (Log{"c.OnDisable"}));
    log.clear();
    parent->SetActive(true);
    // Awake belongs to the first activation only; later ones bring just OnEnable.
    EXPECT_EQ(log, (Log{"c.OnEnable"}));
}

TEST_F(Lifecycle, InactiveObjectsAndDisabledComponentsGetNoFrameHooks) {
    GameObject* object = GameObject::Create("a");
    auto* recorder = object->AddComponent<Recorder>(&log, "a");
    // One active frame first, so that the recorder is already running and the silence below comes
    // from the deactivation.
    engine.Step(0.02f);
    object->SetActive(false);
    log.clear();
    engine.Step(0.02f);
    EXPECT_TRUE(log.empty());

    object->SetActive(true);
    recorder->SetEnabled(false);
    log.clear();
    engine.Step(0.02f);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(recorder->isActiveAndEnabled());
}

TEST_F(Lifecycle, DestroyIsDeferredToTheEndOfTheFrame) {
    // Destroys its target from Update, then checks in LateUpdate that it is still there.
    class Destroyer : public Component {
      public:
        // Runs in each frame while enabled and keeps a raw pointer that nobody clears, so the test
        // has to disable this component once the target is dead.
        void Update() override { Destroy(target); }
        void LateUpdate() override { sawTargetInLateUpdate = target->IsAlive(); }
        GameObject* target = nullptr;
        bool sawTargetInLateUpdate = false;
    };
    GameObject* victim = GameObject::Create("victim");
    victim->AddComponent<DestroyProbe>(&log, "v");
    Ref<GameObject> handle = victim;
    Ref<Transform> transformHandle = victim->transform();
    auto* destroyer = GameObject::Create("destroyer")->AddComponent<Destroyer>();
    destroyer->target = victim;
    // Counted while the victim is still there. The drop by exactly one, although the victim also
    // carries a probe and a transform, shows that the count covers game objects and not
    // components.
    const std::size_t objectsBefore = engine.objectCount();

    engine.Step(0.02f);
    EXPECT_TRUE(destroyer->sawTargetInLateUpdate);
    EXPECT_EQ(log, (Log{"v.OnDisable", "v.OnDestroy"}));
    EXPECT_FALSE(handle);
    EXPECT_EQ(handle.get(), nullptr);
    EXPECT_FALSE(transformHandle);
    EXPECT_EQ(GameObject::Find("victim"), nullptr);
    EXPECT_EQ(engine.objectCount(), objectsBefore - 1);

    // Destroying again, or through a dead handle, does nothing.
    destroyer->SetEnabled(false);
    // The dead handle yields null here, so this passes a null pointer to Destroy, which must
    // accept it.
    Object::Destroy(handle.get());
    engine.Step(0.02f);
    EXPECT_EQ(Count(log, "v.OnDestroy"), 1);
}

TEST_F(Lifecycle, DestroyingAParentDestroysItsTreeChildrenFirst) {
    GameObject* parent = GameObject::Create("parent");
    parent->AddComponent<DestroyProbe>(&log, "parent");
    GameObject* child = GameObject::Create("child", parent->transform());
    child->AddComponent<DestroyProbe>(&log, "child");
    GameObject* grandchild = GameObject::Create("grandchild", child->transform());
    grandchild->AddComponent<DestroyProbe>(&log, "grandchild");
    GameObject* other = GameObject::Create("other");
    Ref<GameObject> grandchildHandle = grandchild;

    Object::Destroy(parent);
    // The child is then queued twice, directly and through its parent, yet its hooks must appear
    // once in the log.
    Object::Destroy(child);  // already going with its parent
    engine.Step(0.02f);
    EXPECT_EQ(log, (Log{"grandchild.OnDisable", "grandchild.OnDestroy", "child.OnDisable",
                        "child.OnDestroy", "parent.OnDisable", "parent.OnDestroy"}));
    EXPECT_FALSE(grandchildHandle);
    EXPECT_TRUE(other->IsAlive());
}

// Moves objects across the edge of a dying tree from its OnDestroy.
class Mover : public Component {
  public:
    // Called while the tree is being torn down, which is the moment when parent and child links
    // are easiest to corrupt.
    void OnDestroy() override {
        outgoing->SetParent(keeper);
        // The incoming object was never passed to Destroy; it dies only because it joins this tree
        // now.
        incoming->SetParent(transform());
    }
    Transform* outgoing = nullptr;
    Transform* incoming = nullptr;
    Transform* keeper = nullptr;
};

TEST_F(Lifecycle, ObjectsMovedDuringADestroyLeaveNoDanglingLinks) {
    GameObject* dying = GameObject::Create("dying");
    GameObject* child = GameObject::Create("child", dying->transform());
    GameObject* keeper = GameObject::Create("keeper");
    GameObject* stranger = GameObject::Create("stranger");
    stranger->AddComponent<DestroyProbe>(&log, "stranger");
    auto* mover = dying->AddComponent<Mover>();
    mover->outgoing = child->transform();
    mover->incoming = stranger->transform();
    mover->keeper = keeper->transform();
    Ref<GameObject> childHandle = child;
    Ref<GameObject> strangerHandle = stranger;

    Object::Destroy(dying);
    engine.Step(0.02f);
    // Once a tree is going, whatever a callback moves out of it or into it goes with it.
    EXPECT_FALSE(childHandle);
    EXPECT_FALSE(strangerHandle);
    // Only the stranger carries a probe. Its two entries show that an object pulled in during the
    // teardown still gets its closing hooks, once each.
    EXPECT_EQ(log, (Log{"stranger.OnDisable", "stranger.OnDestroy"}));
    // The keeper briefly became the parent of the child, so it must not be left listing a dead
    // transform.
    EXPECT_EQ(keeper->transform()->childCount(), 0);
    Object::Destroy(keeper);
    engine.Step(0.02f);
    // With the keeper gone too, a count of zero shows that none of the four objects was left
    // behind.
    EXPECT_EQ(engine.objectCount(), 0u);
}

TEST_F(Lifecycle, DestroyingAComponentLeavesItsObject) {
    GameObject* object = GameObject::Create("a");
    auto* probe = object->AddComponent<DestroyProbe>(&log, "p");
    Ref<DestroyProbe> handle = probe;
    Object::Destroy(probe);
    // A destroyed component can still be looked up during the rest of the frame, so other code may
    // meet it until then.
    EXPECT_EQ(object->GetComponent<DestroyProbe>(), probe);  // until the frame ends
    engine.Step(0.02f);
    EXPECT_EQ(object->GetComponent<DestroyProbe>(), nullptr);
    EXPECT_FALSE(handle);
    EXPECT_TRUE(object->IsAlive());
    // The one component left is the transform.
    EXPECT_EQ(object->componentCount(), 1u);
    EXPECT_EQ(log, (Log{"p.OnDisable", "p.OnDestroy"}));
}

TEST_F(Lifecycle, DelayedDestroyWaitsForScaledTime) {
    GameObject* object = GameObject::Create("a");
    Ref<GameObject> handle = object;
    Object::Destroy(object, 1.0f);
    // Nine frames of 0.1 s reach about 0.9 s, short of the delay. The tenth reaches 1.0 s, and the
    // object is gone when that step returns.
    for (int i = 0; i < 9; ++i)
        engine.Step(0.1f);
    EXPECT_TRUE(handle);
    engine.Step(0.1f);
    EXPECT_FALSE(handle);
}

TEST_F(Lifecycle, TheTransformCannotBeDestroyedAlone) {
    GameObject* object = GameObject::Create("a");
    LogCapture capture;
    // The request is refused with a log message and the object stays whole, since a game object
    // relies on having its transform.
    Object::Destroy(object->transform());
    engine.Step(0.02f);
    EXPECT_TRUE(object->IsAlive());
    EXPECT_TRUE(capture.Contains("destroy its GameObject instead"));
}

TEST_F(Lifecycle, OnDestroyRunsOnlyForComponentsThatAwoke) {
    GameObject* object = GameObject::Create("never active");
    object->SetActive(false);
    // Added to an inactive object, the recorder never wakes, so it gets neither OnDisable nor
    // OnDestroy when the object goes.
    object->AddComponent<Recorder>(&log, "n");
    Object::Destroy(object);
    engine.Step(0.02f);
    EXPECT_TRUE(log.empty());
}

TEST(LifecycleEngine, DestroyingTheEngineDestroysEveryObject) {
    Log log;
    // Declared outside the inner block so that it outlives the engine and can be checked
    // afterwards.
    Ref<GameObject> handle;
    {
        Engine engine;
        GameObject* root = GameObject::Create("root");
        root->AddComponent<DestroyProbe>(&log, "root");
        GameObject::Create("child", root->transform())->AddComponent<DestroyProbe>(&log, "child");
        handle = root;
    }
    // No step runs and Destroy is not called: the engine's destructor alone delivers the hooks,
    // children before parents as in a normal destroy.
    EXPECT_EQ(log, (Log{"child.OnDisable", "child.OnDestroy", "root.OnDisable", "root.OnDestroy"}));
    EXPECT_FALSE(handle);
    LogCapture capture;
    EXPECT_EQ(GameObject::Create("orphan"), nullptr);
    EXPECT_TRUE(capture.Contains("without an engine"));
}

// Looks for a child in Awake: a template must build the whole tree before waking it.
class NeedsChild : public Component {
  public:
    void Awake() override { childAtAwake = transform()->Find("body/label") != nullptr; }
    bool childAtAwake = false;
};

TEST_F(Lifecycle, InstantiateWakesTheTreeOnlyOnceItIsBuiltAndPlaced) {
    // The function builds a tree and returns its root. Awake must wait until it has returned,
    // because the component is added before the body and label exist.
    const Template tank("Tank", [] {
        GameObject* root = GameObject::Create("Tank");
        root->AddComponent<NeedsChild>();
        GameObject* body = GameObject::Create("body", root->transform());
        // This offset is local: under a holder at (10, 0, 0) the body ends up at (10, 1, 0) in the
        // world.
        body->transform()->SetLocalPosition({0, 1, 0});
        GameObject::Create("label", body->transform());
        return root;
    });
    GameObject* first = Object::Instantiate(tank);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->GetComponent<NeedsChild>()->childAtAwake);

    GameObject* holder = GameObject::Create("holder");
    holder->transform()->SetPosition({10, 0, 0});
    // Given only a parent, the copy keeps the template's placement relative to it, so a root at
    // the origin lands on the holder.
    GameObject* underHolder = Object::Instantiate(tank, holder->transform());
    EXPECT_EQ(underHolder->transform()->parent(), holder->transform());
    EXPECT_EQ(underHolder->transform()->position(), (Vector3{10, 0, 0}));
    EXPECT_EQ(underHolder->transform()->Find("body")->position(), (Vector3{10, 1, 0}));

    // An explicit position and rotation are in world space. The holder sits at x = 10, yet the
    // copy stands at (0, 0, 5) and not at (10, 0, 5).
    GameObject* placed = Object::Instantiate(tank, Vector3{0, 0, 5}, Quaternion::Euler(0, 90, 0),
                                             holder->transform());
    EXPECT_EQ(placed->transform()->position(), (Vector3{0, 0, 5}));
    EXPECT_EQ(placed->transform()->forward(), Vector3::right);

    // Placed under an inactive parent, the copy does not wake.
    holder->SetActive(false);
    GameObject* asleep = Object::Instantiate(tank, holder->transform());
    EXPECT_FALSE(asleep->GetComponent<NeedsChild>()->childAtAwake);
    holder->SetActive(true);
    EXPECT_TRUE(asleep->GetComponent<NeedsChild>()->childAtAwake);

    LogCapture capture;
    EXPECT_EQ(Object::Instantiate(std::shared_ptr<const Template>()), nullptr);
    // A null template and a function that returns null both give a null result and log one line
    // each, hence the two lines below.
    EXPECT_EQ(Object::Instantiate(Template("empty", [] { return nullptr; })), nullptr);
    EXPECT_EQ(capture.Lines().size(), 2u);
}

TEST_F(Lifecycle, LayersOutsideTheRangeAreRefused) {
    GameObject* object = GameObject::Create("a");
    // The highest layer accepted is 31. A refused value leaves the old layer in place and logs one
    // line.
    EXPECT_TRUE(object->SetLayer(31));
    LogCapture capture;
    EXPECT_FALSE(object->SetLayer(32));
    EXPECT_FALSE(object->SetLayer(-1));
    EXPECT_EQ(object->layer(), 31);
    EXPECT_EQ(capture.Lines().size(), 2u);
}

TEST_F(Lifecycle, GetComponentFamilyRespectsActivity) {
    GameObject* root = GameObject::Create("root");
    GameObject* child = GameObject::Create("child", root->transform());
    auto* childProbe = child->AddComponent<DestroyProbe>(&log, "c");
    auto* first = root->AddComponent<Recorder>(&log, "r1");
    auto* second = root->AddComponent<Recorder>(&log, "r2");

    // With two matches on one object the one added first wins, and the plural form keeps the order
    // of adding.
    EXPECT_EQ(root->GetComponent<Recorder>(), first);
    EXPECT_EQ(root->GetComponents<Recorder>(), (std::vector<Recorder*>{first, second}));
    // The root has no probe of its own, so this can only succeed by going down to the child.
    EXPECT_EQ(root->GetComponentInChildren<DestroyProbe>(), childProbe);
    EXPECT_EQ(child->GetComponentInParent<Recorder>(), first);
    EXPECT_EQ(childProbe->GetComponentInParent<Recorder>(), first);

    child->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<DestroyProbe>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<DestroyProbe>(true), childProbe);
    // The search starts on an inactive child but still succeeds: what counts is whether the object
    // holding the component is active, not the one the search starts from.
    EXPECT_EQ(child->GetComponentInParent<Recorder>(), first);
    root->SetActive(false);
    // Now the recorder's own object is inactive, so it is found only when inactive objects are
    // asked for.
    EXPECT_EQ(child->GetComponentInParent<Recorder>(), nullptr);
    EXPECT_EQ(child->GetComponentInParent<Recorder>(true), first);
}

}  // namespace
}  // namespace enginetest
