// The component: a tick per frame while enabled, switched off and on like any component with a
// clean restart, variables by name, and the template entry that starts it switched off.

#include "engine/bt/BehaviorTree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AssetsFolder.h"
#include "Probe.h"
#include "engine/bt/BehaviorTreeContent.h"
#include "engine/bt/Sequence.h"
#include "engine/bt/TaskTypes.h"
#include "engine/bt/Tree.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"

namespace {

using namespace bt_test;
using engine::bt::BehaviorTree;
using engine::bt::Sequence;
using engine::bt::TaskFields;
using engine::bt::TaskTypes;
using engine::bt::Tree;

constexpr float kFrame = 1 / 30.f;

TEST(BehaviorTree, TicksOncePerFrameWhileEnabledAndRestartsCleanly) {
    // The probes keep a reference to the journal, so it is declared first and destroyed last.
    Journal j;
    engine::Engine engine;
    engine::GameObject* bot = engine::GameObject::Create("bot");
    auto* behavior = bot->AddComponent<BehaviorTree>();
    // a succeeds at once and b keeps running, so the sequence passes a and then stays on b.
    behavior->SetTree(
        std::make_unique<Tree>(Make<Sequence>(MakeProbe(j, "a", {S}), MakeProbe(j, "b", {R}))));
    // Running is also the answer before the first tick.
    EXPECT_EQ(behavior->status(), R);

    engine.Step(kFrame);
    // Both tasks wake before the first one starts, even though b is only reached later.
    EXPECT_EQ(j.Take(), "a* b* a+ a:S a- b+ b:R");
    engine.Step(kFrame);
    // Only the running child is ticked again; a is finished and is not restarted.
    EXPECT_EQ(j.Take(), "b:R");

    behavior->SetEnabled(false);
    EXPECT_EQ(j.Take(), "b-");  // the running branch is ended at once
    engine.Step(kFrame);
    engine.Step(kFrame);
    EXPECT_EQ(j.Take(), "");
    behavior->SetEnabled(true);
    engine.Step(kFrame);
    EXPECT_EQ(j.Take(), "a+ a:S a- b+ b:R");  // from the root, no second awake

    bot->SetActive(false);  // an inactive object is the same as a disabled component
    EXPECT_EQ(j.Take(), "b-");
    // Nothing is taken from the journal after this step, so a tick on the inactive object would
    // show up in the last comparison.
    engine.Step(kFrame);
    bot->SetActive(true);
    engine.Step(kFrame);
    EXPECT_EQ(j.Take(), "a+ a:S a- b+ b:R");
}

TEST(BehaviorTree, AFinishedTreeStaysFinishedUntilSwitchedOffAndOn) {
    Journal j;
    engine::Engine engine;
    auto* behavior = engine::GameObject::Create("bot")->AddComponent<BehaviorTree>();
    behavior->SetTree(std::make_unique<Tree>(MakeProbe(j, "a", {F})));
    engine.Step(kFrame);
    EXPECT_EQ(behavior->status(), F);
    engine.Step(kFrame);
    // Read after two frames but holding a single run: the second frame did not tick the finished
    // tree.
    EXPECT_EQ(j.Take(), "a* a+ a:F a-");
    // Off and on with no frame between them is enough to make the tree run again.
    behavior->SetEnabled(false);
    behavior->SetEnabled(true);
    engine.Step(kFrame);
    EXPECT_EQ(j.Take(), "a+ a:F a-");
}

// Reads its object and a shared float in its steps.
class Watcher : public engine::bt::Task {
  public:
    explicit Watcher(Journal& journal) : journal_(journal) {}
    engine::bt::SharedVariable<float> level;
    // Uses gameObject() here, so the task must know its object before it is woken.
    void OnAwake() override { journal_.Add("awake on " + gameObject()->name); }
    TaskStatus OnUpdate() override {
        // The cast keeps the entry short: 7.0f is written as "level 7", not "level 7.000000".
        journal_.Add("level " + std::to_string(static_cast<int>(level.Value())));
        // Never finishes, so each tick adds one level entry.
        return R;
    }

  private:
    Journal& journal_;
};

TEST(BehaviorTree, ATemplateStartsItSwitchedOffWithItsTreeFromTheBotsFolder) {
    Journal j;
    // The factory holds j by reference, so a Watcher can only be built through it while this
    // test's journal lives.
    TaskTypes::Register("Watcher", [&j](TaskFields& fields) {
        auto watcher = std::make_unique<Watcher>(j);
        // Ties the "level" field of the JSON to the member; with {"var": "level"} the task reads
        // the tree's variable of that name instead of a fixed number.
        fields.Bind("level", watcher->level);
        return watcher;
    });
    engine::bt::BehaviorTreeContent::Register();
    AssetsFolder assets;
    // The variable starts at 1, but the test sets it to 7 before the first tick, so the journal
    // never shows a level of 1.
    assets.Write("bots/Watch.json", R"({
        "variables": {"level": {"type": "SharedFloat", "value": 1}},
        "root": {"type": "Repeat", "children": [{"type": "Watcher", "level": {"var": "level"}}]}})");
    assets.Write("templates/Bot.json", R"({
        "components": [{"type": "BehaviorTree", "tree": "Watch", "enabled": false}]})");
    // "Nowhere" has no file in bots/, so this template names a tree that cannot be found.
    assets.Write("templates/Lost.json", R"({
        "components": [{"type": "BehaviorTree", "tree": "Nowhere"}]})");
    assets.Write("templates/Nameless.json", R"({"components": [{"type": "BehaviorTree"}]})");

    engine::Engine engine;
    ASSERT_TRUE(engine::ContentLibrary::Mount(assets.root()));
    engine::GameObject* bot =
        engine::Object::Instantiate(engine::Resources::Load<engine::Template>("Bot"));
    ASSERT_NE(bot, nullptr);
    auto* behavior = bot->GetComponent<BehaviorTree>();
    ASSERT_NE(behavior, nullptr);
    EXPECT_FALSE(behavior->enabled());
    for (int i = 0; i < 3; ++i)
        engine.Step(kFrame);
    // Three frames switched off leave no entry, not even the awake.
    EXPECT_EQ(j.Take(), "");

    // Variables are there before the tree first runs.
    EXPECT_TRUE(behavior->SetVariableValue("level", 7.0f));
    ASSERT_NE(behavior->GetVariable("level"), nullptr);
    EXPECT_EQ(behavior->GetVariable("level")->typeName(), "SharedFloat");
    {
        // A capture of its own in an inner scope, gone before the later one is made.
        engine::LogCapture log;
        // The refused value changes nothing: the first tick below still reads 7.
        EXPECT_FALSE(behavior->SetVariableValue("level", 7));  // an int is not a float
        EXPECT_FALSE(behavior->SetVariableValue("lvl", 7.0f));
        EXPECT_TRUE(log.Contains("no variable \"lvl\""));
    }
    behavior->SetEnabled(true);
    engine.Step(kFrame);
    // The awake waited for the first tick after enabling and shares that frame with the first
    // update.
    EXPECT_EQ(j.Take(), "awake on Bot level 7");
    // Writes to the same variable the running task reads, so the next frame sees 3 without a
    // restart.
    behavior->GetVariable<float>("level")->SetValue(3);
    engine.Step(kFrame);
    EXPECT_EQ(j.Take(), "level 3");

    engine::LogCapture log;
    engine::GameObject* lost =
        engine::Object::Instantiate(engine::Resources::Load<engine::Template>("Lost"));
    // A missing tree does not stop the object: it is made with its BehaviorTree component, whose
    // tree() stays null.
    ASSERT_NE(lost, nullptr);
    EXPECT_TRUE(log.Contains("Lost: BehaviorTree: no tree \"Nowhere\""));
    engine.Step(kFrame);  // nothing to run, nothing breaks
    EXPECT_EQ(lost->GetComponent<BehaviorTree>()->tree(), nullptr);
    // Without a tree name the object is still made but the component is left off, unlike in the
    // case above.
    EXPECT_EQ(engine::Object::Instantiate(engine::Resources::Load<engine::Template>("Nameless"))
                  ->GetComponent<BehaviorTree>(),
              nullptr);
    EXPECT_TRUE(log.Contains("names the tree to run"));
}

}  // namespace
