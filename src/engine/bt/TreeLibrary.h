#pragma once
// TreeLibrary: the trees of the current engine by name. A name is a file of the mounted
// assets folder's bots/ ("BotTree" is assets/bots/BotTree.json), read and checked the first
// time it is asked for, or a tree registered by code. A file that fails is logged once with
// its path and what is wrong, and gives nothing.

#include <memory>
#include <string>
#include <string_view>

namespace engine::bt {

class TreeDefinition;

class TreeLibrary {
  public:
    // nullptr for an unknown name, a malformed file or no engine.
    static std::shared_ptr<const TreeDefinition> Load(std::string_view name);
    // Replaces a file's or an earlier registration's tree of that name.
    static void Register(std::string name, std::shared_ptr<const TreeDefinition> tree);
};

}  // namespace engine::bt
