#pragma once
// Resources: what the game loads by path ("view/HomeView", "TankEntity", "sounds/click",
// "cat/cat3"). Each resource type has its own registry, so a path names at most one template,
// one texture, one clip, ... Load returns an empty pointer for a path nothing provides.
//
// Resources are registered one by one, or by a loader that answers a whole family of paths
// (a folder of assets); what a loader returns is kept, so it is asked once per path.
// The registries belong to the current engine, so each test starts empty.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>

#include "engine/core/Template.h"

namespace engine {

class Resources {
  public:
    template <typename T>
    static std::shared_ptr<T> Load(std::string_view path) {
        return std::static_pointer_cast<T>(Find(typeid(T), path));
    }

    // Replaces an earlier resource of this type at this path.
    template <typename T>
    static void Register(std::string path, std::shared_ptr<T> resource) {
        Add(typeid(T), std::move(path), std::static_pointer_cast<void>(std::move(resource)));
    }
    // A template at path built by builder; the template is named after the path's last part.
    static void RegisterTemplate(std::string path, Template::Builder builder);

    // Asked, in the order added, for a path of type T that was not registered; answers empty
    // when it does not know the path.
    template <typename T>
    static void AddLoader(std::function<std::shared_ptr<T>(std::string_view path)> loader) {
        AddLoader(typeid(T),
                  [loader = std::move(loader)](std::string_view path) -> std::shared_ptr<void> {
                      return std::static_pointer_cast<void>(loader(path));
                  });
    }

    template <typename T>
    static bool Unregister(std::string_view path) {
        return Remove(typeid(T), path);
    }

  private:
    using AnyLoader = std::function<std::shared_ptr<void>(std::string_view)>;
    static std::shared_ptr<void> Find(std::type_index type, std::string_view path);
    static void Add(std::type_index type, std::string path, std::shared_ptr<void> resource);
    static void AddLoader(std::type_index type, AnyLoader loader);
    static bool Remove(std::type_index type, std::string_view path);
};

}  // namespace engine
