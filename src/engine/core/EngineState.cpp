/*
 * Steps the engine through a frame and manages the lives of its objects, components, delayed
 * calls, routines and scenes. BeginFrame sets the frame's times, which the phase methods then
 * read. User callbacks such as Awake and Update go through Guarded, so an exception is logged and
 * the phase goes on. Callbacks may change the very lists being walked, so loops use copies or
 * indexes, and entries that end are flagged or nulled first and erased later. Destruction works
 * the same way: MarkForDestroy queues, and ProcessDestroys runs the callbacks, frees the memory
 * and closes the gaps.
 */
#include "engine/core/EngineState.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeName.h"

namespace engine {
namespace {

// Returns a copy, so callers can run callbacks that add or remove components without upsetting
// their loop. The pointers don't own anything; they stay good until ProcessDestroys frees the
// graveyard.
std::vector<Component*> ComponentsOf(const GameObject* object) {
    std::vector<Component*> list;
    list.reserve(object->componentCount());
    for (std::size_t i = 0; i < object->componentCount(); ++i)
        list.push_back(object->GetComponentAt(i));
    return list;
}

// Children come before their parent: for A with children B and C, the order is B, C, A.
// DestroyTree relies on this to give children their last callbacks first.
void CollectPostOrder(Transform* transform, std::vector<GameObject*>& order) {
    for (int i = 0; i < transform->childCount(); ++i)
        CollectPostOrder(transform->GetChild(i), order);
    order.push_back(transform->gameObject());
}

}  // namespace

// A null clock is replaced by a ManualClock, so the rest of the code can use clock unchecked.
// startNs is the clock's reading now, which makes engine time begin at zero whatever the clock
// shows.
EngineState::EngineState(std::unique_ptr<Clock> clockToUse) : clock(std::move(clockToUse)) {
    if (clock == nullptr)
        clock = std::make_unique<ManualClock>();
    manual = dynamic_cast<ManualClock*>(clock.get());
    startNs = clock->Now().count();
    lastFrameNs = startNs;
    dispatcher = std::make_shared<MainThreadDispatcher>();
    // nextSceneHandle begins at 1, so the first active scene gets handle 1, the survivor scene 2
    // and the first scene loaded later 3.
    activeScene = Scene(std::make_shared<detail::SceneData>(
        detail::SceneData{nextSceneHandle++, std::string(), true}));
    survivorScene = Scene(std::make_shared<detail::SceneData>(
        detail::SceneData{nextSceneHandle++, "DontDestroyOnLoad", true}));
}

EngineState* EngineState::Current() {
    Engine* engine = Engine::Current();
    return engine != nullptr ? &engine->state() : nullptr;
}

void EngineState::LogException(const Component* component, const char* what, const char* message) {
    if (component != nullptr) {
        // typeid on the dereferenced pointer gives the component's actual derived type, not
        // Component, so the log names the class whose callback threw.
        Log::Errorf("exception in {}.{}: {}", ReadableTypeName(typeid(*component)), what, message);
    } else {
        Log::Errorf("exception in {}: {}", what, message);
    }
}

// --- frame phases

void EngineState::BeginFrame(std::int64_t nowNs) {
    // A clock that steps back gives a delta of 0, so scaled time and the fixed accumulator don't
    // run backwards from it.
    const std::int64_t unscaledDt = std::max<std::int64_t>(0, nowNs - lastFrameNs);
    lastFrameNs = nowNs;
    unscaledDeltaNs = unscaledDt;
    unscaledTimeNs = nowNs - startNs;
    std::int64_t dt = unscaledDt;
    // The cap limits only the scaled side. With a 500 ms frame, a 100 ms maximum and a time scale
    // of 0.5, unscaledDeltaNs is 500 ms and scaledDeltaNs is 50 ms.
    if (maximumDeltaNs > 0)
        dt = std::min(dt, maximumDeltaNs);
    // At scale 1 the integer is kept as it is, avoiding a trip through double and its rounding.
    scaledDeltaNs = timeScale == 1.0f
                        ? dt
                        : static_cast<std::int64_t>(std::llround(static_cast<double>(dt) *
                                                                 static_cast<double>(timeScale)));
    scaledTimeNs += scaledDeltaNs;
    fixedAccumulatorNs += scaledDeltaNs;
    ++frameCount;
}

void EngineState::RunHooks(FramePhase phase) {
    std::vector<std::shared_ptr<Hook>> snapshot;
    for (const auto& hook : hooks) {
        if (hook->phase == phase)
            snapshot.push_back(hook);
    }
    // The snapshot lets a hook add or remove hooks while the phase runs. alive is tested again
    // here, so a hook switched off by an earlier one in the same run is skipped.
    for (const auto& hook : snapshot) {
        if (hook->alive)
            Guarded(nullptr, "frame hook", hook->fn);
    }
}

void EngineState::RunInvokes() {
    if (invokes.empty())
        return;
    std::vector<std::shared_ptr<InvokeEntry>> due;
    for (const auto& entry : invokes) {
        if (!entry->ended && entry->dueNs <= scaledTimeNs + kToleranceNs)
            due.push_back(entry);
    }
    // Calls run in the order they fell due, not the order they were made; the sequence number
    // settles ties, because std::sort doesn't keep equal entries in order.
    std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
        return a->dueNs != b->dueNs ? a->dueNs < b->dueNs : a->sequence < b->sequence;
    });
    for (const auto& entry : due) {
        // An earlier call in this loop may have cancelled this one. This test must come before
        // owner is read, since an ended entry makes no promise that its owner still exists.
        if (entry->ended)
            continue;
        Component* owner = entry->owner;
        if (owner->IsDestroyRequested())
            continue;
        // Rescheduled (or ended) before the call, so the call may cancel or re-invoke itself.
        if (entry->rateNs > 0) {
            // Adds the rate to the old due time rather than to now, so delays don't pile up. A
            // call due at 1.0 s with a 0.5 s rate that runs at 2.2 s is next due at 1.5 s, and so
            // catches up by one call per frame.
            entry->dueNs += entry->rateNs;
        } else {
            EndInvoke(*entry);
        }
        Guarded(owner, "Invoke", entry->fn);
    }
    std::erase_if(invokes, [](const auto& entry) { return entry->ended; });
}

void EngineState::RunStarts() {
    // Grows while it runs: a component made by a Start starts in this same phase.
    for (std::size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i];
        if (c == nullptr || c->isTransform_ || c->started_ || !c->onEnableCalled_ ||
            c->IsDestroyRequested())
            continue;
        // Set before the call, so a Start that throws isn't tried again and the component still
        // gets its updates.
        c->started_ = true;
        Guarded(c, "Start", [c] { c->Start(); });
    }
}

void EngineState::RunUpdates() {
    // The count is taken first, so components added by an Update wait for a later pass. Indexing,
    // unlike iterators, survives the vector growing. Slots can be null after a destroy, until
    // compaction.
    const std::size_t count = components.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components[i];
        if (c != nullptr && c->started_ && c->onEnableCalled_)
            Guarded(c, "Update", [c] { c->Update(); });
    }
}

void EngineState::RunFixedSteps() {
    // Runs as many whole steps as the accumulator holds: 50 ms with a 20 ms step gives two steps
    // and carries 10 ms over. The tolerance may let a step run slightly early, leaving a small
    // negative remainder that the next frame makes up. A step of zero or less runs nothing, which
    // also prevents an endless loop.
    while (fixedStepNs > 0 && fixedAccumulatorNs + kToleranceNs >= fixedStepNs) {
        fixedAccumulatorNs -= fixedStepNs;
        fixedTimeNs += fixedStepNs;
        inFixedStep = true;
        // Physics hooks run before FixedUpdate within each step, so they see the state left by the
        // previous step's FixedUpdate calls.
        RunHooks(FramePhase::Physics);
        const std::size_t count = components.size();
        for (std::size_t i = 0; i < count; ++i) {
            Component* c = components[i];
            if (c != nullptr && c->started_ && c->onEnableCalled_)
                Guarded(c, "FixedUpdate", [c] { c->FixedUpdate(); });
        }
        inFixedStep = false;
    }
}

void EngineState::RunLateUpdates() {
    const std::size_t count = components.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components[i];
        if (c != nullptr && c->started_ && c->onEnableCalled_)
            Guarded(c, "LateUpdate", [c] { c->LateUpdate(); });
    }
}

void EngineState::RunRoutines() {
    const std::size_t count = routines.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Copying the shared_ptr keeps the state alive while the routine runs, even if the vector
        // reallocates because a new routine is added. Routines added here wait for the next pass,
        // and finished ones are erased only after the loop.
        const std::shared_ptr<detail::RoutineState> routine = routines[i];
        if (!routine->finished && RoutineReady(*routine))
            ResumeRoutine(routine);
    }
    std::erase_if(routines, [](const auto& routine) { return routine->finished; });
}

// --- objects

void EngineState::AddObject(std::unique_ptr<GameObject> object) {
    GameObject* raw = object.get();
    // registryIndex_ must equal the slot in objects, because DestroyTree uses it to find the
    // owning pointer. It is therefore set just before the push_back.
    raw->registryIndex_ = objects.size();
    raw->scene_ = activeScene;
    // During a build, activation is held back: UpdateActivation ignores an object with
    // awaitingBuild_ set until EndBuild clears it.
    if (buildDepth > 0) {
        raw->awaitingBuild_ = true;
        built.push_back(raw);
    }
    objects.push_back(std::move(object));
    for (std::size_t i = 0; i < raw->componentCount(); ++i)
        AddComponent(raw->GetComponentAt(i));
}

void EngineState::AddComponent(Component* component) {
    component->registryIndex_ = components.size();
    components.push_back(component);
}

// Brings a component's callbacks in line with its flags and can be called at any time, as it does
// nothing when they already agree. Awake needs only an active object, while OnEnable also needs
// the component itself to be enabled.
void EngineState::UpdateActivation(Component* c) {
    if (c->isTransform_ || c->dying_ || !c->IsAlive())
        return;
    GameObject* object = c->gameObject_;
    if (object->awaitingBuild_)
        return;
    if (object->activeInHierarchy_ && !c->awoken_) {
        // Set before the call, as are the onEnableCalled_ flags below, so a callback that leads
        // back here doesn't run the same callback twice.
        c->awoken_ = true;
        Guarded(c, "Awake", [c] { c->Awake(); });
        if (c->dying_)
            return;
    }
    // Worked out after Awake, which may have disabled the component or deactivated its object.
    const bool shouldBeEnabled = object->activeInHierarchy_ && c->enabled_ && c->awoken_;
    if (shouldBeEnabled && !c->onEnableCalled_) {
        c->onEnableCalled_ = true;
        Guarded(c, "OnEnable", [c] { c->OnEnable(); });
    } else if (!shouldBeEnabled && c->onEnableCalled_) {
        c->onEnableCalled_ = false;
        Guarded(c, "OnDisable", [c] { c->OnDisable(); });
    }
    // Only an inactive object stops the routines; disabling just the component leaves them
    // running. Delayed calls aren't cancelled in either case.
    if (!object->activeInHierarchy_)
        StopRoutines(c);
}

void EngineState::RefreshHierarchy(GameObject* object) {
    const Transform* parent = object->transform_->parent_;
    const bool parentActive = parent == nullptr || parent->gameObject_->activeInHierarchy_;
    const bool active = object->activeSelf_ && parentActive;
    // Nothing below can change if this value didn't, so the walk stops. An object with activeSelf_
    // true under an inactive parent stays inactive, and its children are not visited.
    if (active == object->activeInHierarchy_)
        return;
    object->activeInHierarchy_ = active;
    for (Component* c : ComponentsOf(object))
        UpdateActivation(c);
    // Copied because the callbacks may reparent or destroy children. The test in the loop skips a
    // child that has left this parent in the meantime.
    const std::vector<Transform*> children = object->transform_->children_;
    for (Transform* child : children) {
        if (child->IsAlive() && child->parent_ == object->transform_)
            RefreshHierarchy(child->gameObject_);
    }
}

void EngineState::SetSceneOfTree(GameObject* object, const Scene& scene) {
    object->scene_ = scene;
    for (Transform* child : object->transform_->children_)
        SetSceneOfTree(child->gameObject_, scene);
}

void EngineState::MarkForDestroy(Object* object) {
    // The flag keeps an object from being queued twice. It stays alive and usable until
    // ProcessDestroys reaches it.
    if (object == nullptr || !object->IsAlive() || object->destroyRequested_)
        return;
    object->destroyRequested_ = true;
    pendingDestroy.push_back(object);
}

void EngineState::EndBuild() {
    // Builds nest, and only the outermost end activates anything: at depth 2 the inner call lowers
    // it to 1 and returns. A call with no open build is ignored.
    if (buildDepth == 0 || --buildDepth > 0)
        return;
    const std::vector<GameObject*> list = std::move(built);
    built.clear();
    // Every flag is cleared before the first Awake, so an Awake that activates another object of
    // the same build has its effect at once.
    for (GameObject* object : list)
        object->awaitingBuild_ = false;
    for (GameObject* object : list) {
        if (!object->IsAlive())
            continue;
        for (Component* c : ComponentsOf(object))
            UpdateActivation(c);
    }
}

// Destroys root and everything under it in stages: flag all, run OnDisable and OnDestroy, repeat
// for objects that joined meanwhile, unlink from surviving parents, then move the objects to the
// graveyard. An object that a callback moves out of the tree still dies, because it is already in
// order.
void EngineState::DestroyTree(GameObject* root) {
    std::vector<GameObject*> order;
    CollectPostOrder(root->transform_, order);
    std::unordered_set<GameObject*> dying(order.begin(), order.end());
    // Callbacks may move objects into the tree; those go too, so repeat until it is stable.
    for (std::size_t done = 0; done < order.size();) {
        const std::size_t end = order.size();
        for (std::size_t i = done; i < end; ++i) {
            GameObject* object = order[i];
            object->destroyRequested_ = true;
            for (Component* c : ComponentsOf(object)) {
                c->destroyRequested_ = true;
                // dying_ makes UpdateActivation return early, so no callback can enable the
                // component again during the teardown. The whole round is flagged before any
                // callback runs, so each callback sees its fellows as already going.
                c->dying_ = true;
                StopRoutines(c);
                CancelInvokes(c, nullptr);
            }
        }
        for (std::size_t i = done; i < end; ++i) {
            const std::vector<Component*> list = ComponentsOf(order[i]);
            for (Component* c : list) {
                if (c->onEnableCalled_) {
                    c->onEnableCalled_ = false;
                    Guarded(c, "OnDisable", [c] { c->OnDisable(); });
                }
            }
            // Runs after all the object's components have had OnDisable. awoken_ pairs OnDestroy
            // with an earlier Awake; transforms need their own test because they are created with
            // awoken_ set.
            for (Component* c : list) {
                if (c->awoken_ && !c->isTransform_)
                    Guarded(c, "OnDestroy", [c] { c->OnDestroy(); });
            }
        }
        done = end;
        std::vector<GameObject*> now;
        CollectPostOrder(root->transform_, now);
        for (GameObject* object : now) {
            // insert reports false for objects already handled, so only newcomers extend order and
            // get a further round.
            if (dying.insert(object).second)
                order.push_back(object);
        }
    }
    // Unlink from every parent that lives on (the root's, and any a callback moved one under),
    // so no living transform keeps a pointer into freed memory.
    std::vector<Transform*> survivingParents;
    for (GameObject* object : order) {
        Transform* transform = object->transform_;
        Transform* parent = transform->parent_;
        if (parent != nullptr && dying.count(parent->gameObject_) == 0) {
            std::erase(parent->children_, transform);
            transform->parent_ = nullptr;
            survivingParents.push_back(parent);
        }
    }
    for (GameObject* object : order) {
        for (Component* c : ComponentsOf(object)) {
            c->life_->alive = false;
            // Slots are nulled, not erased, so the registryIndex_ of the others stays right until
            // compaction. Moving the owning pointer out of objects below leaves a null there in
            // the same way.
            components[c->registryIndex_] = nullptr;
        }
        object->life_->alive = false;
        graveyard.push_back(std::move(objects[object->registryIndex_]));
    }
    needsCompaction = true;
    // Told last, when the children lists no longer hold the dead objects. A parent that lost
    // several children this way is told once for each.
    for (Transform* parent : survivingParents) {
        if (!parent->gameObject_->IsDestroyRequested()) {
            for (Component* c : ComponentsOf(parent->gameObject_)) {
                if (c->awoken_ && !c->isTransform_)
                    Guarded(c, "OnTransformChildrenChanged",
                            [c] { c->OnTransformChildrenChanged(); });
            }
        }
    }
}

void EngineState::DestroyComponent(Component* c) {
    // A transform can't be destroyed on its own; it goes with its GameObject, whose code relies on
    // transform_ being there.
    if (c->isTransform_)
        return;
    c->destroyRequested_ = true;
    c->dying_ = true;
    StopRoutines(c);
    CancelInvokes(c, nullptr);
    if (c->onEnableCalled_) {
        c->onEnableCalled_ = false;
        Guarded(c, "OnDisable", [c] { c->OnDisable(); });
    }
    if (c->awoken_)
        Guarded(c, "OnDestroy", [c] { c->OnDestroy(); });
    // Ownership moves from the object to the graveyard after the callbacks, so they still find the
    // component on its object, and the memory outlasts this call.
    auto& owned = c->gameObject_->components_;
    for (auto it = owned.begin(); it != owned.end(); ++it) {
        if (it->get() == c) {
            graveyard.push_back(std::move(*it));
            owned.erase(it);
            break;
        }
    }
    c->life_->alive = false;
    components[c->registryIndex_] = nullptr;
    needsCompaction = true;
}

// Compaction shifts the entries of objects and components, so this must not be called from inside
// a loop that indexes them, such as RunUpdates.
void EngineState::ProcessDestroys() {
    if (!delayedDestroys.empty()) {
        std::vector<Object*> due;
        std::erase_if(delayedDestroys, [&](const DelayedDestroy& entry) {
            Object* target = entry.target.get();
            // The target is already gone, so the entry is dropped.
            if (target == nullptr)
                return true;
            if (entry.dueNs <= scaledTimeNs + kToleranceNs) {
                due.push_back(target);
                return true;
            }
            return false;
        });
        for (Object* target : due)
            MarkForDestroy(target);
    }
    while (!pendingDestroy.empty()) {
        // The queue is emptied into a batch because callbacks may call MarkForDestroy. Those
        // requests fill a new queue, which the outer loop handles in this same call.
        const std::vector<Object*> batch = std::move(pendingDestroy);
        pendingDestroy.clear();
        for (Object* object : batch) {
            // An object can die earlier in the batch, for example a queued component whose
            // GameObject came first. Reading it is still valid because the graveyard holds its
            // memory.
            if (!object->IsAlive())
                continue;
            if (auto* gameObject = dynamic_cast<GameObject*>(object)) {
                DestroyTree(gameObject);
            } else if (auto* component = dynamic_cast<Component*>(object)) {
                DestroyComponent(component);
            }
        }
    }
    // Freed only now, so raw pointers stay good while the callbacks above run.
    std::vector<std::unique_ptr<Object>> dead = std::move(graveyard);
    graveyard.clear();
    dead.clear();
    if (needsCompaction) {
        // Erasing keeps creation order. With slots A, null, C, the index of C changes from 2 to 1.
        std::erase(objects, nullptr);
        for (std::size_t i = 0; i < objects.size(); ++i)
            objects[i]->registryIndex_ = i;
        std::erase(components, nullptr);
        for (std::size_t i = 0; i < components.size(); ++i)
            components[i]->registryIndex_ = i;
        needsCompaction = false;
    }
}

void EngineState::ProcessSceneLoad() {
    if (!pendingLoad)
        return;
    // Taken out of pendingLoad first, so a load requested by a callback below is kept for the next
    // call instead of being overwritten.
    PendingLoad load = std::move(*pendingLoad);
    pendingLoad.reset();
    const auto found = sceneBuilders.find(load.name);
    if (found == sceneBuilders.end()) {
        load.operation->Complete("no scene named '" + load.name + "'");
        return;
    }
    // A copy, so the call below still works if a callback changes sceneBuilders and this entry
    // goes.
    const SceneManager::Builder builder = found->second;
    const Scene old = activeScene;
    // Destroying may make objects (in OnDestroy); they go with the old scene too.
    for (int round = 0; round < 8; ++round) {
        bool any = false;
        for (const auto& object : objects) {
            if (object != nullptr && object->IsAlive() && object->scene_ == old &&
                object->transform_->parent_ == nullptr) {
                MarkForDestroy(object.get());
                any = true;
            }
        }
        if (!any)
            break;
        ProcessDestroys();
    }
    old.data_->loaded = false;
    // Must come before the builder, because AddObject puts new objects in activeScene.
    activeScene = Scene(
        std::make_shared<detail::SceneData>(detail::SceneData{nextSceneHandle++, load.name, true}));
    BeginBuild();
    // Within the build, no object's Awake runs until the builder has returned. If it throws, the
    // error is logged, EndBuild still activates what was made, and the operation completes as
    // usual.
    Guarded(nullptr, "scene builder", builder);
    EndBuild();
    const Scene loaded = activeScene;
    Guarded(nullptr, "sceneLoaded", [&] { sceneLoaded.Invoke(loaded); });
    load.operation->Complete();
}

// Ends a waiting load with an error, then destroys all roots whatever their scene, in at most
// eight rounds as in ProcessSceneLoad. Delayed calls, routines and hooks are dropped only
// afterwards, since the last callbacks may still use them.
void EngineState::DestroyEverything() {
    if (pendingLoad) {
        pendingLoad->operation->Complete("the engine was destroyed before the load");
        pendingLoad.reset();
    }
    for (int round = 0; round < 8; ++round) {
        bool any = !pendingDestroy.empty();
        for (const auto& object : objects) {
            if (object != nullptr && object->IsAlive() && object->transform_->parent_ == nullptr) {
                MarkForDestroy(object.get());
                any = true;
            }
        }
        if (!any)
            break;
        ProcessDestroys();
    }
    delayedDestroys.clear();
    invokes.clear();
    for (const auto& routine : routines)
        FinishRoutine(*routine);
    routines.clear();
    dispatcher->Close();
    hooks.clear();
}

// --- delayed calls

void EngineState::EndInvoke(InvokeEntry& entry) {
    // The early return keeps invokeCount_ exact when an entry is ended twice.
    if (entry.ended)
        return;
    entry.ended = true;
    --entry.owner->invokeCount_;
}

// A null name cancels all of the owner's calls; otherwise every entry with that name ends. Entries
// are only flagged, and RunInvokes erases them after its loop.
void EngineState::CancelInvokes(Component* owner, const std::string* name) {
    if (owner->invokeCount_ == 0)
        return;
    for (const auto& entry : invokes) {
        if (!entry->ended && entry->owner == owner && (name == nullptr || entry->name == *name))
            EndInvoke(*entry);
    }
}

// --- routines

bool EngineState::RoutineReady(detail::RoutineState& routine) {
    // A routine that suspended in frame 10 is ready in frame 11 at the earliest, even if its wait
    // is already over.
    if (routine.running || !routine.root || frameCount <= routine.suspendFrame)
        return false;
    switch (routine.wait) {
        case detail::RoutineWait::None:
        case detail::RoutineWait::NextFrame:
            return true;
        case detail::RoutineWait::ScaledTime:
            return scaledTimeNs + kToleranceNs >= routine.deadlineNs;
        case detail::RoutineWait::RealTime:
            // Reads the clock at this moment, so this wait goes on at time scale 0, where a
            // ScaledTime wait stands still.
            return RealtimeNs() + kToleranceNs >= routine.deadlineNs;
        case detail::RoutineWait::Until:
        case detail::RoutineWait::While: {
            bool value = false;
            // Guarded swallows the exception, so failed starts true and is cleared only when the
            // predicate returns. A predicate that throws ends its routine instead of throwing
            // again each frame.
            bool failed = true;
            Guarded(routine.owner, "routine wait condition", [&] {
                value = routine.predicate ? routine.predicate() : true;
                failed = false;
            });
            if (failed) {
                FinishRoutine(routine);
                return false;
            }
            return routine.wait == detail::RoutineWait::Until ? value : !value;
        }
    }
    return true;
}

void EngineState::ResumeRoutine(const std::shared_ptr<detail::RoutineState>& routine) {
    routine->running = true;
    // The old wait is cleared before resuming, not after, so a wait set while the body runs isn't
    // wiped.
    routine->wait = detail::RoutineWait::None;
    routine->predicate = nullptr;
    const std::coroutine_handle<> leaf = routine->leaf;
    leaf.resume();
    routine->running = false;
    if (routine->finished || routine->stopRequested)
        FinishRoutine(*routine);
}

void EngineState::StopRoutine(const std::shared_ptr<detail::RoutineState>& routine) {
    // A coroutine must not be destroyed while it is executing. A routine that stops itself is only
    // marked here, and ResumeRoutine finishes it once control comes back.
    if (routine->running) {
        routine->stopRequested = true;
        return;
    }
    FinishRoutine(*routine);
}

// May be called twice for one routine: owner and root are nulled the first time, so the count
// drops once and the frame is destroyed once.
void EngineState::FinishRoutine(detail::RoutineState& routine) {
    routine.finished = true;
    if (routine.owner != nullptr) {
        --routine.owner->routineCount_;
        routine.owner = nullptr;
    }
    if (routine.root) {
        const std::coroutine_handle<> root = routine.root;
        // Cleared before destroy, because destructors of the coroutine's locals may lead back
        // here.
        routine.root = nullptr;
        routine.leaf = nullptr;
        root.destroy();
    }
}

void EngineState::StopRoutines(Component* owner) {
    if (owner->routineCount_ == 0)
        return;
    const std::size_t count = routines.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::shared_ptr<detail::RoutineState> routine = routines[i];
        // Finished routines have a null owner and so don't match.
        if (routine->owner == owner)
            StopRoutine(routine);
    }
}

// --- lookups shared by the object statics

void detail::VisitComponents(bool includeInactive, const std::function<bool(Component*)>& visitor) {
    EngineState* state = EngineState::Current();
    if (state == nullptr)
        return;
    // Visits in creation order, until the visitor returns false. Components the visitor adds are
    // not visited.
    const std::size_t count = state->components.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = state->components[i];
        if (c == nullptr || (!includeInactive && !c->gameObject()->activeInHierarchy()))
            continue;
        if (!visitor(c))
            return;
    }
}

}  // namespace engine
