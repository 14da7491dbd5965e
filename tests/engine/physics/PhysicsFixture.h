/*
 * Gives physics tests a common base: a test derives from PhysicsTest, builds objects with its
 * static helpers and moves time on with Run or engine.Step. Reporter components attached to those
 * objects turn engine callbacks into Entry records, appended to the shared log in the order the
 * callbacks arrive. The test then reads the log by index or tallies it with Count. The helpers
 * return raw pointers that the fixture neither keeps nor frees.
 */
#pragma once
// Small scenes for the physics tests: an engine on the manual clock, boxes and spheres, and a
// component that writes down the reports it gets. The project settings (matrix, gravity,
// queriesHitTriggers) are restored after each test.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace physics_test {

using engine::Vector3;

// For "fixed" entries other stays empty, and collision is filled in only for "collision" entries.
struct Entry {
    std::string what;  // "enter", "exit", "collision", "fixed"
    std::string self;
    std::string other;
    float fixedTime = 0;
    engine::Collision collision;
};

// Writes every report its object gets into a shared list.
class Reporter : public engine::Component {
  public:
    explicit Reporter(std::vector<Entry>* log, bool logFixed = false)
        : log_(log), logFixed_(logFixed) {}
    void OnTriggerEnter(engine::Collider* other) override { Add("enter", other); }
    void OnTriggerExit(engine::Collider* other) override { Add("exit", other); }
    void OnCollisionEnter(const engine::Collision& collision) override {
        Add("collision", collision.collider).collision = collision;
    }
    void FixedUpdate() override {
        if (logFixed_)
            log_->push_back({"fixed", name(), "", engine::Time::fixedTime(), {}});
    }

  private:
    // The returned reference points into the vector, so the next push_back may invalidate it.
    // OnCollisionEnter writes through it at once and does not keep it.
    Entry& Add(const char* what, engine::Collider* other) {
        log_->push_back({what, name(), other->name(), engine::Time::fixedTime(), {}});
        return log_->back();
    }
    std::vector<Entry>* log_;
    bool logFixed_;
};

class PhysicsTest : public ::testing::Test {
  protected:
    // A destructor body runs before the members are destroyed, so the engine still exists while
    // these static settings are put back. It also runs when an ASSERT has ended the test early.
    ~PhysicsTest() override {
        engine::Physics::ResetLayerCollisionMatrix();
        engine::Physics::SetGravity({0.0f, -9.81f, 0.0f});
        engine::Physics::queriesHitTriggers = true;
    }

    static engine::BoxCollider* Box(const std::string& name, Vector3 position,
                                    Vector3 size = Vector3::one, int layer = 0,
                                    bool trigger = false) {
        engine::GameObject* object = engine::GameObject::Create(name);
        object->transform()->SetPosition(position);
        object->SetLayer(layer);
        auto* box = object->AddComponent<engine::BoxCollider>();
        box->size = size;
        box->isTrigger = trigger;
        return box;
    }
    static engine::SphereCollider* Sphere(const std::string& name, Vector3 position,
                                          float radius = 0.5f, int layer = 0) {
        engine::GameObject* object = engine::GameObject::Create(name);
        object->transform()->SetPosition(position);
        object->SetLayer(layer);
        auto* sphere = object->AddComponent<engine::SphereCollider>();
        sphere->radius = radius;
        return sphere;
    }
    static engine::Rigidbody* Body(engine::Collider* collider, bool kinematic = false) {
        auto* body = collider->gameObject()->AddComponent<engine::Rigidbody>();
        body->isKinematic = kinematic;
        return body;
    }
    // Each frame is a thirtieth of a second, so Run(60) covers two seconds.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i)
            engine.Step(1.0f / 30.0f);
    }
    static int Count(const std::vector<Entry>& log, const std::string& what,
                     const std::string& self) {
        int n = 0;
        // The comparisons bind tighter than && and that tighter than ?:, so an entry counts only
        // when both the kind and the reporting object match.
        for (const Entry& e : log)
            n += e.what == what && e.self == self ? 1 : 0;
        return n;
    }

    std::vector<Entry> log;  // before the engine: its teardown still runs the components
    engine::Engine engine;
};

}  // namespace physics_test
