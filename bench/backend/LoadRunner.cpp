/*
 * Runs one client thread per requested client, lets them warm up, meets them at a barrier and then
 * times their calls until the deadline or until all have finished. Each thread writes its own
 * latency vector and failure counter, so the hot path takes a lock just for recording a failure's
 * reason. The vectors are merged after all threads have been joined, and rates and percentiles
 * come from the merged samples.
 */
#include "LoadRunner.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <mutex>
#include <thread>

namespace backend {

nlohmann::json LoadFigures::ToJson() const {
    nlohmann::json out = {{"completed", completed}, {"failed", failed}, {"seconds", seconds},
                          {"perSecond", perSecond}, {"p50Ms", p50Ms},   {"p99Ms", p99Ms},
                          {"maxMs", maxMs}};
    if (!firstFailure.empty())
        out["firstFailure"] = firstFailure;
    return out;
}

bool LoadRunner::PinThread(const std::vector<int>& cpus) {
    // No CPUs means no restriction and counts as success.
    if (cpus.empty())
        return true;
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int cpu : cpus)
        CPU_SET(cpu, &set);
    return pthread_setaffinity_np(pthread_self(), sizeof set, &set) == 0;
}

LoadFigures LoadRunner::Run(const Plan& plan, const OperationFactory& factory) {
    using Clock = std::chrono::steady_clock;
    const std::size_t clients = std::max<std::size_t>(plan.clients, 1);
    std::vector<std::vector<float>> latencies(clients);
    std::vector<std::uint64_t> failures(clients, 0);
    std::mutex failureMutex;
    std::string firstFailure;
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> finished{0};
    Clock::time_point started;
    // Everyone finishes warming up before the clock starts, so the window is all steady state.
    std::barrier ready(static_cast<std::ptrdiff_t>(clients + 1));

    std::vector<std::thread> threads;
    threads.reserve(clients);
    for (std::size_t c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            PinThread(plan.cpus);
            Operation operation = factory(c);
            std::string failure;
            for (std::uint64_t i = 0; operation && i < plan.warmUpCalls; ++i)
                operation(failure);
            // A client whose factory returned an empty operation must arrive too: the barrier
            // expects clients + 1 arrivals, and one missing would leave everyone waiting.
            ready.arrive_and_wait();
            // Counting in a destructor covers both the early return for an empty operation and the
            // normal end of the loop.
            struct Finish {
                std::atomic<std::size_t>& count;
                ~Finish() { ++count; }
            } finish{finished};
            if (!operation)
                return;
            auto& mine = latencies[c];
            // Room for 65536 samples up front keeps early reallocations out of the measured
            // window.
            mine.reserve(1 << 16);
            for (std::uint64_t i = 0; i < plan.maxCallsPerClient && !stop.load(); ++i) {
                failure.clear();
                const auto before = Clock::now();
                const bool ok = operation(failure);
                const auto took = std::chrono::duration<float, std::milli>(Clock::now() - before);
                if (ok) {
                    // Latencies of failed calls are left out, so the percentiles describe
                    // successful calls.
                    mine.push_back(took.count());
                } else {
                    ++failures[c];
                    std::lock_guard lock(failureMutex);
                    if (firstFailure.empty())
                        firstFailure = failure.empty() ? "failed" : failure;
                }
            }
        });
    }
    ready.arrive_and_wait();
    started = Clock::now();
    const auto deadline = started + std::chrono::duration<double>(plan.seconds);
    // Wakes often enough to notice clients that all hit their call bound early.
    while (Clock::now() < deadline && finished.load() < clients)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    stop = true;
    for (auto& thread : threads)
        thread.join();
    // Taken after the joins: calls in flight at the deadline are still counted as completed, so
    // their time has to be in the divisor as well.
    const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();

    LoadFigures figures;
    std::vector<float> all;
    for (std::size_t c = 0; c < clients; ++c) {
        all.insert(all.end(), latencies[c].begin(), latencies[c].end());
        figures.failed += failures[c];
    }
    figures.completed = all.size();
    figures.seconds = elapsed;
    figures.perSecond = elapsed > 0 ? static_cast<double>(all.size()) / elapsed : 0;
    figures.firstFailure = firstFailure;
    if (!all.empty()) {
        const auto at = [&](double q) {
            // Rounds down to an index: with 101 samples 0.50 gives 50 and 0.99 gives 99.
            // nth_element places just that one sample correctly and reorders the rest, which later
            // selections tolerate.
            const auto k = static_cast<std::size_t>(q * static_cast<double>(all.size() - 1));
            std::nth_element(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(k), all.end());
            return static_cast<double>(all[k]);
        };
        figures.p50Ms = at(0.50);
        figures.p99Ms = at(0.99);
        figures.maxMs = *std::max_element(all.begin(), all.end());
    }
    return figures;
}

}  // namespace backend
