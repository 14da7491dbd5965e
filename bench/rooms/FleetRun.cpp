/*
 * Drives a whole fleet run from the calling thread and reduces what the clients saw to one set of
 * figures. Clients are shared out among load threads, which follow the phase stored in RunControl
 * and report progress through its counters. Phases go from connecting through Join and Instantiate
 * to Run, Drain and Stop; arrivals and the raw wire skip the two middle ones. Server samples are
 * taken between phases, so their place in the sequence decides what they measure. Client data is
 * read after the threads are joined, then grouped by room to compare what was sent with what
 * arrived.
 */
#include "FleetRun.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <unordered_map>

#include "BenchClock.h"
#include "LoadThread.h"
#include "RoomToken.h"

namespace rooms::bench {

namespace {

// Waits until done() or timeoutMs; false on time-out.
template <typename F>
bool WaitFor(F done, std::int64_t timeoutMs) {
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // zero time-out.
    const std::int64_t deadline = NowUs() + timeoutMs * 1000;
    while (!done()) {
        if (NowUs() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void Progress(const std::string& line) {
    fmt::print(stderr, "{}\n", line);
}

std::optional<ProcessProbe::Sample> Probe(const std::optional<pid_t>& pid) {
    if (!pid) {
        return std::nullopt;
    }
    return ProcessProbe::Read(*pid);
}

}  // namespace

// Returns nothing, with error set, when there are no clients or a worker cannot start. A phase
// that times out is no error: the run goes on and the shortfall shows in the figures.
std::optional<FleetFigures> FleetRun::Execute(const Settings& settings, std::string& error) {
    const int n = settings.clients;
    if (n < 1) {
        error = "at least one client is needed";
        return std::nullopt;
    }
    // ENet numbers a host's peers in 12 bits, so one host holds at most 4095 of them.
    const int perHostLimit = 4000;
    // Rounds up to enough hosts: 10000 clients need (10000 + 3999) / 4000 = 3 threads even if
    // fewer were asked for. The upper bound n leaves no thread without a client.
    const int threads =
        std::clamp(std::max(settings.threads, (n + perHostLimit - 1) / perHostLimit), 1, n);
    // Tokens are signed before the run starts, so they must outlast all of it: the measured
    // seconds plus an hour for the other phases.
    const std::int64_t expiry = std::chrono::duration_cast<std::chrono::seconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count() +
                                3600 + static_cast<std::int64_t>(settings.seconds);

    // The allowance grows with the fleet: 1000 clients get 10000 + 5000 ms, or 15 s.
    const std::int64_t connectBudgetMs = 10000 + static_cast<std::int64_t>(n) * 5;
    const std::int64_t joinBudgetMs = 10000 + static_cast<std::int64_t>(n) * 5;
    const std::int64_t instantiateBudgetMs = 10000;
    LoadPlan plan = settings.plan;
    plan.totalClients = static_cast<std::uint32_t>(n);
    // Only the rooms protocol has this mode; with another wire the clients connect before the run
    // even if arrivalUs is set.
    const bool arrivals = plan.arrivalUs > 0 && plan.wire == Wire::Rooms;
    // The sum of the longest waits plus 30 s of slack, in milliseconds, then turned into
    // microseconds. It must be extended whenever a phase is added or lengthened, or it could fall
    // inside a regular run.
    plan.hardDeadlineUs =
        NowUs() + (connectBudgetMs + joinBudgetMs + instantiateBudgetMs + plan.arrivalUs / 1000 +
                   static_cast<std::int64_t>(settings.seconds * 1000) + settings.drainMs + 30000) *
                      1000;

    // Declared before workers, so it is destroyed after them.
    RunControl control;
    std::vector<std::unique_ptr<LoadThread>> workers;
    for (int t = 0; t < threads; ++t) {
        // Neighbouring shares meet without gap or overlap: 10 clients on 3 threads give 0-3, 3-6
        // and 6-10, each end excluded.
        const int from = n * t / threads;
        const int to = n * (t + 1) / threads;
        std::vector<FleetClient> share(static_cast<std::size_t>(to - from));
        for (int i = from; i < to; ++i) {
            FleetClient& c = share[static_cast<std::size_t>(i - from)];
            // The index is unique over the whole fleet, not per thread; the delivery check below
            // finds a sender by it.
            c.index = static_cast<std::uint32_t>(i);
            c.playerId = fmt::format("bench-{}", i);
            if (!settings.tokenSecret.empty()) {
                c.token = RoomToken::Sign(c.playerId, expiry, settings.tokenSecret);
            }
        }
        workers.push_back(std::make_unique<LoadThread>(plan, control, std::move(share)));
    }

    FleetFigures f;
    f.requested = n;
    f.serverPid = settings.serverPid;
    // Read before any worker starts, so it shows the server without this fleet.
    f.serverBaseline = Probe(settings.serverPid);

    for (auto& w : workers) {
        if (std::string why = w->Start(); !why.empty()) {
            // Workers started earlier in this loop are told to end before the error is returned.
            control.phase.store(Phase::Stop);
            error = why;
            return std::nullopt;
        }
    }
    const std::string& label = settings.label;
    std::int64_t phaseStart = NowUs();
    // Captures phaseStart by reference, so setting that variable again restarts the measurement.
    auto elapsed = [&]() { return static_cast<double>(NowUs() - phaseStart) / 1e6; };

    // Arrivals connect and form rooms in the run itself.
    if (!arrivals) {
        // Failed clients count as settled, or one failure would hold the wait until its time-out.
        WaitFor([&]() { return control.connected + control.failed >= n; }, connectBudgetMs);
        Progress(fmt::format("{}: {} of {} connected in {:.2f} s ({} failed)", label,
                             control.connected.load(), n, elapsed(), control.failed.load()));
    }
    if (plan.wire == Wire::Rooms && !arrivals) {
        phaseStart = NowUs();
        control.phase.store(Phase::Join, std::memory_order_release);
        WaitFor([&]() { return control.joined + control.failed >= n; }, joinBudgetMs);
        Progress(fmt::format("{}: {} joined rooms in {:.2f} s", label, control.joined.load(),
                             elapsed()));
        phaseStart = NowUs();
        control.phase.store(Phase::Instantiate, std::memory_order_release);
        WaitFor([&]() { return control.live + control.failed >= n; }, instantiateBudgetMs);
        Progress(fmt::format("{}: {} own their object after {:.2f} s", label, control.live.load(),
                             elapsed()));
    }
    // Let the last handshakes settle before memory is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Used twice: as the memory under load and as the starting point for the CPU time of the run.
    f.serverLoaded = Probe(settings.serverPid);

    const std::int64_t runStart = NowUs();
    control.phase.store(Phase::Run, std::memory_order_release);
    // With arrivals the ramp comes on top of the configured seconds, so the full fleet still gets
    // that long.
    const std::int64_t runEndTarget = runStart + (arrivals ? plan.arrivalUs : 0) +
                                      static_cast<std::int64_t>(settings.seconds * 1e6);
    std::int64_t nextReportUs = runStart + 1000000;
    while (NowUs() < runEndTarget) {
        // Sleeps at most 100 ms and no longer than what is left, so the phase ends close to its
        // target.
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::min<std::int64_t>(100000, runEndTarget - NowUs())));
        if (arrivals && NowUs() >= nextReportUs) {
            // Steps from the previous due time and not from now, so late wake-ups do not add up.
            nextReportUs += 1000000;
            Progress(fmt::format("{}: {:.0f} s: {} connected, {} live, {} refused, {} failed",
                                 label, (NowUs() - runStart) / 1e6, control.connected.load(),
                                 control.live.load(), control.refused.load(),
                                 control.failed.load()));
        }
    }
    // Taken before the drain starts, so work done while draining is left out of the CPU figure.
    const auto cpuEnd = Probe(settings.serverPid);
    const std::int64_t runEnd = NowUs();
    control.phase.store(Phase::Drain, std::memory_order_release);
    Progress(fmt::format("{}: ran {:.2f} s, draining", label, (runEnd - runStart) / 1e6));
    // Messages still under way get this time to arrive; without it they would be counted as lost.
    std::this_thread::sleep_for(std::chrono::milliseconds(settings.drainMs));
    f.serverEnd = Probe(settings.serverPid);
    control.phase.store(Phase::Stop, std::memory_order_release);
    // The joins must come before anything below, since the workers write their clients and samples
    // without a lock.
    for (auto& w : workers) {
        w->Join();
    }

    f.runSeconds = static_cast<double>(runEnd - runStart) / 1e6;
    // 3 CPU seconds over a 10 s run give 30 percent. A server busy on several cores can exceed
    // 100.
    if (f.serverLoaded && cpuEnd && f.runSeconds > 0) {
        f.serverCpuPercent =
            100.0 * (cpuEnd->cpuSeconds - f.serverLoaded->cpuSeconds) / f.runSeconds;
    }

    // Gather what every client saw.
    std::vector<const FleetClient*> all;
    std::vector<std::uint32_t> transformLatency;
    std::vector<std::uint32_t> callLatency;
    std::vector<std::uint32_t> joinUs;
    std::vector<std::uint32_t> connectUs;
    std::int64_t receivedInRun = 0;
    // Max and mean of the measured values (negative: not measured).
    auto spread = [&](double (LoadThread::*figure)() const, double& max, double& mean) {
        double sum = 0;
        int count = 0;
        for (auto& w : workers) {
            const double v = (*w.*figure)();
            if (v >= 0) {
                // The figures start at -1, so the maximum stays negative when no thread has a
                // measurement.
                max = std::max(max, v);
                sum += v;
                ++count;
            }
        }
        mean = count > 0 ? sum / count : -1;
    };
    spread(&LoadThread::BusyPercentInRun, f.threadBusyPercentMax, f.threadBusyPercentMean);
    spread(&LoadThread::CpuPercentInRun, f.threadCpuPercentMax, f.threadCpuPercentMean);
    for (auto& w : workers) {
        transformLatency.insert(transformLatency.end(), w->TransformLatencyUs().begin(),
                                w->TransformLatencyUs().end());
        callLatency.insert(callLatency.end(), w->CallLatencyUs().begin(), w->CallLatencyUs().end());
        receivedInRun += w->ReceivedInRun();
        f.undecodable += w->Undecodable();
        f.operationFailures += w->OperationFailures();
        for (const auto& c : w->Clients()) {
            // These pointers lead into the workers' own client lists, so workers must stay alive
            // and unchanged while all and rooms are in use.
            all.push_back(&c);
        }
    }
    std::unordered_map<std::string, std::vector<const FleetClient*>> rooms;
    for (const FleetClient* c : all) {
        // A zero time means the step never happened, so such clients add no sample.
        if (c->connectedUs > 0) {
            ++f.connected;
            connectUs.push_back(static_cast<std::uint32_t>(c->connectedUs - c->connectStartUs));
        }
        if (c->joinedUs > 0 && plan.wire == Wire::Rooms) {
            joinUs.push_back(static_cast<std::uint32_t>(c->joinedUs - c->joinStartUs));
        }
        if (c->state == FleetClient::State::Failed) {
            ++f.failed;
            ++f.failures[c->failure];
        }
        if (c->state == FleetClient::State::Refused) {
            ++f.refused;
        }
        // Tests whether the client ever went live, not its present state. One that failed later
        // stays listed in its room, which is how the room is recognised as broken below.
        if (c->reachedLive) {
            ++f.live;
            rooms[c->room].push_back(c);
        }
        f.transformsSent += c->transformsSent;
        f.callsSent += c->callsSent;
        f.sendsSkipped += c->sendsSkipped;
        // This total and the sent counts cover every client, while lost and expected calls come
        // only from the rooms that pass the checks below.
        f.callsReordered += c->callsReordered;
    }
    f.rooms = static_cast<int>(rooms.size());
    // The least number of rooms is the live count divided by the room size, rounded up: 10 clients
    // in rooms of 4 need 3, so 4 rooms give 1.
    f.roomsCreatedByRace =
        std::max(0, f.rooms - (f.live + plan.roomSize - 1) / std::max(1, plan.roomSize));
    double expectedRate = 0;
    for (const auto& [name, members] : rooms) {
        const auto size = static_cast<std::int64_t>(members.size());
        ++f.roomSizes[static_cast<int>(size)];
        // One member that is not sending is enough to leave the room out of the rate and the
        // delivery checks.
        if (arrivals && std::any_of(members.begin(), members.end(),
                                    [](const FleetClient* c) { return !c->sending; })) {
            ++f.roomsNotFull;
            continue;
        }
        if (!plan.idle) {
            // A transform goes to the others and a call also returns to its sender. For 4 members
            // at 10 Hz and 1 Hz that is 4 * 3 * 10 + 4 * 4 * 1 = 136 per second. Rooms excluded
            // just below are still included here.
            expectedRate += static_cast<double>(size * (size - 1)) * plan.transformHz +
                            static_cast<double>(size * size) * plan.callHz;
        }
        const bool intact = std::none_of(members.begin(), members.end(), [](const FleetClient* c) {
            return c->state == FleetClient::State::Failed;
        });
        // A member that failed stopped receiving while the others went on sending, which would
        // look like loss by the server.
        if (!intact) {
            ++f.roomsExcluded;
            continue;
        }
        for (const FleetClient* r : members) {
            f.transformsDelivered += r->transformsReceived;
            f.callsDelivered += r->callsReceived;
            for (const FleetClient* s : members) {
                // Every receiver is paired with every sender. Its own transforms are skipped
                // because they are not sent back, but its own calls are expected.
                if (s != r) {
                    f.transformsExpected += s->transformsSent;
                }
                f.callsExpected += s->callsSent;
                // Stays 0 if the receiver has no track for this sender, so all of that sender's
                // calls count as lost.
                std::int64_t got = 0;
                for (const auto& t : r->senders) {
                    if (t.sender == s->index) {
                        got = t.count;
                    }
                }
                // Taken per pair and never below zero, so a surplus from one sender cannot hide a
                // loss from another: 20 sent and 18 received add 2.
                f.callsLost += std::max<std::int64_t>(0, s->callsSent - got);
            }
        }
        // A room exists only once a member has been added, so front() is valid. Comparing with the
        // first member is enough, since equality with it makes all equal.
        const FleetClient* first = members.front();
        const bool sameOrder =
            std::all_of(members.begin(), members.end(), [first](const FleetClient* c) {
                return c->callsReceived == first->callsReceived &&
                       c->callOrderHash == first->callOrderHash;
            });
        // Counted once per room, however many members differ.
        if (!sameOrder) {
            ++f.orderMismatches;
        }
    }
    f.expectedRelayedPerSecond = expectedRate;
    f.relayedPerSecond = f.runSeconds > 0 ? static_cast<double>(receivedInRun) / f.runSeconds : 0;
    f.transformLatency = LatencySummary::FromMicros(transformLatency);
    f.callLatency = LatencySummary::FromMicros(callLatency);
    f.joinTime = LatencySummary::FromMicros(joinUs);
    f.connectTime = LatencySummary::FromMicros(connectUs);
    return f;
}

}  // namespace rooms::bench
