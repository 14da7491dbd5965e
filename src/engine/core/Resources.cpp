/*
 * Stores shared objects in the current engine, keyed first by C++ type and then by path. A lookup
 * tries the stored paths first; on a miss it asks that type's loaders in turn and stores the first
 * non-null result, so the next lookup needs no loader. Objects are held as shared_ptr<void>, and
 * casting back to T relies on the same typeid having picked the registry on the way in.
 */
#include "engine/core/Resources.h"

#include <map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

struct ResourceRegistry {
    struct PerType {
        // The transparent std::less<> lets find() take a string_view without building a
        // std::string.
        std::map<std::string, std::shared_ptr<void>, std::less<>> byPath;
        std::vector<std::function<std::shared_ptr<void>(std::string_view)>> loaders;
    };
    std::map<std::type_index, PerType> types;
};

ResourceRegistry* Registry() {
    Engine* engine = Engine::Current();
    return engine != nullptr ? &engine->Extension<ResourceRegistry>() : nullptr;
}

}  // namespace

std::shared_ptr<void> Resources::Find(std::type_index type, std::string_view path) {
    ResourceRegistry* registry = Registry();
    if (registry == nullptr)
        return nullptr;
    const auto perType = registry->types.find(type);
    if (perType == registry->types.end())
        return nullptr;
    auto& entry = perType->second;
    if (const auto found = entry.byPath.find(path); found != entry.byPath.end())
        return found->second;
    // Loaders may register further resources; iterate over a copy.
    const auto loaders = entry.loaders;
    for (const auto& loader : loaders) {
        std::shared_ptr<void> loaded;
        try {
            loaded = loader(path);
        } catch (const std::exception& error) {
            // A loader that throws a std::exception counts as a miss: loaded stays empty and the
            // next loader is asked.
            Log::Errorf("resource loader failed on '{}': {}", path, error.what());
        }
        if (loaded != nullptr) {
            registry->types[type].byPath[std::string(path)] = loaded;
            return loaded;
        }
    }
    // Misses are not remembered, so the loaders run again the next time this path is asked for.
    return nullptr;
}

void Resources::Add(std::type_index type, std::string path, std::shared_ptr<void> resource) {
    if (ResourceRegistry* registry = Registry())
        registry->types[type].byPath[std::move(path)] = std::move(resource);
}

void Resources::RegisterTemplate(std::string path, Template::Builder builder) {
    // For "view/HomeView" the slash is at 4, so the name is "HomeView"; without a slash the whole
    // path is the name. The name must be taken before path is moved away below.
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    Register<Template>(std::move(path),
                       std::make_shared<Template>(std::move(name), std::move(builder)));
}

void Resources::AddLoader(std::type_index type, AnyLoader loader) {
    if (ResourceRegistry* registry = Registry())
        registry->types[type].loaders.push_back(std::move(loader));
}

// Drops only the stored entry. Loaders stay, so a later lookup may load the path again, and
// shared_ptrs already handed out keep the object alive.
bool Resources::Remove(std::type_index type, std::string_view path) {
    ResourceRegistry* registry = Registry();
    if (registry == nullptr)
        return false;
    const auto perType = registry->types.find(type);
    if (perType == registry->types.end())
        return false;
    const auto found = perType->second.byPath.find(path);
    if (found == perType->second.byPath.end())
        return false;
    perType->second.byPath.erase(found);
    return true;
}

}  // namespace engine
