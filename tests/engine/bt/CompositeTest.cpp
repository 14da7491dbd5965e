// What each composite runs, frame by frame, and what it answers: a tree ticked once a frame,
// read through the journal of its probes ("a+" start, "a:R" update answering running, "a-"
// end, "a*" awake).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Probe.h"
#include "engine/bt/Inverter.h"
#include "engine/bt/Parallel.h"
#include "engine/bt/Repeat.h"
#include "engine/bt/Selector.h"
#include "engine/bt/Sequence.h"
#include "engine/bt/Tree.h"

namespace {

using namespace bt_test;
using engine::bt::Inverter;
using engine::bt::Parallel;
using engine::bt::Repeat;
using engine::bt::Selector;
using engine::bt::Sequence;
using engine::bt::Task;
using engine::bt::Tree;

struct Frame {
    TaskStatus status;
    std::string journal;
};

// Ticks the tree once per expected frame and compares answer and journal.
void ExpectFrames(Tree& tree, Journal& journal, const std::vector<Frame>& frames) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const TaskStatus status = tree.Tick();
        EXPECT_EQ(status, frames[i].status) << "frame " << i;
        EXPECT_EQ(journal.Take(), frames[i].journal) << "frame " << i;
    }
}

TEST(Composite, SequenceResumesARunningChildAndFailsFast) {
    Journal j;
    Tree tree(
        Make<Sequence>(MakeProbe(j, "a", {R, S}), MakeProbe(j, "b", {F}), MakeProbe(j, "c", {S})));
    ExpectFrames(tree, j,
                 {{R, "a* b* c* a+ a:R"},
                  // a is resumed, not started again; b fails at once, c is never run
                  {F, "a:S a- b+ b:F b-"}});
    EXPECT_FALSE(tree.isRunning());
}

TEST(Composite, SequenceOfSuccessesRunsThemAllInOneFrame) {
    Journal j;
    Tree tree(Make<Sequence>(MakeProbe(j, "a", {S}), MakeProbe(j, "b", {S})));
    ExpectFrames(tree, j, {{S, "a* b* a+ a:S a- b+ b:S b-"}, {S, "a+ a:S a- b+ b:S b-"}});
}

TEST(Composite, SelectorSucceedsFastAndFailsWhenAllFail) {
    Journal j;
    Tree tree(
        Make<Selector>(MakeProbe(j, "a", {F}), MakeProbe(j, "b", {R, S}), MakeProbe(j, "c", {S})));
    ExpectFrames(tree, j, {{R, "a* b* c* a+ a:F a- b+ b:R"}, {S, "b:S b-"}});

    Journal k;
    Tree failing(Make<Selector>(MakeProbe(k, "a", {F}), MakeProbe(k, "b", {F})));
    ExpectFrames(failing, k, {{F, "a* b* a+ a:F a- b+ b:F b-"}});
}

TEST(Composite, ParallelFailsWhenOneFailsAndInterruptsTheRest) {
    Journal j;
    Tree tree(
        Make<Parallel>(MakeProbe(j, "a", {R}), MakeProbe(j, "b", {R, F}), MakeProbe(j, "c", {S})));
    ExpectFrames(tree, j,
                 {{R, "a* b* c* a+ a:R b+ b:R c+ c:S c-"},
                  // c is done and not run again; b's failure ends the parallel and a with it
                  {F, "a:R b:F b- a-"}});
}

TEST(Composite, ParallelRules) {
    struct Case {
        const char* what;
        bool succeedOnOne, failOnAll;
        std::vector<TaskStatus> a, b;
        TaskStatus second;  // the answer in the second frame
    };
    const Case cases[] = {
        {"all succeed", false, false, {R, S}, {S}, S},
        {"one success is enough", true, false, {R, R}, {R, S}, S},
        {"one failure is not enough", false, true, {R, F}, {R, R}, R},
        {"all fail", false, true, {R, F}, {F}, F},
        {"mixed, every child done", false, true, {R, F}, {S}, F},
    };
    for (const Case& c : cases) {
        Journal j;
        auto parallel = std::make_unique<Parallel>();
        parallel->succeedOnOne = c.succeedOnOne;
        parallel->failOnAll = c.failOnAll;
        Tree tree(With(std::move(parallel), MakeProbe(j, "a", c.a), MakeProbe(j, "b", c.b)));
        EXPECT_EQ(tree.Tick(), R) << c.what;
        EXPECT_EQ(tree.Tick(), c.second) << c.what;
    }
}

TEST(Composite, RepeatRunsItsChildOnceAFrameUpToItsCount) {
    Journal j;
    auto repeat = std::make_unique<Repeat>();
    repeat->count = 3;
    Tree tree(With(std::move(repeat), MakeProbe(j, "a", {S, R, F, S})));
    ExpectFrames(tree, j,
                 {{R, "a* a+ a:S a-"},
                  {R, "a+ a:R"},
                  {R, "a:F a-"},  // a failure counts as a run
                  {S, "a+ a:S a-"},
                  {R, "a+ a:S a-"}});  // the tree ran out and starts again
}

TEST(Composite, RepeatForEverAndUntilFailure) {
    Journal j;
    Tree forever(Make<Repeat>(MakeProbe(j, "a", {F, S})));
    for (int frame = 0; frame < 50; ++frame)
        EXPECT_EQ(forever.Tick(), R);
    EXPECT_TRUE(forever.isRunning());

    Journal k;
    auto repeat = std::make_unique<Repeat>();
    repeat->untilFailure = true;
    Tree untilFailure(With(std::move(repeat), MakeProbe(k, "a", {S, S, F})));
    ExpectFrames(untilFailure, k, {{R, "a* a+ a:S a-"}, {R, "a+ a:S a-"}, {F, "a+ a:F a-"}});
}

TEST(Composite, InverterSwapsSuccessAndFailure) {
    Journal j;
    Tree tree(Make<Inverter>(MakeProbe(j, "a", {R, S, F})));
    ExpectFrames(tree, j, {{R, "a* a+ a:R"}, {F, "a:S a-"}, {S, "a+ a:F a-"}});
}

// A composite that also writes its end into the journal.
template <typename Base>
class Noted : public Base {
  public:
    Noted(Journal& journal, std::string name) : journal_(journal) { this->SetName(name); }
    void OnEnd() override { journal_.Add(this->name() + "-"); }

  private:
    Journal& journal_;
};

TEST(Tree, AwakeOnceStartAtEveryEntryEndWhenARunningBranchIsStopped) {
    Journal j;
    Tree tree(With(std::make_unique<Noted<Sequence>>(j, "root"), MakeProbe(j, "a", {S}),
                   With(std::make_unique<Noted<Selector>>(j, "sel"), MakeProbe(j, "b", {R}))));
    ExpectFrames(tree, j, {{R, "a* b* a+ a:S a- b+ b:R"}, {R, "b:R"}});
    tree.Stop();
    EXPECT_EQ(j.Take(), "b- sel- root-");  // deepest first
    EXPECT_FALSE(tree.isRunning());
    // Afresh from the root, without a second awake.
    ExpectFrames(tree, j, {{R, "a+ a:S a- b+ b:R"}});
    tree.Stop();
    tree.Stop();  // nothing is running the second time: nothing ends twice
    EXPECT_EQ(j.Take(), "b- sel- root-");
}

TEST(Tree, AParallelThatFinishesEndsItsRunningBranchesDeepestFirst) {
    Journal j;
    Tree tree(With(std::make_unique<Parallel>(),
                   With(std::make_unique<Noted<Sequence>>(j, "left"), MakeProbe(j, "a", {R})),
                   MakeProbe(j, "b", {R, F})));
    ExpectFrames(tree, j, {{R, "a* b* a+ a:R b+ b:R"}, {F, "a:R b:F b- a- left-"}});
}

}  // namespace
