/*
 * Registers scene builders by name and queues scene loads in the current engine's state. LoadScene
 * builds nothing itself: it checks the name, then leaves one pending request holding the same
 * operation it returns to the caller. Without an engine, registration is dropped and the scene
 * getters return an invalid Scene.
 */
#include "engine/core/SceneManager.h"

#include "engine/core/EngineState.h"
#include "engine/core/Log.h"

namespace engine {

void SceneManager::RegisterScene(std::string name, Builder builder) {
    if (EngineState* state = EngineState::Current())
        state->sceneBuilders[std::move(name)] = std::move(builder);
}

bool SceneManager::HasScene(std::string_view name) {
    const EngineState* state = EngineState::Current();
    return state != nullptr && state->sceneBuilders.find(name) != state->sceneBuilders.end();
}

std::shared_ptr<AsyncOperation> SceneManager::LoadScene(std::string_view name) {
    auto operation = std::make_shared<AsyncOperation>();
    EngineState* state = EngineState::Current();
    if (state == nullptr) {
        Log::Errorf("Scene '{}' can't be loaded without an engine", name);
        operation->Complete("no engine");
        return operation;
    }
    // Checked before the pending load is touched, so an unknown name leaves an earlier valid
    // request in place.
    if (state->sceneBuilders.find(name) == state->sceneBuilders.end()) {
        Log::Errorf("Scene '{}' couldn't be loaded because no scene of that name exists", name);
        operation->Complete("no scene named '" + std::string(name) + "'");
        return operation;
    }
    // There is a single slot: asking for "A" and then "B" completes A's operation with an error
    // and leaves only B. Asking for the same name twice replaces the request too.
    if (state->pendingLoad) {
        state->pendingLoad->operation->Complete("replaced by a later load of '" +
                                                std::string(name) + "'");
    }
    // The name is copied because the caller's string_view may not last until the load happens.
    state->pendingLoad = EngineState::PendingLoad{std::string(name), operation};
    return operation;
}

Scene SceneManager::GetActiveScene() {
    const EngineState* state = EngineState::Current();
    return state != nullptr ? state->activeScene : Scene();
}

Scene SceneManager::GetDontDestroyOnLoadScene() {
    const EngineState* state = EngineState::Current();
    return state != nullptr ? state->survivorScene : Scene();
}

Event<Scene>& SceneManager::sceneLoaded() {
    if (EngineState* state = EngineState::Current())
        return state->sceneLoaded;
    // With no engine nothing is ever raised; handlers added here are harmless.
    static Event<Scene> detached;
    return detached;
}

}  // namespace engine
