// Trees as data: variables, bindings and literals, the errors a tree file can have (each with
// the file and the node's path), and the library that finds files in the mounted folder.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "AssetsFolder.h"
#include "Probe.h"
#include "engine/bt/ParentTask.h"
#include "engine/bt/SharedVariable.h"
#include "engine/bt/TaskTypes.h"
#include "engine/bt/Tree.h"
#include "engine/bt/TreeDefinition.h"
#include "engine/bt/TreeLibrary.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"

namespace {

using namespace bt_test;
using engine::bt::SharedVariable;
using engine::bt::TaskFields;
using engine::bt::TaskTypes;
using engine::bt::TreeDefinition;
using engine::bt::TreeLibrary;
using nlohmann::json;

// Adds one to its count and succeeds; binds "count" (SharedInt) and "target"
// (SharedGameObject), reads "step" as a plain field.
class Counter : public engine::bt::Task {
  public:
    SharedVariable<int> count;
    SharedVariable<engine::Ref<engine::GameObject>> target;
    int step = 1;
    TaskStatus OnUpdate() override {
        // Reads and writes go through the binding, so Counters bound to one variable add to each
        // other's result within a single tick.
        count.SetValue(count.Value() + step);
        return S;
    }
};

// Parse calls this each time it is used, so the same name is registered many times over in one run
// and the tests count on that being harmless.
void RegisterTestTasks() {
    TaskTypes::Register("Counter", [](TaskFields& fields) {
        auto counter = std::make_unique<Counter>();
        fields.Bind("count", counter->count);
        fields.Bind("target", counter->target);
        // A file without "step" gets 1. A value that is not a whole number, such as true, makes
        // the whole tree fail to parse, which the TreeLibrary test relies on.
        counter->step = fields.GetInt("step", 1);
        return counter;
    });
}

// The file name passed on is only a label that starts the error messages; no such file is opened.
// The text must be well-formed JSON, because json::parse throws on a syntax error before
// TreeDefinition sees anything.
std::shared_ptr<const TreeDefinition> Parse(const std::string& text, std::string& error) {
    RegisterTestTasks();
    return TreeDefinition::Parse(json::parse(text), "bots/Test.json", error);
}

TEST(TreeFile, VariablesAreSharedByNameAndLiteralsStayTheTasksOwn) {
    std::string error;
    // The three Counters cover the ways to fill a field: bound by {"var": ...}, bound with a plain
    // "step" beside it, and a literal that belongs to that task alone. The "comment" keys are
    // accepted both at the top level and on a node.
    auto definition = Parse(R"({
        "comment": "two counters on the shared count, one on its own",
        "variables": {"count": {"type": "SharedInt", "value": 10},
                      "who": {"type": "SharedGameObject"}},
        "root": {"type": "Sequence", "name": "count up", "children": [
            {"type": "Counter", "count": {"var": "count"}, "target": {"var": "who"}},
            {"type": "Counter", "count": {"var": "count"}, "step": 5},
            {"type": "Counter", "count": 100, "comment": "its own"}]}})",
                            error);
    ASSERT_NE(definition, nullptr) << error;
    auto tree = definition->Instantiate();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->root().name(), "count up");
    // One tick runs the whole Sequence because each Counter succeeds at once: the shared count
    // goes 10 + 1 = 11, then 11 + 5 = 16, while the third task turns its own 100 into 101.
    EXPECT_EQ(tree->Tick(), S);
    EXPECT_EQ(*tree->variables().GetValue<int>("count"), 16);
    // The cast holds because the root is a Sequence. Children are indexed in the order of the
    // file's list, so child(2) is the one with the literal.
    auto& own = static_cast<engine::bt::ParentTask&>(tree->root());
    EXPECT_EQ(static_cast<Counter&>(own.child(2)).count.Value(), 101);
    EXPECT_FALSE(static_cast<Counter&>(own.child(2)).count.isShared());
    EXPECT_EQ(static_cast<Counter&>(own.child(0)).count.name(), "count");
    EXPECT_EQ(own.child(1).name(), "Counter");  // a node without a name is named by its type

    // Written by name, read by the bound tasks.
    engine::Engine engine;
    // The tree was built and ticked without an Engine; one is needed from here on only for the
    // game object the variable refers to.
    engine::GameObject* someone = engine::GameObject::Create("someone");
    EXPECT_TRUE(tree->variables().SetValue("who", engine::Ref<engine::GameObject>(someone)));
    EXPECT_EQ(static_cast<Counter&>(own.child(0)).target.Value().get(), someone);
    EXPECT_FALSE(tree->variables().SetValue("who", 3));  // another type
    // An unknown name is refused too; SetValue does not add a variable the file never declared.
    EXPECT_FALSE(tree->variables().SetValue("nobody", 3));
    // The variable holds an int, and reading it as a float yields nothing instead of a converted
    // 16.
    EXPECT_EQ(tree->variables().Get<float>("count"), std::nullopt);

    // Every instance has its own variables.
    auto second = definition->Instantiate();
    // The first tree has already counted to 16, so reading 10 here shows that the start value
    // comes from the definition and not from a running tree.
    EXPECT_EQ(*second->variables().GetValue<int>("count"), 10);
}

// Each case must give no definition at all and a message that leads to the fault: file, path from
// the root, node type, then the problem.
TEST(TreeFile, ErrorsNameTheFileTheNodeAndWhatIsWrong) {
    struct Case {
        const char* text;
        // Matched as a part of the message, so several cases leave out the file name or the node's
        // path.
        const char* error;
    };
    // The cases go from node types and fields to child counts, bindings, variable declarations and
    // finally the top-level keys. Misspelled keys such as "cuont" are errors, so a typo cannot
    // silently leave a field at its default.
    const Case cases[] = {
        {R"({"root": {"type": "Sequence", "children": [{"type": "Counter"}, {"type": "Chase"}]}})",
         "bots/Test.json: root.children[1] (Chase): unknown node type"},
        {R"({"root": {"type": "Repeat", "cuont": 2, "children": [{"type": "Counter"}]}})",
         "bots/Test.json: root (Repeat): unknown field \"cuont\""},
        {R"({"root": {"type": "Repeat", "count": "2", "children": [{"type": "Counter"}]}})",
         "bots/Test.json: root (Repeat): field \"count\": must be a whole number"},
        {R"({"root": {"type": "Repeat", "count": -1, "children": [{"type": "Counter"}]}})",
         "root (Repeat): field \"count\": must not be negative"},
        {R"({"root": {"type": "Inverter", "children": [{"type": "Counter"}, {"type": "Counter"}]}})",
         "root (Inverter): takes exactly 1 child(ren), has 2"},
        {R"({"root": {"type": "Repeat"}})", "root (Repeat): takes exactly 1 child(ren), has 0"},
        {R"({"root": {"type": "Counter", "children": [{"type": "Counter"}]}})",
         "root (Counter): this task takes no children"},
        {R"({"root": {"type": "Selector", "children": {"type": "Counter"}}})",
         "root (Selector): children must be a list"},
        {R"({"root": {"type": "Counter", "count": {"var": "nope"}}})",
         "root (Counter): field \"count\": the tree has no variable \"nope\""},
        {R"({"variables": {"flag": {"type": "SharedBool"}},
             "root": {"type": "Counter", "count": {"var": "flag"}}})",
         "field \"count\": variable \"flag\" is a SharedBool; the field takes a SharedInt"},
        {R"({"root": {"type": "Counter", "count": 1.5}})",
         "field \"count\": is not a SharedInt value"},
        {R"({"root": {"type": "Counter", "target": "someone"}})",
         "field \"target\": a SharedGameObject takes a variable ({\"var\": \"<name>\"}), not a "
         "value"},
        {R"({"variables": {"me": {"type": "SharedTank"}}, "root": {"type": "Counter"}})",
         "bots/Test.json: variables.me: unknown variable type \"SharedTank\""},
        {R"({"variables": {"n": {"type": "SharedInt", "value": "ten"}}, "root": {"type": "Counter"}})",
         "variables.n: value is not a SharedInt value"},
        {R"({"variables": {"n": {"type": "SharedInt", "vaule": 1}}, "root": {"type": "Counter"}})",
         "variables.n: unknown key \"vaule\""},
        {R"({"root": {"name": "no type"}})", "root: a node is an object with a \"type\""},
        {R"({"variables": {}})", "bots/Test.json: no \"root\" node"},
        {R"({"root": {"type": "Counter"}, "roots": []})", "unknown key \"roots\""},
    };
    for (const Case& c : cases) {
        // A fresh string for each case keeps an earlier message from satisfying a later search.
        std::string error;
        EXPECT_EQ(Parse(c.text, error), nullptr) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error;
    }
}

// The order of the loads matters: the same names are asked for before mounting, after it and once
// more, to tell reading from remembering.
TEST(TreeLibrary, ReadsTreesFromTheMountedBotsFolderOnce) {
    RegisterTestTasks();
    AssetsFolder assets;
    assets.Write("bots/Patrol.json", R"({"root": {"type": "Counter"}})");
    assets.Write("bots/Broken.json", R"({"root": {"type": "Counter", "step": true}})");
    assets.Write("bots/Garbled.json", "{\"root\": ");
    engine::Engine engine;
    engine::LogCapture log;
    // This failure must not be remembered, since the same name has to load once the folder is
    // mounted.
    EXPECT_EQ(TreeLibrary::Load("Patrol"), nullptr);  // nothing mounted yet
    ASSERT_TRUE(engine::ContentLibrary::Mount(assets.root()));
    auto patrol = TreeLibrary::Load("Patrol");
    ASSERT_NE(patrol, nullptr);
    // The same pointer comes back, so the second request shares the definition that the first one
    // parsed.
    EXPECT_EQ(TreeLibrary::Load("Patrol"), patrol);
    EXPECT_EQ(TreeLibrary::Load("Broken"), nullptr);
    EXPECT_EQ(TreeLibrary::Load("Broken"), nullptr);
    // Two loads but one log line: a failed file is remembered as well, and is neither parsed nor
    // reported again.
    EXPECT_EQ(log.Count("Broken.json: root (Counter): field \"step\": must be a whole number"), 1u);
    // The text breaks off in the middle, so it fails as JSON before any node is looked at. Only
    // the file name is checked, as the rest of the message comes from the JSON reader.
    EXPECT_EQ(TreeLibrary::Load("Garbled"), nullptr);
    EXPECT_TRUE(log.Contains("Garbled.json: "));
    EXPECT_EQ(TreeLibrary::Load("Missing"), nullptr);
    EXPECT_TRUE(log.Contains("Missing.json: no such file"));
    // This path would lead back to Patrol.json, which exists and loads, so a null result shows
    // that the name itself is refused and not that a file is missing.
    EXPECT_EQ(TreeLibrary::Load("../bots/Patrol"), nullptr);

    // Code can put its own tree under a name, in place of a file's.
    std::string error;
    // The label "code" takes the place of a file name in messages, as this tree has no file.
    auto own =
        TreeDefinition::Parse(json::parse(R"({"root": {"type": "Selector"}})"), "code", error);
    // Patrol is already loaded from its file by now, so the registration has to win over a
    // remembered tree as well.
    TreeLibrary::Register("Patrol", own);
    EXPECT_EQ(TreeLibrary::Load("Patrol"), own);
}

}  // namespace
