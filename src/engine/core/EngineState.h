/*
 * Declares the one struct through which the core's .cpp files share time, objects, delayed calls,
 * routines, hooks and scenes. objects owns the GameObjects, which own their components, while
 * components is a flat list of plain pointers for the frame phases to walk. Times are whole
 * nanoseconds, so long sums don't lose precision. Things that end are first flagged, then erased
 * by a later pass.
 */
#pragma once
// The engine's internal state, shared by the core's own .cpp files. Not for use outside
// engine/core: everything here may change without notice.

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"

namespace engine {

class Component;
class GameObject;
class MainThreadDispatcher;
class Transform;

// Nothing here takes a lock, so the members must not be used from several threads at once.
struct EngineState {
    // Slack on every "is it due yet" test, so float-sized steps reach their sums.
    static constexpr std::int64_t kToleranceNs = 1000;

    struct Hook {
        FrameHookId id;
        FramePhase phase;
        std::function<void()> fn;
        // Checked just before the call, so a hook can be switched off while a phase runs.
        bool alive = true;
    };
    struct InvokeEntry {
        // Breaks ties between calls due at the same time.
        std::uint64_t sequence;
        // Valid only while ended is false: destroying a component ends its entries first.
        Component* owner;
        std::string name;
        // In scaled time, so delayed calls slow down and stop with timeScale.
        std::int64_t dueNs;
        std::int64_t rateNs;  // 0: once
        std::function<void()> fn;
        bool ended = false;
    };
    struct DelayedDestroy {
        // A Ref rather than a plain pointer, since the object may be destroyed by other means
        // before the delay is over.
        Ref<Object> target;
        std::int64_t dueNs;
    };
    struct PendingLoad {
        std::string name;
        std::shared_ptr<AsyncOperation> operation;
    };
    struct ScreenState {
        int width = 1280;
        int height = 720;
        float dpi = 96.0f;
        int refreshRate = 60;
        bool fullScreen = true;
        ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
        DeviceOrientation deviceOrientation = DeviceOrientation::Unknown;
    };

    explicit EngineState(std::unique_ptr<Clock> clockToUse);

    static EngineState* Current();

    // --- time
    std::unique_ptr<Clock> clock;
    // The same object as clock when that is a ManualClock, otherwise null; it owns nothing.
    ManualClock* manual = nullptr;
    std::int64_t startNs = 0;
    std::int64_t lastFrameNs = 0;
    std::int64_t unscaledTimeNs = 0;
    std::int64_t unscaledDeltaNs = 0;
    std::int64_t scaledTimeNs = 0;
    std::int64_t scaledDeltaNs = 0;
    std::int64_t fixedTimeNs = 0;
    // Scaled time not yet used up by fixed steps. It can dip below zero by up to kToleranceNs.
    std::int64_t fixedAccumulatorNs = 0;
    // 20 ms, or 50 steps per second of scaled time.
    std::int64_t fixedStepNs = 20'000'000;
    // Longest scaled-side frame before timeScale is applied; 0 means no cap.
    std::int64_t maximumDeltaNs = 0;
    float timeScale = 1.0f;
    int frameCount = 0;
    bool inFixedStep = false;
    // Reads the clock on each call, so it moves on within a frame, while unscaledTimeNs stays
    // fixed until the next BeginFrame.
    std::int64_t RealtimeNs() const { return clock->Now().count() - startNs; }

    ScreenState screen;
    std::shared_ptr<MainThreadDispatcher> dispatcher;

    // --- objects, in creation order (slots empty after a destroy until the next compaction)
    std::vector<std::unique_ptr<GameObject>> objects;
    // Each component's registryIndex_ is its slot here, so new entries go through AddComponent.
    std::vector<Component*> components;
    std::vector<Object*> pendingDestroy;
    std::vector<DelayedDestroy> delayedDestroys;
    // Keeps destroyed objects in memory until ProcessDestroys has run its callbacks.
    std::vector<std::unique_ptr<Object>> graveyard;
    bool needsCompaction = false;
    int buildDepth = 0;
    // Objects made while buildDepth is above 0, waiting for EndBuild to activate them.
    std::vector<GameObject*> built;

    // --- delayed calls, routines, hooks
    std::vector<std::shared_ptr<InvokeEntry>> invokes;
    std::uint64_t nextInvokeSequence = 1;
    std::vector<std::shared_ptr<detail::RoutineState>> routines;
    std::vector<std::shared_ptr<Hook>> hooks;
    FrameHookId nextHookId = 1;

    // --- scenes
    std::map<std::string, SceneManager::Builder, std::less<>> sceneBuilders;
    Scene activeScene;
    Scene survivorScene;
    int nextSceneHandle = 1;
    std::optional<PendingLoad> pendingLoad;
    Event<Scene> sceneLoaded;

    // --- extensions, in creation order
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> extensions;

    // Frame phases.
    void BeginFrame(std::int64_t nowNs);
    void RunHooks(FramePhase phase);
    void RunInvokes();
    void RunStarts();
    void RunUpdates();
    void RunRoutines();
    void RunFixedSteps();
    void RunLateUpdates();
    void ProcessDestroys();
    void ProcessSceneLoad();

    // Objects and components.
    void AddObject(std::unique_ptr<GameObject> object);
    void AddComponent(Component* component);
    void UpdateActivation(Component* component);
    // Recomputes activeInHierarchy below object after its own flag or its parent changed.
    void RefreshHierarchy(GameObject* object);
    void SetSceneOfTree(GameObject* object, const Scene& scene);
    void MarkForDestroy(Object* object);
    void DestroyTree(GameObject* object);
    void DestroyComponent(Component* component);
    // Each call needs a matching EndBuild, or objects made from then on are not activated.
    void BeginBuild() { ++buildDepth; }
    void EndBuild();
    void DestroyEverything();

    // Delayed calls.
    void EndInvoke(InvokeEntry& entry);
    void CancelInvokes(Component* owner, const std::string* name);

    // Routines.
    void ResumeRoutine(const std::shared_ptr<detail::RoutineState>& routine);
    void StopRoutine(const std::shared_ptr<detail::RoutineState>& routine);
    void FinishRoutine(detail::RoutineState& routine);
    void StopRoutines(Component* owner);
    // Not a plain query: it runs the wait's predicate and finishes the routine if that throws.
    bool RoutineReady(detail::RoutineState& routine);

    // Runs fn, logging instead of passing on an exception; `what` names the call for the log.
    template <typename F>
    static void Guarded(const Component* component, const char* what, F&& fn) {
        // Returns normally even when fn threw; a caller that must know sets a flag inside fn, as
        // RoutineReady does.
        try {
            fn();
        } catch (const std::exception& error) {
            LogException(component, what, error.what());
        } catch (...) {
            LogException(component, what, "unknown exception");
        }
    }
    static void LogException(const Component* component, const char* what, const char* message);
};

}  // namespace engine
