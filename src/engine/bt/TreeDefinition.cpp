/*
 * Turns a JSON document into a runnable tree, and checks a document by building from it once.
 * ReadFile parses the text and hands it to Parse, which checks the top-level keys and makes a
 * trial Build; Instantiate later repeats the same Build on the stored document to get a fresh
 * tree. Builder fills the variables first, then walks the nodes depth first, with Node and
 * Children calling each other. A problem travels back as a false or null result plus one string,
 * and the outer functions put the file name in front of it.
 */
#include "engine/bt/TreeDefinition.h"

#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "engine/bt/ParentTask.h"
#include "engine/bt/TaskFields.h"
#include "engine/bt/TaskTypes.h"
#include "engine/bt/Tree.h"
#include "engine/bt/VariableTable.h"
#include "engine/bt/VariableTypes.h"

namespace engine::bt {
namespace {

using nlohmann::json;

// Builds the tree; the first problem goes to error as "<path>: <problem>".
class Builder {
  public:
    explicit Builder(std::string& error) : error_(error) {}

    // Fills the table from the optional "variables" object. It has to run before Node, which hands
    // the table to the fields of each task it creates.
    bool Variables(const json& document, VariableTable& table) {
        const auto found = document.find("variables");
        if (found == document.end())
            return true;
        if (!found->is_object())
            return Fail("variables", "must be an object of name: {\"type\": ...}");
        for (const auto& [name, spec] : found->items()) {
            const std::string path = "variables." + name;
            if (!spec.is_object() || !spec.contains("type") || !spec["type"].is_string())
                return Fail(path, "must be {\"type\": \"<variable type>\"[, \"value\": ...]}");
            // Other keys are refused, so a misspelt "value" is reported instead of silently
            // leaving the variable at its default.
            for (const auto& [key, ignored] : spec.items()) {
                if (key != "type" && key != "value" && key != "comment")
                    return Fail(path, fmt::format("unknown key \"{}\"", key));
            }
            const std::string typeName = spec["type"].get<std::string>();
            const VariableTypes::Entry* type = VariableTypes::Find(typeName);
            if (type == nullptr)
                return Fail(path, fmt::format("unknown variable type \"{}\"", typeName));
            // The new variable holds T{} and keeps it when the spec gives no value.
            std::shared_ptr<Variable> variable = type->make(name);
            if (spec.contains("value")) {
                // An empty reader marks a type without literals, such as SharedGameObject; calling
                // it would throw std::bad_function_call.
                if (!type->read)
                    return Fail(path, fmt::format("a {} takes no value in a file", typeName));
                if (!type->read(spec["value"], *variable))
                    return Fail(path, fmt::format("value is not a {} value", typeName));
            }
            table.Add(std::move(variable));
        }
        return true;
    }

    // Builds one node and, through Children, everything below it. A null result means the reason
    // is already in error_; the part of the subtree built so far is freed by its unique_ptr.
    std::unique_ptr<Task> Node(const json& node, const std::string& path,
                               const VariableTable& variables) {
        if (!node.is_object() || !node.contains("type") || !node["type"].is_string()) {
            Fail(path, "a node is an object with a \"type\"");
            return nullptr;
        }
        const std::string type = node["type"].get<std::string>();
        // Used for messages, as in "root.children[1] (Selector)". Children extend the bare path
        // instead, so the types of the ancestors do not pile up in it.
        const std::string where = fmt::format("{} ({})", path, type);
        if (!TaskTypes::Has(type)) {
            Fail(where, "unknown node type");
            return nullptr;
        }
        TaskFields fields(node, variables);
        std::unique_ptr<Task> task = TaskTypes::Create(type, fields);
        if (!fields.ok() || task == nullptr) {
            Fail(where, fields.ok() ? "the factory made nothing" : fields.error());
            return nullptr;
        }
        // Has to come after Create, since the factory is what reads the fields; a key still unread
        // then is reported as unknown.
        const std::vector<std::string> unread = fields.UnreadKeys();
        if (!unread.empty()) {
            Fail(where, fmt::format("unknown field \"{}\"", unread.front()));
            return nullptr;
        }
        task->SetName(type);
        if (const auto name = node.find("name"); name != node.end()) {
            if (!name->is_string()) {
                Fail(where, "name must be a string");
                return nullptr;
            }
            task->SetName(name->get<std::string>());
        }
        if (!Children(node, where, path, variables, *task))
            return nullptr;
        return task;
    }

  private:
    // Attaches the child nodes to the task. A task that is not a ParentTask passes with no list or
    // an empty one, and fails with any entry.
    bool Children(const json& node, const std::string& where, const std::string& path,
                  const VariableTable& variables, Task& task) {
        auto* parent = dynamic_cast<ParentTask*>(&task);
        const auto found = node.find("children");
        const std::size_t count = found != node.end() && found->is_array() ? found->size() : 0;
        if (found != node.end() && !found->is_array())
            return Fail(where, "children must be a list");
        if (parent == nullptr)
            return count == 0 || Fail(where, "this task takes no children");
        // A negative maxChildren means no upper limit: with min 1 and max -1, three children pass.
        // With min and max both 1, two children fail as "takes exactly 1 child(ren), has 2".
        // minChildren must not be negative, as the cast would make it huge and refuse every count.
        const auto min = static_cast<std::size_t>(parent->minChildren());
        if (count < min || (parent->maxChildren() >= 0 &&
                            count > static_cast<std::size_t>(parent->maxChildren()))) {
            return Fail(where, parent->minChildren() == parent->maxChildren()
                                   ? fmt::format("takes exactly {} child(ren), has {}",
                                                 parent->minChildren(), count)
                                   : fmt::format("takes at least {} child(ren), has {}",
                                                 parent->minChildren(), count));
        }
        for (std::size_t i = 0; i < count; ++i) {
            std::unique_ptr<Task> child =
                Node((*found)[i], fmt::format("{}.children[{}]", path, i), variables);
            if (child == nullptr)
                return false;
            // Children are added in list order, and each one is complete with its own subtree by
            // then.
            parent->AddChild(std::move(child));
        }
        return true;
    }

    // Returns false so that callers can fail and return in one statement. Only the first problem
    // is kept, which relies on error_ being empty when the build starts.
    bool Fail(const std::string& where, const std::string& problem) {
        if (error_.empty())
            error_ = where + ": " + problem;
        return false;
    }

    std::string& error_;
};

// Shared by Parse and Instantiate, so a document is checked by the same steps that later
// instantiate it. Both pass a new, empty string for the error.
std::unique_ptr<Tree> Build(const json& document, std::string& error) {
    Builder builder(error);
    VariableTable variables;
    if (!builder.Variables(document, variables))
        return nullptr;
    // operator[] on a const json requires the key to exist. Parse checks for "root" before its
    // trial build, and Instantiate uses the document that passed.
    std::unique_ptr<Task> root = builder.Node(document["root"], "root", variables);
    if (root == nullptr)
        return nullptr;
    return std::make_unique<Tree>(std::move(root), std::move(variables));
}

}  // namespace

std::shared_ptr<const TreeDefinition> TreeDefinition::Parse(json document, std::string file,
                                                            std::string& error) {
    error.clear();
    const auto fail = [&](const std::string& problem) {
        error = file + ": " + problem;
        return nullptr;
    };
    if (!document.is_object())
        return fail("a tree file is an object with a \"root\"");
    for (const auto& [key, ignored] : document.items()) {
        if (key != "root" && key != "variables" && key != "comment")
            return fail(fmt::format("unknown key \"{}\"", key));
    }
    if (!document.contains("root"))
        return fail("no \"root\" node");
    std::string problem;
    // The trial tree is destroyed at the end of this condition; only whether it could be built
    // matters.
    if (Build(document, problem) == nullptr)
        return fail(problem);
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<const TreeDefinition>(
        new TreeDefinition(std::move(document), std::move(file)));
}

std::shared_ptr<const TreeDefinition> TreeDefinition::ReadFile(const std::filesystem::path& file,
                                                               std::string& error) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        error = file.string() + ": cannot be read";
        return nullptr;
    }
    std::stringstream text;
    text << stream.rdbuf();
    json document;
    try {
        // Malformed text makes json::parse throw; the catch turns that into the error string, so
        // callers see it the same way as a failed check.
        document = json::parse(text.str());
    } catch (const json::exception& parseError) {
        error = file.string() + ": " + parseError.what();
        return nullptr;
    }
    return Parse(std::move(document), file.string(), error);
}

// On success *error is left as it was, unlike in Parse, which clears it first.
std::unique_ptr<Tree> TreeDefinition::Instantiate(std::string* error) const {
    std::string problem;
    std::unique_ptr<Tree> tree = Build(document_, problem);
    if (tree == nullptr && error != nullptr)
        *error = file_ + ": " + problem;
    return tree;
}

}  // namespace engine::bt
