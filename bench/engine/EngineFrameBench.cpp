// Time per Engine::Step with N objects, each carrying one component with an Update, plus a
// variant where every component also runs a routine, to see what routines add per frame.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace {

using namespace engine;

class Mover : public Component {
  public:
    void Update() override {
        transform()->SetLocalPosition(transform()->localPosition() +
                                      Vector3::forward * Time::deltaTime());
    }
};

Routine Tick(int* ticks) {
    while (true) {
        ++*ticks;
        co_await NextFrame{};
    }
}

void Populate(int count, bool withRoutines, int* ticks) {
    for (int i = 0; i < count; ++i) {
        auto* mover = GameObject::Create("mover " + std::to_string(i))->AddComponent<Mover>();
        if (withRoutines)
            mover->StartCoroutine(Tick(ticks));
    }
}

void StepFrames(benchmark::State& state, bool withRoutines) {
    Engine engine;
    int ticks = 0;
    const int count = static_cast<int>(state.range(0));
    Populate(count, withRoutines, &ticks);
    engine.Step(1.0f / 30.0f);  // every Start out of the way
    for (auto _ : state)
        engine.Step(1.0f / 30.0f);
    benchmark::DoNotOptimize(ticks);
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["objects"] = count;
}

void BM_StepUpdate(benchmark::State& state) {
    StepFrames(state, false);
}
void BM_StepUpdateAndRoutine(benchmark::State& state) {
    StepFrames(state, true);
}

BENCHMARK(BM_StepUpdate)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepUpdateAndRoutine)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

// Like BENCHMARK_MAIN, but JSON unless a format is asked for.
int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    bool formatGiven = false;
    for (int i = 1; i < argc; ++i)
        formatGiven |= std::strncmp(argv[i], "--benchmark_format", 18) == 0;
    std::string json = "--benchmark_format=json";
    if (!formatGiven)
        args.insert(args.begin() + 1, json.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
