/*
 * Checks how transforms combine up a parent chain, how they are reparented, ordered and searched
 * by path, and how they move and turn. Each test starts from one fixture: a parent at (1, 2, 3),
 * turned 90 degrees about up and scaled by 2, with a child one unit along its local X. Many
 * expected numbers follow from that pose, so a change to the fixture means working them out again.
 * Vectors are compared within a tolerance, while pointers, indices and log line counts must match
 * exactly.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace enginetest {
namespace {

using namespace engine;

// Allows 1e-4 on each component, because turning by quaternions leaves small rounding errors.
void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

class TransformTest : public ::testing::Test {
  protected:
    TransformTest() {
        parent = GameObject::Create("parent")->transform();
        parent->SetLocalPosition({1, 2, 3});
        parent->SetLocalRotation(Quaternion::Euler(0, 90, 0));  // forward -> right
        parent->SetLocalScale({2, 2, 2});
        child = GameObject::Create("child", parent)->transform();
        child->SetLocalPosition({1, 0, 0});
    }
    // Members are built before the constructor body runs, so the engine exists by the time the
    // objects are created there.
    Engine engine;
    Transform* parent = nullptr;
    Transform* child = nullptr;
};

TEST_F(TransformTest, WorldValuesComposeScaleRotationAndPositionUpTheTree) {
    // Local +X is world back under a quarter turn about up; scaled by 2, offset by the parent.
    ExpectNear(child->position(), {1, 2, 1});
    // The child has no rotation of its own, so its directions are those of the parent's quarter
    // turn.
    ExpectNear(child->forward(), Vector3::right);
    ExpectNear(child->right(), Vector3::back);
    ExpectNear(child->lossyScale(), {2, 2, 2});

    struct Case {
        Vector3 local;
        Vector3 world;
    };
    // Scale comes first, then rotation, then the offset: local (0, 0, 1) becomes (0, 0, 2), turns
    // to (2, 0, 0) and, added to the child's (1, 2, 1), lands on (3, 2, 1).
    const Case points[] = {{{0, 0, 0}, {1, 2, 1}}, {{0, 0, 1}, {3, 2, 1}}, {{0, 1, 0}, {1, 4, 1}}};
    for (const Case& c : points) {
        ExpectNear(child->TransformPoint(c.local), c.world);
        ExpectNear(child->InverseTransformPoint(c.world), c.local);
    }
    // Directions are only rotated and keep their length; the vectors below also take the scale, so
    // length 1 becomes 2.
    ExpectNear(child->TransformDirection(Vector3::forward), Vector3::right);
    ExpectNear(child->InverseTransformDirection(Vector3::right), Vector3::forward);
    ExpectNear(child->TransformVector({0, 0, 1}), {2, 0, 0});
    ExpectNear(child->InverseTransformVector({2, 0, 0}), {0, 0, 1});
    ExpectNear(child->localToWorldMatrix().MultiplyPoint3x4({0, 0, 1}), {3, 2, 1});

    child->SetPosition({5, 5, 5});
    ExpectNear(child->position(), {5, 5, 5});
    // The world point has to be stored relative to the parent: the offset (4, 3, 2), turned back
    // and halved, gives local (-1, 1.5, 2).
    ExpectNear(child->localPosition(), parent->InverseTransformPoint({5, 5, 5}));
    // The local rotation must cancel the parent's turn, or forward would still point right.
    child->SetRotation(Quaternion::identity);
    ExpectNear(child->forward(), Vector3::forward);
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPoseOrTheLocalOne) {
    Transform* other = GameObject::Create("other")->transform();
    other->SetPosition({-4, 0, 0});

    const Vector3 world = child->position();
    // By default the world pose is kept and the local values are rewritten: world (1, 2, 1) under
    // a parent at (-4, 0, 0) becomes local (5, 2, 1).
    ASSERT_TRUE(child->SetParent(other));
    ExpectNear(child->position(), world);
    ExpectNear(child->forward(), Vector3::right);
    ExpectNear(child->lossyScale(), {2, 2, 2});
    EXPECT_EQ(parent->childCount(), 0);
    EXPECT_EQ(other->GetChild(0), child);

    child->SetLocalPosition({1, 0, 0});
    // With false the local values are kept instead, so the child moves to wherever the new parent
    // puts (1, 0, 0).
    ASSERT_TRUE(child->SetParent(parent, false));
    ExpectNear(child->localPosition(), {1, 0, 0});
    ExpectNear(child->position(), {1, 2, 1});

    // A null parent makes the child a root, and its world pose is still kept.
    ASSERT_TRUE(child->SetParent(nullptr));
    EXPECT_EQ(child->parent(), nullptr);
    ExpectNear(child->position(), {1, 2, 1});
}

TEST_F(TransformTest, AnObjectCannotBecomeItsOwnDescendant) {
    LogCapture capture;
    EXPECT_FALSE(parent->SetParent(child));
    EXPECT_FALSE(parent->SetParent(parent));
    EXPECT_EQ(parent->parent(), nullptr);
    EXPECT_EQ(child->parent(), parent);
    // One line for each of the two refused calls; the hierarchy is unchanged after both.
    EXPECT_EQ(capture.Lines().size(), 2u);
}

TEST_F(TransformTest, FindWalksChildNamesAndSeesInactiveOnes) {
    GameObject* container = GameObject::Create("container", parent);
    GameObject* bg = GameObject::Create("bg", container->transform());
    GameObject* message = GameObject::Create("message", bg->transform());
    GameObject::Create("message", bg->transform());  // a second one of the name
    bg->SetActive(false);

    // Two children are called "message"; the one created first is returned.
    EXPECT_EQ(parent->Find("container/bg/message"), message->transform());
    EXPECT_EQ(parent->Find("container"), container->transform());
    EXPECT_EQ(parent->Find("bg"), nullptr);  // only direct children at each step
    EXPECT_EQ(parent->Find("container/bg/missing"), nullptr);
    // An empty path has no steps to walk, so the search ends where it began.
    EXPECT_EQ(parent->Find(""), parent);

    // The scene-wide lookup only returns active objects.
    EXPECT_EQ(GameObject::Find("/parent/container/bg/message"), nullptr);
    bg->SetActive(true);
    EXPECT_EQ(GameObject::Find("/parent/container/bg/message"), message);
    // The leading slash is optional for a path, and a bare name also finds an object that is not a
    // root.
    EXPECT_EQ(GameObject::Find("parent/container"), container);
    EXPECT_EQ(GameObject::Find("container"), container);
    EXPECT_EQ(GameObject::Find("nobody"), nullptr);
}

TEST_F(TransformTest, SiblingOrderAndAncestry) {
    Transform* a = GameObject::Create("a", parent)->transform();
    Transform* b = GameObject::Create("b", parent)->transform();
    EXPECT_EQ(child->GetSiblingIndex(), 0);
    EXPECT_EQ(b->GetSiblingIndex(), 2);

    // The order goes from child, a, b to b, child, a. Index 99 is then cut to the last place,
    // which gives b, a, child.
    b->SetAsFirstSibling();
    EXPECT_EQ(parent->GetChild(0), b);
    EXPECT_EQ(parent->GetChild(1), child);
    child->SetSiblingIndex(99);
    EXPECT_EQ(parent->GetChild(2), child);
    EXPECT_EQ(a->GetSiblingIndex(), 1);
    EXPECT_EQ(parent->GetChild(3), nullptr);
    EXPECT_EQ(parent->GetChild(-1), nullptr);

    Transform* grandchild = GameObject::Create("g", child)->transform();
    EXPECT_TRUE(grandchild->IsChildOf(parent));
    // A transform counts as a child of itself.
    EXPECT_TRUE(grandchild->IsChildOf(grandchild));
    EXPECT_FALSE(parent->IsChildOf(grandchild));
    EXPECT_FALSE(a->IsChildOf(child));
    EXPECT_EQ(grandchild->root(), parent);
}

TEST_F(TransformTest, RotateTranslateAndLookAt) {
    Transform* t = GameObject::Create("t")->transform();
    t->Translate({0, 0, 2});
    ExpectNear(t->position(), {0, 0, 2});
    t->Rotate(0, 90, 0);
    t->Translate({0, 0, 1});  // along its own forward, now world right
    ExpectNear(t->position(), {1, 0, 2});
    // World space ignores the object's own rotation, so z goes from 2 to 3 although forward now
    // points right.
    t->Translate({0, 0, 1}, Space::World);
    ExpectNear(t->position(), {1, 0, 3});
    t->Rotate(Vector3::up, -90, Space::World);
    ExpectNear(t->forward(), Vector3::forward);

    // The target differs from the position (1, 0, 3) only in z, so the direction is exactly back.
    t->LookAt(Vector3{1, 0, -10});
    ExpectNear(t->forward(), Vector3::back);
    t->LookAt(t->position());  // no direction: left as it was
    ExpectNear(t->forward(), Vector3::back);

    t->SetPosition({1, 0, 0});
    t->SetRotation(Quaternion::identity);
    // Both the position and the facing turn about the pivot: (1, 0, 0) swings to (0, 0, -1), and
    // forward becomes right.
    t->RotateAround(Vector3::zero, Vector3::up, 90);
    ExpectNear(t->position(), {0, 0, -1});
    ExpectNear(t->forward(), Vector3::right);
}

}  // namespace
}  // namespace enginetest
