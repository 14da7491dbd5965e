/*
 * Turns the totals of a finished run into a JSON report, rounding rates and ratios on the way.
 * Values that were not measured become null, whether they are held as an empty optional or as a
 * negative number, so a reader can tell them from a real zero. The keys stay in the order they are
 * added.
 */
#include "FleetFigures.h"

#include <cmath>

namespace rooms::bench {

namespace {

// The scale sets the decimals kept: 1.23456 with scale 1000 gives 1.235.
double Round(double v, double scale) {
    return std::round(v * scale) / scale;
}

nlohmann::ordered_json Memory(const std::optional<ProcessProbe::Sample>& s) {
    if (!s) {
        return nullptr;
    }
    return s->rssKb;
}

}  // namespace

std::optional<double> FleetFigures::RssPerClientKb() const {
    // Both samples are needed for a difference, and the check on connected keeps the division from
    // zero.
    if (!serverBaseline || !serverLoaded || connected <= 0) {
        return std::nullopt;
    }
    // Growth from 50000 to 90000 kB with 1000 clients gives 40. The result is negative if the
    // server shrank.
    return static_cast<double>(serverLoaded->rssKb - serverBaseline->rssKb) / connected;
}

nlohmann::ordered_json FleetFigures::ToJson() const {
    nlohmann::ordered_json j;
    j["clientsRequested"] = requested;
    j["clientsConnected"] = connected;
    j["clientsLive"] = live;
    j["clientsFailed"] = failed;
    j["clientsRefused"] = refused;
    j["failures"] = failures;
    j["rooms"] = rooms;
    // Made an object explicitly, so a run without rooms reports {} and not null.
    nlohmann::ordered_json sizes = nlohmann::ordered_json::object();
    for (const auto& [members, count] : roomSizes) {
        sizes[std::to_string(members)] = count;
    }
    j["roomSizes"] = sizes;
    j["roomsAboveMinimum"] = roomsCreatedByRace;
    j["roomsExcluded"] = roomsExcluded;
    j["roomsNotFull"] = roomsNotFull;
    j["runSeconds"] = Round(runSeconds, 1000);
    j["relayedMessagesPerSecond"] = Round(relayedPerSecond, 10);
    j["expectedRelayedMessagesPerSecond"] = Round(expectedRelayedPerSecond, 10);
    j["relayLatencyMs"] = transformLatency.ToJson();
    j["remoteCallLatencyMs"] = callLatency.ToJson();
    j["joinTimeMs"] = joinTime.ToJson();
    j["connectTimeMs"] = connectTime.ToJson();
    j["reliable"] = {{"sent", callsSent},           {"expected", callsExpected},
                     {"delivered", callsDelivered}, {"lost", callsLost},
                     {"reordered", callsReordered}, {"orderMismatches", orderMismatches}};
    // A single figure that is zero when all went well. It adds different units: lost and reordered
    // count calls, orderMismatches counts rooms.
    j["lostOrReorderedReliable"] = callsLost + callsReordered + orderMismatches;
    // 950 delivered of 1000 expected is a lossRatio of 0.05. With nothing expected it is 0, which
    // also avoids a division by zero.
    j["transforms"] = {{"sent", transformsSent},
                       {"expected", transformsExpected},
                       {"delivered", transformsDelivered},
                       {"lossRatio", transformsExpected > 0
                                         ? Round(1.0 - static_cast<double>(transformsDelivered) /
                                                           static_cast<double>(transformsExpected),
                                                 1e6)
                                         : 0.0}};
    // Without a server process both keys are still written, as null, so the report keeps its
    // shape.
    if (serverPid) {
        const auto perClient = RssPerClientKb();
        j["serverMemory"] = {
            {"pid", *serverPid},
            {"rssBaselineKb", Memory(serverBaseline)},
            {"rssLoadedKb", Memory(serverLoaded)},
            {"rssEndKb", Memory(serverEnd)},
            {"rssPeakKb", serverEnd ? nlohmann::ordered_json(serverEnd->peakRssKb) : nullptr},
            {"rssPerClientKb",
             perClient ? nlohmann::ordered_json(Round(*perClient, 100)) : nullptr}};
        // CPU use is negative when it could not be worked out, which is reported as null.
        j["serverCpuPercent"] =
            serverCpuPercent >= 0 ? nlohmann::ordered_json(Round(serverCpuPercent, 10)) : nullptr;
    } else {
        j["serverMemory"] = nullptr;
        j["serverCpuPercent"] = nullptr;
    }
    // Both branches are wrapped in the JSON type because the lambda must return one type for a
    // number and for null.
    auto percent = [](double v) {
        return v >= 0 ? nlohmann::ordered_json(Round(v, 10)) : nlohmann::ordered_json(nullptr);
    };
    j["loadTool"] = {
        {"sendsSkipped", sendsSkipped},
        {"undecodable", undecodable},
        {"operationFailures", operationFailures},
        {"threadBusyPercent",
         {{"max", percent(threadBusyPercentMax)}, {"mean", percent(threadBusyPercentMean)}}},
        {"threadCpuPercent",
         {{"max", percent(threadCpuPercentMax)}, {"mean", percent(threadCpuPercentMean)}}}};
    return j;
}

}  // namespace rooms::bench
