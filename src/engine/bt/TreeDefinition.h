#pragma once
// TreeDefinition: a behaviour tree as data (a file in assets/bots), checked once and then
// instantiated for every object that runs it. The format (assets/bots/README.md):
//
//   {"comment": "...",
//    "variables": {"myTank": {"type": "SharedTank"},
//                  "low": {"type": "SharedFloat", "value": 0.3}},
//    "root": {"type": "Repeat", "children": [
//        {"type": "Selector", "name": "what to do", "children": [...]}]}}
//
// A node is {"type": <a TaskTypes name>, "name": ..., "comment": ..., "children": [...],
// ...the type's fields}. Errors name the file and the node's path: "assets/bots/Bot.json:
// root.children[0].children[2] (Chase): unknown node type".

#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace engine::bt {

class Tree;

class TreeDefinition {
  public:
    // Checks the document by building it once (so every node type and field is proven);
    // nullptr with the reason in error.
    static std::shared_ptr<const TreeDefinition> Parse(nlohmann::json document, std::string file,
                                                       std::string& error);
    static std::shared_ptr<const TreeDefinition> ReadFile(const std::filesystem::path& file,
                                                          std::string& error);

    // A fresh tree: its own tasks and variables. nullptr with the reason when a factory
    // refuses now what it took when the file was checked (a type registered again since).
    std::unique_ptr<Tree> Instantiate(std::string* error = nullptr) const;

    const std::string& file() const { return file_; }

  private:
    TreeDefinition(nlohmann::json document, std::string file)
        : document_(std::move(document)), file_(std::move(file)) {}

    nlohmann::json document_;
    std::string file_;
};

}  // namespace engine::bt
