/*
 * Turns benchmark calls into direct calls on the backend core and reports success as a bool, with
 * the reason in failure. Script passes the ticket along with the request, whereas both leaderboard
 * calls go through Authenticate first, because the core calls they make take no ticket. A call
 * also fails when the core succeeds but the answer lacks what the benchmark expects.
 */
#include "CoreBenchClient.h"

namespace backend {

// Who the ticket belongs to is dropped; the lookup is made for its cost and its verdict.
bool CoreBenchClient::Authenticate(const BenchPlayer& player, std::string& failure) {
    auto who = core_.Authenticate(player.ticket);
    if (!who) {
        failure = "authenticate: " + who.error().name;
        return false;
    }
    return true;
}

bool CoreBenchClient::Login(const std::string& deviceId, bool create, std::string& failure) {
    // LoginBody also feeds the HTTP client, so both sides ask for the same login; here the JSON is
    // converted to the typed request without becoming text.
    auto answer = core_.LoginWithDevice(LoginBody(deviceId, create).get<DeviceLoginRequest>());
    if (!answer) {
        failure = "login: " + answer.error().name + " " + answer.error().message;
        return false;
    }
    return true;
}

bool CoreBenchClient::Script(const BenchPlayer& player, const std::string& name,
                             const nlohmann::json& parameters, const std::string& expectKey,
                             std::string& failure) {
    // As the server runs scripts: the session check inside the script's transaction.
    static const BackendCore::Admission admitAll = [](const std::string&) { return true; };
    // The request read from JSON as the server reads it.
    const auto request = nlohmann::json{{"parameters", parameters}}.get<ScriptRequest>();
    auto answer = core_.RunScriptWithTicket(player.ticket, admitAll, name, request);
    if (!answer) {
        failure = name + ": " + answer.error().name;
        return false;
    }
    const auto& result = answer->functionResult;
    // A script can run and still return something else, so the expected key decides whether the
    // call counts.
    if (!result || !result->is_object() || !result->contains(expectKey)) {
        failure = name + ": " + nlohmann::json(*answer).dump();
        return false;
    }
    return true;
}

bool CoreBenchClient::LeaderboardTop(const BenchPlayer& player, std::string& failure) {
    if (!Authenticate(player, failure))
        return false;
    LeaderboardRequest request;
    request.statisticName = BenchPopulation::kStatistic;
    request.maxResultsCount = kTopCount;
    auto answer = core_.Leaderboard(request);
    // A board with fewer than kTopCount entries is a failure, so the population must be at least
    // that large.
    if (!answer || answer->leaderboard.size() != static_cast<std::size_t>(kTopCount)) {
        failure = "leaderboard top failed";
        return false;
    }
    return true;
}

bool CoreBenchClient::LeaderboardAround(const BenchPlayer& player, std::string& failure) {
    if (!Authenticate(player, failure))
        return false;
    auto answer =
        core_.LeaderboardAround(player.playerId, BenchPopulation::kStatistic, kAroundCount);
    if (!answer || answer->leaderboard.empty()) {
        failure = "around-player failed";
        return false;
    }
    return true;
}

}  // namespace backend
