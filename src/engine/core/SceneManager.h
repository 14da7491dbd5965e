#pragma once
// SceneManager: named scenes and loading one in place of another. A scene is a registered
// builder that makes the scene's objects (later: one built from assets/stages). Until the first
// load, objects go to an unnamed scene the engine starts with.
//
// LoadScene only asks: at the end of the current frame (after the deferred destroys) every
// object of the loaded scene is destroyed, except those marked with DontDestroyOnLoad, the new
// scene becomes the active one, its builder runs, Awake and OnEnable run for what it built,
// then sceneLoaded is raised and the returned operation completes. Its objects get Start in
// the next frame. Asked between frames, the load happens at the end of the next frame.
// A later request in the same frame replaces an earlier one, whose operation completes with an
// error. An unknown name is an error value: the operation is done at once with an error, which
// is also logged, and nothing changes.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Event.h"
#include "engine/core/Scene.h"

namespace engine {

class SceneManager {
  public:
    using Builder = std::function<void()>;

    // Replaces an earlier builder of the same name.
    static void RegisterScene(std::string name, Builder builder);
    static bool HasScene(std::string_view name);

    static std::shared_ptr<AsyncOperation> LoadScene(std::string_view name);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name) {
        return LoadScene(name);
    }
    static Scene GetActiveScene();
    // The scene of the objects that survive scene loads.
    static Scene GetDontDestroyOnLoadScene();

    // Raised after a load, with the new scene.
    static Event<Scene>& sceneLoaded();
};

}  // namespace engine
