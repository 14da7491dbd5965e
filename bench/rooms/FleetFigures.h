#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "LatencySummary.h"
#include "ProcessProbe.h"

namespace rooms::bench {

// What one run of the fleet measured, against the room server or the raw baseline.
struct FleetFigures {
    int requested = 0;
    int connected = 0;
    int live = 0;
    int failed = 0;
    int refused = 0;                      // "server full" at the connect or the join
    std::map<std::string, int> failures;  // reason -> clients

    int rooms = 0;
    std::map<int, int> roomSizes;  // members -> rooms
    int roomsExcluded = 0;         // lost a member, so left out of the delivery checks
    int roomsNotFull = 0;          // arrivals: never filled, so never sent
    int roomsCreatedByRace = 0;    // more rooms than a perfect fill would need

    double runSeconds = 0;
    double relayedPerSecond = 0;
    double expectedRelayedPerSecond = 0;
    LatencySummary transformLatency;
    LatencySummary callLatency;
    LatencySummary joinTime;
    LatencySummary connectTime;

    std::int64_t transformsSent = 0;
    std::int64_t transformsExpected = 0;
    std::int64_t transformsDelivered = 0;
    std::int64_t callsSent = 0;
    std::int64_t callsExpected = 0;
    std::int64_t callsDelivered = 0;
    std::int64_t callsLost = 0;
    std::int64_t callsReordered = 0;
    int orderMismatches = 0;  // rooms whose members saw the calls in different orders

    std::int64_t sendsSkipped = 0;
    std::int64_t undecodable = 0;
    std::int64_t operationFailures = 0;
    // Over the load threads during the run, -1 when not measured. A thread near 100 %
    // busy is late with its sends and receipts, and the latencies it reports grow.
    double threadBusyPercentMax = -1;
    double threadBusyPercentMean = -1;
    double threadCpuPercentMax = -1;
    double threadCpuPercentMean = -1;

    std::optional<pid_t> serverPid;
    std::optional<ProcessProbe::Sample> serverBaseline;
    std::optional<ProcessProbe::Sample> serverLoaded;
    std::optional<ProcessProbe::Sample> serverEnd;
    double serverCpuPercent = -1;  // during the run phase; -1 when unknown

    // Server memory gained per connected client; nothing when the server is not local.
    std::optional<double> RssPerClientKb() const;
    nlohmann::ordered_json ToJson() const;
};

}  // namespace rooms::bench
