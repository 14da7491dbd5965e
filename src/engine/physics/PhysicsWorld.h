#pragma once
// PhysicsWorld: the physics of one engine (an engine extension), on a Bullet discrete
// dynamics world. Colliders and rigidbodies register while enabled; each fixed step
// (FramePhase::Physics) it syncs moved transforms, steps Bullet, writes dynamic bodies back to
// their transforms and sends the trigger and collision reports. Physics (Physics.h) is the
// public face; game code has no need of this class.
//
// Reports: after the step, every contact manifold is mapped to its pair of colliders. A pair
// counts when the matrix lets the layers collide, at least one side has a rigidbody, neither
// body has detectCollisions off and the two are not parts of the same body. A trigger pair
// begins when some contact point is at distance <= 0 and lasts while one is within
// kContactOffset; a solid pair begins within kContactOffset and lasts within twice that.
// New pairs get Enter, trigger pairs that ended get Exit. The pairs are collected first and each
// report is sent only while both colliders are still alive and in the world, so handlers may
// destroy or deactivate anything.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsRecords.h"
#include "engine/physics/RaycastHit.h"

class btBroadphaseInterface;
class btCollisionConfiguration;
class btConstraintSolver;
class btDiscreteDynamicsWorld;
class btPersistentManifold;
class btSphereShape;

namespace engine {

class Collider;
class Rigidbody;

namespace detail {
class FilteringDispatcher;
}

class PhysicsWorld {
  public:
    // Solid pairs closer than this count as touching (Bullet keeps points a little apart).
    static constexpr float kContactOffset = 0.01f;
    // Rays and casts of unlimited length stop here.
    static constexpr float kMaxQueryDistance = 10000.0f;

    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world of Engine::Current(), made on first use; nullptr when no engine exists.
    static PhysicsWorld* Current();

    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void Register(Rigidbody& rigidbody);
    void Unregister(Rigidbody& rigidbody);

    // Applies field changes and transform moves made by code. A step sync also applies
    // MovePosition/MoveRotation and forces.
    void SyncTransforms() { Sync(false); }
    // One fixed step of dt seconds: sync, simulate, write back, report.
    void Step(float dt);

    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                 RaycastHit* hit);
    std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                       int layerMask);
    bool SphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                    int layerMask, RaycastHit* hit);
    std::vector<Collider*> OverlapSphere(Vector3 position, float radius, int layerMask);

    void WakeUp(Rigidbody& rigidbody);
    void Sleep(Rigidbody& rigidbody);
    bool IsSleeping(const Rigidbody& rigidbody) const;
    void ApplyVelocityChange(Rigidbody& rigidbody, Vector3 change);

    // For the filters and queries (PhysicsFilters.cpp): the collider of a Bullet object, or of
    // one child of a body's compound; nullptr when the index is not a child.
    static Collider* Resolve(const btCollisionObject* object, int childIndex);
    // Whether the pair may make contacts and reports (see above).
    static bool PairAllowed(const detail::ColliderRecord& a, const detail::ColliderRecord& b);
    static const detail::ColliderRecord* RecordOf(const Collider* collider);
    // The layers of a Bullet object (several for a compound), as a mask.
    static std::uint32_t LayerBits(const btCollisionObject* object);

  private:
    struct Pair {
        std::uint64_t key;
        Collider* a;  // the lower instance id
        Collider* b;
        bool trigger;
        const btPersistentManifold* manifold;
    };
    enum class ReportKind { TriggerEnter, TriggerExit, CollisionEnter };
    struct Report {
        Report(ReportKind k, Collider* first, Collider* second) : kind(k), a(first), b(second) {}
        ReportKind kind;
        Ref<Collider> a;
        Ref<Collider> b;
        std::size_t contactBegin = 0;  // in contacts_, as seen from a
        std::size_t contactEnd = 0;
        Vector3 velocityA;
        Vector3 velocityB;
    };

    Rigidbody* FindAttached(const Collider& collider) const;
    void Sync(bool forStep);
    void SyncBody(detail::BodyRecord& record, bool forStep);
    void ApplyBodySettings(detail::BodyRecord& record);
    void SyncCollider(detail::ColliderRecord& record);
    void Place(detail::ColliderRecord& record, Rigidbody* attached);
    void Unplace(detail::ColliderRecord& record);
    void RebuildShape(detail::ColliderRecord& record, Vector3 scale);
    void UpdateMass(detail::BodyRecord& record);
    void AddChild(detail::BodyRecord& body, detail::ColliderRecord& record,
                  const btTransform& local);
    void RemoveChild(detail::ColliderRecord& record);
    void PurgePairs(const Collider* collider);
    void WriteBack();
    bool WasTouching(std::uint64_t key) const;
    void CollectPairs();
    void DiffPairs();
    void Deliver();
    Vector3 StepVelocity(const Collider& collider) const;

    Engine& engine_;
    std::unique_ptr<btCollisionConfiguration> configuration_;
    std::unique_ptr<detail::FilteringDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<btSphereShape> castSphere_;

    std::vector<std::unique_ptr<detail::ColliderRecord>> colliders_;
    std::vector<std::unique_ptr<detail::BodyRecord>> bodies_;

    // Report state, kept between steps so the steps do not allocate.
    std::vector<Pair> pairs_;      // touching after the last step, sorted by key
    std::vector<Pair> newPairs_;   // being collected
    std::vector<Report> reports_;  // of this step
    std::vector<ContactPoint> contacts_;
    std::vector<RaycastHit> hits_;
    bool delivering_ = false;

    FrameHookId hook_ = 0;
    // The frame hook holds this weakly, so a world gone before its engine is never called.
    std::shared_ptr<PhysicsWorld*> self_;
};

}  // namespace engine
