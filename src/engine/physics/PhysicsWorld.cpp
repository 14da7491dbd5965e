/*
 * Runs one Bullet world per engine and keeps it matched to the engine's transforms and component
 * fields. Registration only makes records; the next sync gives a collider its shape, either as a
 * child of its body's compound or as an object of its own. A step goes in a fixed order: sync in,
 * simulate, write back, gather touching pairs, compare them with the previous step's, deliver
 * reports. Records and pose chains are the shared state: a transform written here must also be
 * captured there, or the next sync takes it for a move made by code.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <btBulletDynamicsCommon.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/FilteringDispatcher.h"
#include "engine/physics/PhysicsSettings.h"

namespace engine {

using detail::BodyRecord;
using detail::ColliderRecord;
using detail::FromBt;
using detail::PhysicsSettings;
using detail::PoseChain;
using detail::ToBt;

namespace {

// Lower limit for a dynamic body's mass. Bullet treats a mass of zero as immovable, so a mass of 0
// or below becomes 0.0001 instead.
constexpr float kMinMass = 1e-4f;
constexpr float kSleepLinear = 0.05f;
constexpr float kSleepAngular = 0.05f;

// Exact on purpose: it detects whether a field was written since it was last applied, and a
// tolerance would swallow small changes.
bool Same(Vector3 a, Vector3 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Packs the two ids into one sortable key, a in the upper half and b in the lower. Ids 3 and 7
// give 0x0000000300000007. The casts to 32 bits keep a negative id from spreading its sign into
// the other half. Callers must pass the smaller id first, or one pair would have two keys.
std::uint64_t PairKey(const Collider* a, const Collider* b) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(a->GetInstanceID())) << 32 |
           static_cast<std::uint32_t>(b->GetInstanceID());
}

// Where the collider's shape sits in the world: its transform, moved by the scaled centre.
btTransform ShapePose(const Collider& collider, const ColliderRecord& record) {
    // Reads centre and scale from the record, so Place has to store both before it calls this. A
    // centre of (0, 1, 0) under scale (2, 3, 2) becomes an offset of (0, 3, 0), which is then
    // turned by the rotation.
    const Transform* transform = collider.transform();
    const Quaternion rotation = transform->rotation();
    const Vector3 offset = rotation * Vector3::Scale(record.params.center, record.scale);
    return ToBt(transform->position() + offset, rotation);
}

// Leaves the scale out, since Bullet transforms are rigid; the scale is built into the shape
// instead.
btTransform TransformPose(const Transform* transform) {
    return ToBt(transform->position(), transform->rotation());
}

// Positions match within 1e-6 units, as the squared distance is compared. The dot product is taken
// as an absolute value because a quaternion and its negative are the same rotation.
bool Near(const btTransform& a, const btTransform& b) {
    return (a.getOrigin() - b.getOrigin()).length2() < 1e-12f &&
           std::abs(a.getRotation().dot(b.getRotation())) > 1.0f - 1e-7f;
}

}  // namespace

// The parts are built in dependency order: the dispatcher takes the configuration and the Bullet
// world takes all four as raw pointers, so they must outlive it.
PhysicsWorld::PhysicsWorld(Engine& engine)
    : engine_(engine), self_(std::make_shared<PhysicsWorld*>(this)) {
    configuration_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<detail::FilteringDispatcher>(configuration_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                       solver_.get(), configuration_.get());
    // Static colliders update their bounds when the sync moves them, not on every step.
    world_->setForceUpdateAllAabbs(false);
    // Code teleports bodies into walls (a tank driven by its transform); push them out within
    // a step or two, by position only, so they neither sink in nor bounce off.
    world_->getSolverInfo().m_erp2 = 0.8f;
    // Overlaps deeper than the slop are then all solved by split impulse, which corrects position
    // without adding to the body's velocity. Bullet's default threshold would leave shallow ones
    // to the ordinary solver.
    world_->getSolverInfo().m_splitImpulsePenetrationThreshold = 0.0f;
    // Resting bodies stay this deep in what they rest on. Exactly touching bounds would let
    // Bullet drop a compound child's contact every few steps, and the pair would begin anew.
    world_->getSolverInfo().m_linearSlop = 0.005f;
    castSphere_ = std::make_unique<btSphereShape>(0.5f);
    // The hook holds only a weak reference, so if it is called after the world is gone the lock
    // fails and nothing runs.
    hook_ = engine.AddFrameHook(FramePhase::Physics, [weak = std::weak_ptr<PhysicsWorld*>(self_)] {
        if (auto self = weak.lock())
            (*self)->Step(Time::fixedDeltaTime());
    });
}

// Taking the last record each time makes Unregister a plain pop. Colliders go before bodies,
// because removing a body's last child also takes the body out of Bullet.
PhysicsWorld::~PhysicsWorld() {
    // Objects are normally gone before the extensions; anything left leaves Bullet first.
    while (!colliders_.empty())
        Unregister(*colliders_.back()->collider);
    while (!bodies_.empty())
        Unregister(*bodies_.back()->rigidbody);
}

// Gives nullptr without a current engine, which the callers in Physics test for.
PhysicsWorld* PhysicsWorld::Current() {
    Engine* engine = Engine::Current();
    return engine != nullptr ? &engine->Extension<PhysicsWorld>() : nullptr;
}

// --- registration

Rigidbody* PhysicsWorld::FindAttached(const Collider& collider) const {
    // Starts at the collider's own object and walks up, so the nearest rigidbody wins. One that is
    // not registered with this world is passed over and the search goes on above it.
    for (const Transform* t = collider.transform(); t != nullptr; t = t->parent()) {
        Rigidbody* rigidbody = t->gameObject()->GetComponent<Rigidbody>();
        if (rigidbody != nullptr && rigidbody->record_ != nullptr && rigidbody->world_ == this)
            return rigidbody;
    }
    return nullptr;
}

// Only creates the record. It starts dirty, so the next sync finds the owner and builds the shape.
// A second call does nothing, which keeps one record per collider.
void PhysicsWorld::Register(Collider& collider) {
    if (collider.record_ != nullptr)
        return;
    auto record = std::make_unique<ColliderRecord>();
    record->collider = &collider;
    record->transform = collider.transform();
    record->index = colliders_.size();
    collider.record_ = record.get();
    collider.world_ = this;
    colliders_.push_back(std::move(record));
}

// Bullet must let go of the shape and object first, as both are owned by the record. The touching
// pairs hold plain collider pointers, so they are dropped as well; no exit report follows from
// that.
void PhysicsWorld::Unregister(Collider& collider) {
    ColliderRecord* record = collider.record_;
    if (record == nullptr || collider.world_ != this)
        return;
    Unplace(*record);
    PurgePairs(&collider);
    const std::size_t index = record->index;
    collider.record_ = nullptr;
    collider.world_ = nullptr;
    // Fills the gap with the last record instead of shifting the list. Removing index 1 of 4 moves
    // the record at 3 into slot 1 and corrects its index. The move destroys the removed record, so
    // its index was copied beforehand. When it is already the last one, pop_back alone destroys
    // it.
    if (index + 1 != colliders_.size()) {
        colliders_[index] = std::move(colliders_.back());
        colliders_[index]->index = index;
    }
    colliders_.pop_back();
}

// Creates the Bullet body around an empty compound but does not add it to the world; AddChild does
// that with the first collider. The mass of 1 is a placeholder until ApplyBodySettings runs in the
// next sync.
void PhysicsWorld::Register(Rigidbody& rigidbody) {
    if (rigidbody.record_ != nullptr)
        return;
    auto record = std::make_unique<BodyRecord>();
    record->rigidbody = &rigidbody;
    record->index = bodies_.size();
    record->compound = std::make_unique<btCompoundShape>(true, 0);
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, record->compound.get());
    record->body = std::make_unique<btRigidBody>(info);
    record->body->setUserPointer(record.get());
    record->body->setUserIndex(detail::kBodyRecord);
    // Without this flag addRigidBody would replace the body's own gravity with that of the Bullet
    // world.
    record->body->setFlags(record->body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    record->body->setSleepingThresholds(kSleepLinear, kSleepAngular);
    rigidbody.record_ = record.get();
    rigidbody.world_ = this;
    bodies_.push_back(std::move(record));
    // The colliders on and below it may belong to it from now on.
    for (Collider* collider : rigidbody.gameObject()->GetComponentsInChildren<Collider>(true)) {
        if (collider->record_ != nullptr)
            collider->record_->dirty = true;
    }
}

// Detaches the body's colliders before the body is destroyed, including triggers and meshes, which
// are objects of their own but still name it as their owner.
void PhysicsWorld::Unregister(Rigidbody& rigidbody) {
    BodyRecord* record = rigidbody.record_;
    if (record == nullptr || rigidbody.world_ != this)
        return;
    // Its colliders turn static (or join a body further up) at the next sync.
    for (const auto& collider : colliders_) {
        if (collider->attached == &rigidbody) {
            Unplace(*collider);
            PurgePairs(collider->collider);
            collider->attached = nullptr;
            collider->dirty = true;
        }
    }
    if (record->inWorld)
        world_->removeRigidBody(record->body.get());
    const std::size_t index = record->index;
    // From here on FindAttached skips this rigidbody although the component may still be on its
    // object, so the dirty colliders cannot attach to it again.
    rigidbody.record_ = nullptr;
    rigidbody.world_ = nullptr;
    if (index + 1 != bodies_.size()) {
        bodies_[index] = std::move(bodies_.back());
        bodies_[index]->index = index;
    }
    bodies_.pop_back();
}

// --- sync

void PhysicsWorld::Sync(bool forStep) {
    // Bodies first: compound children are placed relative to their body.
    for (const auto& body : bodies_)
        SyncBody(*body, forStep);
    // Placing a collider can add bodies to Bullet or remove them, but it does not change this
    // list, so the loop stays valid.
    for (const auto& collider : colliders_)
        SyncCollider(*collider);
}

// Brings one body up to date. Settings and teleports are applied on each sync; pending moves and
// forces wait for a step, so a sync made between steps cannot use them up early.
void PhysicsWorld::SyncBody(BodyRecord& record, bool forStep) {
    Rigidbody& rigidbody = *record.rigidbody;
    btRigidBody& body = *record.body;
    // Comes first because the code below relies on the kinematic flag and mass in the record being
    // current.
    ApplyBodySettings(record);
    const Transform* transform = rigidbody.transform();
    if (record.chain.Compare(transform) != PoseChain::Change::None) {
        // Moved by code: a teleport. A kinematic body keeps its last stepped pose as the
        // start of its motion, so the step gives it the velocity that pushes others.
        const btTransform pose = TransformPose(transform);
        body.setWorldTransform(pose);
        if (!record.kinematic)
            body.setInterpolationWorldTransform(pose);
        // Remembers the pose just taken over. Without it the same move would count as a teleport
        // again at the next sync and wake the body each time.
        record.chain.Capture(transform);
        body.activate(true);
        if (record.inWorld)
            world_->updateSingleAabb(&body);
    }
    if (!forStep)
        return;
    // Starts from the body's present pose, so a position given alone keeps the rotation and the
    // reverse. For a kinematic body the interpolation pose stays behind, and Bullet derives a
    // velocity from the difference: 0.1 units in a step of 0.02 s gives 5 units per second.
    if (rigidbody.pendingPosition_ || rigidbody.pendingRotation_) {
        btTransform pose = body.getWorldTransform();
        if (rigidbody.pendingPosition_)
            pose.setOrigin(ToBt(*rigidbody.pendingPosition_));
        if (rigidbody.pendingRotation_)
            pose.setRotation(ToBt(*rigidbody.pendingRotation_));
        rigidbody.pendingPosition_.reset();
        rigidbody.pendingRotation_.reset();
        body.setWorldTransform(pose);
        if (!record.kinematic)
            body.setInterpolationWorldTransform(pose);
        body.activate(true);
        // The transform has not seen this move yet; the flag makes WriteBack copy it even if the
        // body is kinematic or asleep.
        record.writePoseAfterStep = true;
    }
    // The pending value is an acceleration, so it is multiplied by the mass to get a force. A
    // value of 10 on a mass of 2 applies 20, which adds 0.2 to the velocity over 0.02 s. A
    // kinematic body discards it.
    if (!Same(rigidbody.pendingForce_, Vector3::zero)) {
        if (!record.kinematic) {
            body.applyCentralForce(ToBt(rigidbody.pendingForce_ * record.mass));
            body.activate(true);
        }
        rigidbody.pendingForce_ = Vector3::zero;
    }
    // Read after the settings were applied, so it includes velocities written by code. After the
    // step a contact may already have stopped the body, and the impact speed would be lost.
    record.stepStartVelocity = rigidbody.velocity;
}

// Compares the component's public fields with the copies last applied and passes on only the
// differences, which is how plain field writes reach Bullet. The order counts: the constraints
// must set the axis factors before the velocities are scaled by them.
void PhysicsWorld::ApplyBodySettings(BodyRecord& record) {
    Rigidbody& rigidbody = *record.rigidbody;
    btRigidBody& body = *record.body;
    const PhysicsSettings& settings = PhysicsSettings::Get();
    const float mass = std::max(rigidbody.mass, kMinMass);
    const bool massChanged =
        !record.settingsApplied || mass != record.mass || rigidbody.isKinematic != record.kinematic;
    if (massChanged) {
        record.mass = mass;
        record.kinematic = rigidbody.isKinematic;
        UpdateMass(record);
    }
    // Also wakes the body, as a sleeping one would otherwise hang in place after gravity changes.
    if (massChanged || rigidbody.useGravity != record.useGravity ||
        record.gravityRevision != settings.gravityRevision) {
        record.useGravity = rigidbody.useGravity;
        record.gravityRevision = settings.gravityRevision;
        body.setGravity(record.useGravity ? ToBt(settings.gravity) : btVector3(0, 0, 0));
        body.activate(true);
    }
    // Bullet scales velocity by (1 - damping) to the power dt. A drag of 1 gives a damping of
    // about 0.632, and a step of 0.02 s then keeps e^-0.02, about 0.98 of the velocity. Negative
    // drag counts as zero.
    if (rigidbody.drag != record.drag || rigidbody.angularDrag != record.angularDrag) {
        record.drag = rigidbody.drag;
        record.angularDrag = rigidbody.angularDrag;
        // Bullet damps by a fraction per second; drag is a rate, as in v' = -drag * v.
        body.setDamping(1.0f - std::exp(-std::max(record.drag, 0.0f)),
                        1.0f - std::exp(-std::max(record.angularDrag, 0.0f)));
    }
    if (massChanged || rigidbody.constraints != record.constraints) {
        using C = RigidbodyConstraints;
        const C c = rigidbody.constraints;
        record.constraints = c;
        auto factor = [c](C flag) { return HasConstraint(c, flag) ? 0.0f : 1.0f; };
        body.setLinearFactor(btVector3(factor(C::FreezePositionX), factor(C::FreezePositionY),
                                       factor(C::FreezePositionZ)));
        body.setAngularFactor(btVector3(factor(C::FreezeRotationX), factor(C::FreezeRotationY),
                                        factor(C::FreezeRotationZ)));
        // A frozen axis also stops the motion it had.
        record.velocity = Vector3::zero;
        // Clearing the recorded copies makes the checks below see the component's velocities as
        // new and apply them again through the factors. With Y frozen, a velocity of (3, 2, 0)
        // comes back as (3, 0, 0), so free axes keep their motion.
        record.angularVelocity = Vector3::zero;
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    }
    // Velocities written by code; frozen axes keep none.
    if (!Same(rigidbody.velocity, record.velocity)) {
        rigidbody.velocity = Vector3::Scale(rigidbody.velocity, FromBt(body.getLinearFactor()));
        record.velocity = rigidbody.velocity;
        body.setLinearVelocity(ToBt(record.velocity));
        body.activate(true);
    }
    if (!Same(rigidbody.angularVelocity, record.angularVelocity)) {
        rigidbody.angularVelocity =
            Vector3::Scale(rigidbody.angularVelocity, FromBt(body.getAngularFactor()));
        record.angularVelocity = rigidbody.angularVelocity;
        body.setAngularVelocity(ToBt(record.angularVelocity));
        body.activate(true);
    }
    record.settingsApplied = true;
}

// Runs when mass or kinematic state changes and whenever a child joins or leaves, since the
// inertia depends on the children. It works from the record's values, not from the component's
// fields.
void PhysicsWorld::UpdateMass(BodyRecord& record) {
    btRigidBody& body = *record.body;
    const int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                                   btCollisionObject::CF_STATIC_OBJECT);
    if (record.kinematic) {
        // A mass of zero makes Bullet set the static flag. The flags saved above do not have it,
        // so writing them back afterwards leaves the body kinematic only.
        body.setMassProps(0.0f, btVector3(0, 0, 0));
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Keeps a kinematic body awake, so its pairs with sleeping or static objects are still
        // tested.
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        btVector3 inertia(0, 0, 0);
        // An empty compound has no extent to compute inertia from. The zero vector stays, which
        // Bullet takes as no rotation from torque.
        if (record.compound->getNumChildShapes() > 0)
            record.compound->calculateLocalInertia(record.mass, inertia);
        body.setMassProps(record.mass, inertia);
        body.setCollisionFlags(flags);
        // A plain setActivationState is ignored in this state, so a body that stops being
        // kinematic has to be forced out of it before it can ever sleep.
        if (body.getActivationState() == DISABLE_DEACTIVATION)
            body.forceActivationState(ACTIVE_TAG);
        body.activate(true);
    }
    // setMassProps changes only the local inertia; this renews the world-space one derived from
    // it.
    body.updateInertiaTensor();
    // setMassProps rescales Bullet's stored gravity force; set the acceleration again.
    const PhysicsSettings& settings = PhysicsSettings::Get();
    body.setGravity(record.useGravity ? ToBt(settings.gravity) : btVector3(0, 0, 0));
}

// Picks the cheapest update that is enough: nothing, a new pose, or a full Place. The owner is
// looked up again only for a dirty or reparented collider, because that means walking up the
// hierarchy. Parameters are compared each time, so a changed radius or mesh revision is noticed
// without a call from the component.
void PhysicsWorld::SyncCollider(ColliderRecord& record) {
    const Collider& collider = *record.collider;
    const Transform* transform = record.transform;
    const PoseChain::Change change = record.chain.Compare(transform);
    Rigidbody* attached = record.attached;
    if (record.dirty || change == PoseChain::Change::Reparented)
        attached = FindAttached(collider);
    if (record.dirty || attached != record.attached || collider.isTrigger != record.trigger ||
        collider.shapeParams() != record.params) {
        Place(record, attached);
        return;
    }
    if (change == PoseChain::Change::None)
        return;
    // Scale is built into the shape, so a new scale needs a new shape and not just a new pose.
    if (!Same(transform->lossyScale(), record.scale)) {
        Place(record, attached);
        return;
    }
    record.chain.Capture(transform);
    const btTransform pose = ShapePose(collider, record);
    if (record.object != nullptr) {
        record.object->setWorldTransform(pose);
        world_->updateSingleAabb(record.object.get());
    } else if (record.body != nullptr) {
        BodyRecord& body = *record.body;
        // Expresses the shape's pose in the body's space. With an unrotated body at (10, 0, 0) and
        // the shape at (12, 0, 0) the child sits at (2, 0, 0). When the whole body moves, both
        // poses move together and the result differs only by rounding, which Near filters out.
        const btTransform local = TransformPose(body.rigidbody->transform()).inverseTimes(pose);
        if (!Near(local, body.compound->getChildTransform(record.childIndex))) {
            body.compound->updateChildTransform(record.childIndex, local, true);
            if (body.inWorld)
                world_->updateSingleAabb(body.body.get());
        }
    }
}

// Rebuilds the collider's presence in Bullet from nothing: remove the old one, record the present
// state, create the shape, then add it as a child or as an object. The state is recorded before
// the shape is made, so a collider without a shape is not retried until something changes.
void PhysicsWorld::Place(ColliderRecord& record, Rigidbody* attached) {
    Collider& collider = *record.collider;
    // Must be read before Unplace, which clears both members.
    const bool wasPlaced = record.object != nullptr || record.body != nullptr;
    const bool meaningChanged = attached != record.attached || collider.isTrigger != record.trigger;
    Unplace(record);
    // A collider that changes body or turns into a trigger starts its pairs afresh.
    if (wasPlaced && meaningChanged)
        PurgePairs(&collider);
    const Transform* transform = collider.transform();
    record.dirty = false;
    record.attached = attached;
    record.trigger = collider.isTrigger;
    record.params = collider.shapeParams();
    record.scale = transform->lossyScale();
    record.chain.Capture(transform);
    record.shape = collider.CreateShape(record.scale);
    if (record.shape == nullptr)
        return;
    record.shape->setUserPointer(&record);
    const btTransform pose = ShapePose(collider, record);
    BodyRecord* body = attached != nullptr ? attached->record_ : nullptr;
    // Only solid convex shapes join the compound. A trigger needs the no-response flag, which
    // Bullet keeps per object and not per child, and a concave mesh cannot be simulated as part of
    // a moving body.
    if (body != nullptr && !record.trigger && !record.shape->isConcave()) {
        AddChild(*body, record, TransformPose(attached->transform()).inverseTimes(pose));
        return;
    }
    record.object = std::make_unique<btCollisionObject>();
    btCollisionObject& object = *record.object;
    object.setCollisionShape(record.shape.get());
    object.setWorldTransform(pose);
    object.setUserPointer(&record);
    object.setUserIndex(detail::kColliderRecord);
    int flags = record.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    if (attached != nullptr) {
        // Follows its body's transform; never simulated itself.
        object.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        world_->addCollisionObject(&object, btBroadphaseProxy::DefaultFilter,
                                   btBroadphaseProxy::AllFilter);
        // An object that stays active keeps its pairs tested even when the other side sleeps or is
        // static.
        object.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        object.setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
        // The mask leaves out the static group, so pairs of two static colliders are dropped in
        // the broad phase.
        world_->addCollisionObject(&object, btBroadphaseProxy::StaticFilter,
                                   btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        // Bullet skips a pair when both sides are inactive, so a sleeping body resting on this
        // collider costs no narrow-phase work.
        object.forceActivationState(ISLAND_SLEEPING);
    }
}

// Does nothing for a collider that was never placed. The shape goes last, because the object and
// the compound refer to it by raw pointer.
void PhysicsWorld::Unplace(ColliderRecord& record) {
    if (record.object != nullptr) {
        world_->removeCollisionObject(record.object.get());
        record.object.reset();
    }
    if (record.body != nullptr)
        RemoveChild(record);
    record.shape.reset();
}

void PhysicsWorld::AddChild(BodyRecord& body, ColliderRecord& record, const btTransform& local) {
    // Bullet appends the child, so its index equals the size of the children list before the push.
    // The two lists must stay in the same order, as contacts are mapped back by that index.
    body.compound->addChildShape(local, record.shape.get());
    record.body = &body;
    record.childIndex = static_cast<int>(body.children.size());
    body.children.push_back(&record);
    // The first child brings the body into the world. Its pose is taken from the transform and
    // captured, so the next sync does not see a teleport.
    if (!body.inWorld) {
        const btTransform pose = TransformPose(body.rigidbody->transform());
        body.body->setWorldTransform(pose);
        body.body->setInterpolationWorldTransform(pose);
        world_->addRigidBody(body.body.get(), btBroadphaseProxy::DefaultFilter,
                             btBroadphaseProxy::AllFilter);
        body.inWorld = true;
        body.chain.Capture(body.rigidbody->transform());
    }
    UpdateMass(body);
    world_->updateSingleAabb(body.body.get());
}

// Example: with children A, B, C, removing A leaves C, B in both lists and gives C index 0.
void PhysicsWorld::RemoveChild(ColliderRecord& record) {
    BodyRecord& body = *record.body;
    const auto index = static_cast<std::size_t>(record.childIndex);
    // Bullet moves the last child into the freed slot; the list follows it.
    body.compound->removeChildShapeByIndex(record.childIndex);
    body.children[index] = body.children.back();
    body.children[index]->childIndex = static_cast<int>(index);
    body.children.pop_back();
    record.body = nullptr;
    // Has to follow the reindexing above, which writes to this same record when it was the last
    // child.
    record.childIndex = -1;
    // A body without colliders leaves Bullet's world but keeps its Bullet object, so a later
    // AddChild can bring it back.
    if (body.children.empty()) {
        if (body.inWorld) {
            world_->removeRigidBody(body.body.get());
            body.inWorld = false;
        }
        return;
    }
    UpdateMass(body);
    if (body.inWorld)
        world_->updateSingleAabb(body.body.get());
}

// --- step

void PhysicsWorld::Step(float dt) {
    // Written as a negation so that NaN is refused as well as zero and negative times. A step
    // started from inside a report callback is refused too, as it would clear the lists Deliver is
    // reading.
    if (!(dt > 0.0f) || delivering_)
        return;
    Sync(true);
    // With zero substeps Bullet advances once by exactly dt and carries no remainder over, so the
    // poses read afterwards are the simulated ones.
    world_->stepSimulation(dt, 0, dt);
    // Comes before the reports, so callbacks already see the transforms of this step.
    WriteBack();
    CollectPairs();
    DiffPairs();
    Deliver();
}

// Copies results from Bullet to the components. Sleeping bodies leave their transforms alone, and
// a kinematic one writes only after MovePosition or MoveRotation, as otherwise its transform is
// the source.
void PhysicsWorld::WriteBack() {
    for (const auto& record : bodies_) {
        if (!record->inWorld)
            continue;
        Rigidbody& rigidbody = *record->rigidbody;
        btRigidBody& body = *record->body;
        const bool write = record->kinematic ? record->writePoseAfterStep
                                             : body.isActive() || record->writePoseAfterStep;
        record->writePoseAfterStep = false;
        if (write) {
            Transform* transform = rigidbody.transform();
            const btTransform& pose = body.getWorldTransform();
            // A body that may not turn keeps the rotation code gave it, bit for bit.
            if ((record->constraints & RigidbodyConstraints::FreezeRotation) ==
                RigidbodyConstraints::FreezeRotation)
                transform->SetPosition(FromBt(pose.getOrigin()));
            else
                transform->SetPositionAndRotation(FromBt(pose.getOrigin()),
                                                  FromBt(pose.getRotation()));
            // Marks the pose as known; otherwise the next sync would treat the simulation's own
            // result as a teleport.
            record->chain.Capture(transform);
        }
        if (!record->kinematic) {
            // Component and record get the same value, so a later difference can only come from
            // code writing the field.
            rigidbody.velocity = record->velocity = FromBt(body.getLinearVelocity());
            rigidbody.angularVelocity = record->angularVelocity = FromBt(body.getAngularVelocity());
        }
    }
}

// --- reports

Collider* PhysicsWorld::Resolve(const btCollisionObject* object, int childIndex) {
    // A lone collider is its own answer, and the index is ignored; for a mesh it may be a triangle
    // number.
    if (object->getUserIndex() == detail::kColliderRecord)
        return static_cast<const ColliderRecord*>(object->getUserPointer())->collider;
    if (object->getUserIndex() == detail::kBodyRecord) {
        const auto* body = static_cast<const BodyRecord*>(object->getUserPointer());
        // For a body the contact's index is the compound child. An index outside the list gives
        // nullptr, and CollectPairs skips such a point.
        if (childIndex >= 0 && static_cast<std::size_t>(childIndex) < body->children.size())
            return body->children[static_cast<std::size_t>(childIndex)]->collider;
    }
    return nullptr;
}

// At least one side needs a rigidbody, the two must not share one, neither may have
// detectCollisions off, and their layers must collide. The dispatcher, its child callback and
// CollectPairs all use it.
bool PhysicsWorld::PairAllowed(const ColliderRecord& a, const ColliderRecord& b) {
    if (a.attached == nullptr && b.attached == nullptr)
        return false;
    if (a.attached == b.attached)
        return false;
    if ((a.attached != nullptr && !a.attached->detectCollisions) ||
        (b.attached != nullptr && !b.attached->detectCollisions))
        return false;
    return PhysicsSettings::Get().Collide(a.collider->gameObject()->layer(),
                                          b.collider->gameObject()->layer());
}

// Gives the layers present in an object as a mask: children on layers 0 and 3 give 9. An object
// with no known record gives 0, which collides with nothing.
std::uint32_t PhysicsWorld::LayerBits(const btCollisionObject* object) {
    if (object->getUserIndex() == detail::kColliderRecord) {
        const auto* record = static_cast<const ColliderRecord*>(object->getUserPointer());
        return 1u << record->collider->gameObject()->layer();
    }
    std::uint32_t bits = 0;
    if (object->getUserIndex() == detail::kBodyRecord) {
        for (const ColliderRecord* child :
             static_cast<const BodyRecord*>(object->getUserPointer())->children)
            bits |= 1u << child->collider->gameObject()->layer();
    }
    return bits;
}

// Forgets the collider's contacts without an exit report. If it still touches something at the
// next step, that pair begins anew. Erasing keeps the remaining order, which WasTouching needs.
void PhysicsWorld::PurgePairs(const Collider* collider) {
    std::erase_if(pairs_, [collider](const Pair& p) { return p.a == collider || p.b == collider; });
}

// Binary search, which requires the pairs to be sorted by key. While CollectPairs runs, the list
// still holds the previous step's pairs.
bool PhysicsWorld::WasTouching(std::uint64_t key) const {
    const auto found = std::lower_bound(pairs_.begin(), pairs_.end(), key,
                                        [](const Pair& p, std::uint64_t k) { return p.key < k; });
    return found != pairs_.end() && found->key == key;
}

// Builds this step's list of touching pairs from Bullet's contact manifolds. One qualifying point
// is enough, so a manifold adds at most one pair.
void PhysicsWorld::CollectPairs() {
    newPairs_.clear();
    const int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* manifold = dispatcher_->getManifoldByIndexInternal(i);
        const int points = manifold->getNumContacts();
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& point = manifold->getContactPoint(j);
            Collider* a = Resolve(manifold->getBody0(), point.m_index0);
            Collider* b = Resolve(manifold->getBody1(), point.m_index1);
            if (a == nullptr || b == nullptr || a == b)
                continue;
            // The lower id goes first, so a pair has the same key whichever way Bullet orders its
            // bodies.
            if (a->GetInstanceID() > b->GetInstanceID())
                std::swap(a, b);
            const bool trigger = a->record_->trigger || b->record_->trigger;
            const std::uint64_t key = PairKey(a, b);
            // A pair begins at a closer distance than it ends at, so resting contacts that
            // jitter by a millimetre do not begin again and again.
            const bool touching = WasTouching(key);
            // With contact offset d, a solid pair begins at a distance up to d and lasts up to 2d.
            // A trigger pair begins at 0 and lasts up to d.
            const float reach = trigger ? (touching ? kContactOffset : 0.0f)
                                        : (touching ? 2.0f * kContactOffset : kContactOffset);
            // The rules are tested again because a manifold from an earlier step can still be
            // there after a layer or detectCollisions change.
            if (point.getDistance() > reach || !PairAllowed(*a->record_, *b->record_))
                continue;
            // The manifold pointer is good only until Bullet changes its contacts, so DiffPairs
            // uses it right away and only for pairs that just began.
            newPairs_.push_back({key, a, b, trigger, manifold});
            break;
        }
    }
    // Sorting brings equal keys together for unique and is also what WasTouching and the merge in
    // DiffPairs depend on.
    std::sort(newPairs_.begin(), newPairs_.end(),
              [](const Pair& x, const Pair& y) { return x.key < y.key; });
    newPairs_.erase(std::unique(newPairs_.begin(), newPairs_.end(),
                                [](const Pair& x, const Pair& y) { return x.key == y.key; }),
                    newPairs_.end());
}

// Velocity of the collider's body as it entered the step. For a kinematic body that is the
// velocity Bullet derived from its move; a collider without a body has zero.
Vector3 PhysicsWorld::StepVelocity(const Collider& collider) const {
    const Rigidbody* rigidbody = collider.record_->attached;
    if (rigidbody == nullptr || rigidbody->record_ == nullptr)
        return Vector3::zero;
    const BodyRecord& body = *rigidbody->record_;
    return body.kinematic ? FromBt(body.body->getLinearVelocity()) : body.stepStartVelocity;
}

// Merges the two sorted lists in one pass. With old keys 1, 3 and new keys 3, 5, pair 1 ended,
// pair 3 continues without a report and pair 5 began. A solid pair that ends gives no report
// either.
void PhysicsWorld::DiffPairs() {
    reports_.clear();
    contacts_.clear();
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < pairs_.size() || j < newPairs_.size()) {
        if (j == newPairs_.size() || (i < pairs_.size() && pairs_[i].key < newPairs_[j].key)) {
            const Pair& ended = pairs_[i++];
            if (ended.trigger)
                reports_.emplace_back(ReportKind::TriggerExit, ended.a, ended.b);
            continue;
        }
        if (i < pairs_.size() && pairs_[i].key == newPairs_[j].key) {
            ++i;
            ++j;
            continue;
        }
        const Pair& began = newPairs_[j++];
        if (began.trigger) {
            reports_.emplace_back(ReportKind::TriggerEnter, began.a, began.b);
            continue;
        }
        Report report(ReportKind::CollisionEnter, began.a, began.b);
        // Contacts of all reports share one vector. The range is stored as indices, since
        // iterators would break when the vector grows.
        report.contactBegin = contacts_.size();
        const btPersistentManifold& manifold = *began.manifold;
        for (int k = 0; k < manifold.getNumContacts(); ++k) {
            const btManifoldPoint& point = manifold.getContactPoint(k);
            const Collider* c0 = Resolve(manifold.getBody0(), point.m_index0);
            const Collider* c1 = Resolve(manifold.getBody1(), point.m_index1);
            // Bullet's body order need not match the id order, so both are tried. Points that
            // belong to other children of the same bodies are skipped.
            const bool aFirst = c0 == began.a && c1 == began.b;
            if (!aFirst && !(c0 == began.b && c1 == began.a))
                continue;
            // Bullet's normal points from body 1 toward body 0.
            const Vector3 normal = FromBt(point.m_normalWorldOnB);
            // The point lies midway between the two surfaces. The normal is stored as side a
            // should see it, and Deliver turns it round for b.
            contacts_.push_back(
                {FromBt((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f),
                 aFirst ? normal : -normal, began.a, began.b, point.getDistance()});
        }
        report.contactEnd = contacts_.size();
        report.velocityA = StepVelocity(*began.a);
        report.velocityB = StepVelocity(*began.b);
        reports_.push_back(std::move(report));
    }
    // Done before delivery, so a callback that unregisters a collider purges it from the current
    // list.
    std::swap(pairs_, newPairs_);
}

// Sends each report to both sides. A callback may unregister either collider, so both are checked
// again before each target, and once one is gone the rest of the report is dropped.
void PhysicsWorld::Deliver() {
    delivering_ = true;
    auto inWorld = [](const Collider* c) { return c != nullptr && c->record_ != nullptr; };
    for (const Report& report : reports_) {
        for (int side = 0; side < 2; ++side) {
            Collider* self = side == 0 ? report.a.get() : report.b.get();
            Collider* other = side == 0 ? report.b.get() : report.a.get();
            if (!inWorld(self) || !inWorld(other))
                break;
            Collision collision;
            if (report.kind == ReportKind::CollisionEnter) {
                collision.collider = other;
                // Other minus self. If a rests and b moves at (-3, 0, 0), a receives (-3, 0, 0)
                // and b receives (3, 0, 0).
                collision.relativeVelocity = side == 0 ? report.velocityB - report.velocityA
                                                       : report.velocityA - report.velocityB;
                collision.contacts.assign(
                    contacts_.begin() + static_cast<long>(report.contactBegin),
                    contacts_.begin() + static_cast<long>(report.contactEnd));
                // The contacts were stored from side a, so this side's copy has normals and
                // collider roles reversed.
                if (side == 1) {
                    for (ContactPoint& contact : collision.contacts) {
                        contact.normal = -contact.normal;
                        std::swap(contact.thisCollider, contact.otherCollider);
                    }
                }
            }
            // The collider's own object, then its body's object when that is a parent.
            GameObject* targets[2] = {self->gameObject(), nullptr};
            if (self->record_->attached != nullptr &&
                self->record_->attached->gameObject() != targets[0])
                targets[1] = self->record_->attached->gameObject();
            for (GameObject* target : targets) {
                if (target == nullptr || !inWorld(self) || !inWorld(other))
                    continue;
                target->SendToComponents([&](Component& component) {
                    switch (report.kind) {
                        case ReportKind::TriggerEnter:
                            component.OnTriggerEnter(other);
                            break;
                        case ReportKind::TriggerExit:
                            component.OnTriggerExit(other);
                            break;
                        case ReportKind::CollisionEnter:
                            component.OnCollisionEnter(collision);
                            break;
                    }
                });
            }
        }
    }
    delivering_ = false;
}

// A kinematic body is skipped, since it is already kept awake.
void PhysicsWorld::WakeUp(Rigidbody& rigidbody) {
    if (rigidbody.record_ != nullptr && !rigidbody.record_->kinematic)
        rigidbody.record_->body->activate(true);
}

void PhysicsWorld::Sleep(Rigidbody& rigidbody) {
    BodyRecord* record = rigidbody.record_;
    if (record == nullptr || record->kinematic)
        return;
    record->body->setLinearVelocity(btVector3(0, 0, 0));
    record->body->setAngularVelocity(btVector3(0, 0, 0));
    // Zeroes the component and the record together. If they differed, the next sync would apply
    // the velocity and wake the body again.
    rigidbody.velocity = record->velocity = Vector3::zero;
    rigidbody.angularVelocity = record->angularVelocity = Vector3::zero;
    record->body->setActivationState(ISLAND_SLEEPING);
}

bool PhysicsWorld::IsSleeping(const Rigidbody& rigidbody) const {
    const BodyRecord* record = rigidbody.record_;
    // False for a body without colliders, which is not in Bullet's world, and for a kinematic one,
    // which stays active.
    return record != nullptr && record->inWorld && !record->body->isActive();
}

// Changes the velocity at once instead of waiting for the step.
void PhysicsWorld::ApplyVelocityChange(Rigidbody& rigidbody, Vector3 change) {
    BodyRecord* record = rigidbody.record_;
    if (record == nullptr)
        return;
    // Takes in a velocity or constraint that code wrote since the last sync, so the change adds to
    // it. A field set to (1, 0, 0) plus a change of (0, 2, 0) gives (1, 2, 0), or (1, 0, 0) when Y
    // is frozen.
    ApplyBodySettings(*record);
    if (record->kinematic)
        return;
    const btVector3 factor = record->body->getLinearFactor();
    const Vector3 applied = Vector3::Scale(change, FromBt(factor));
    rigidbody.velocity = record->velocity = record->velocity + applied;
    record->body->setLinearVelocity(ToBt(record->velocity));
    record->body->activate(true);
}

}  // namespace engine
