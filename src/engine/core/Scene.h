#pragma once
// Scene: a handle to a loaded (or formerly loaded) scene. Objects belong to the active scene
// when made; survivors of scene loads belong to the "DontDestroyOnLoad" scene. The handle stays
// readable after its scene was unloaded (isLoaded() is then false).

#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;

namespace detail {
struct SceneData {
    int handle = 0;
    std::string name;
    bool loaded = true;
};
}  // namespace detail

class Scene {
  public:
    Scene() = default;
    explicit Scene(std::shared_ptr<detail::SceneData> data) : data_(std::move(data)) {}

    bool IsValid() const { return data_ != nullptr; }
    // Empty for an invalid handle.
    const std::string& name() const;
    int handle() const { return data_ ? data_->handle : 0; }
    bool isLoaded() const { return data_ && data_->loaded; }

    // Objects of this scene without a parent, in creation order.
    std::vector<GameObject*> GetRootGameObjects() const;
    int rootCount() const { return static_cast<int>(GetRootGameObjects().size()); }

    friend bool operator==(const Scene& a, const Scene& b) { return a.data_ == b.data_; }

  private:
    friend struct EngineState;

    std::shared_ptr<detail::SceneData> data_;
};

}  // namespace engine
