/*
 * Keeps the behaviour trees of the current engine in a cache stored as an engine extension, so
 * each engine has its own set. Load answers from the cache, then from the list of failed names,
 * and only then reads a file; Register puts a tree straight into the cache, where Load finds it
 * before looking at any file.
 */
#include "engine/bt/TreeLibrary.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "engine/bt/TreeDefinition.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine::bt {
namespace {

struct LoadedTrees {
    std::map<std::string, std::shared_ptr<const TreeDefinition>, std::less<>> trees;
    std::set<std::string, std::less<>> failed;
};

// Null without a current engine; Load then gives nothing and Register does nothing.
LoadedTrees* Current() {
    Engine* engine = Engine::Current();
    return engine != nullptr ? &engine->Extension<LoadedTrees>() : nullptr;
}

// A file name of the folder: nothing that could leave it.
bool IsPlainName(std::string_view name) {
    return !name.empty() && name.front() != '.' &&
           std::all_of(name.begin(), name.end(), [](char c) {
               // The cast matters because std::isalnum is undefined for negative char values.
               return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-' ||
                      c == '.';
           });
}

}  // namespace

std::shared_ptr<const TreeDefinition> TreeLibrary::Load(std::string_view name) {
    LoadedTrees* loaded = Current();
    if (loaded == nullptr)
        return nullptr;
    if (const auto found = loaded->trees.find(name); found != loaded->trees.end())
        return found->second;
    if (loaded->failed.count(name) > 0)
        return nullptr;
    const auto folder = ContentLibrary::MountedDirectory();
    // Not recorded in failed, so a later call tries again, for example once a folder is mounted.
    if (!IsPlainName(name) || !folder) {
        Log::Errorf("behaviour tree \"{}\": no such tree", name);
        return nullptr;
    }
    // A file that fails is read and reported once.
    const auto fail = [&](const std::string& why) -> std::shared_ptr<const TreeDefinition> {
        Log::Errorf("behaviour tree \"{}\": {}", name, why);
        loaded->failed.emplace(name);
        return nullptr;
    };
    const std::filesystem::path file = *folder / "bots" / (std::string(name) + ".json");
    // With an error_code the check answers false on a filesystem error instead of throwing.
    std::error_code code;
    if (!std::filesystem::is_regular_file(file, code))
        return fail(file.string() + ": no such file");
    std::string error;
    auto tree = TreeDefinition::ReadFile(file, error);
    if (tree == nullptr)
        return fail(error);
    loaded->trees.emplace(std::string(name), tree);
    return tree;
}

void TreeLibrary::Register(std::string name, std::shared_ptr<const TreeDefinition> tree) {
    if (LoadedTrees* loaded = Current()) {
        // Erased while name is still intact, as the next line moves it. A null tree is stored too,
        // and Load then returns null without trying the file.
        loaded->failed.erase(name);
        loaded->trees[std::move(name)] = std::move(tree);
    }
}

}  // namespace engine::bt
