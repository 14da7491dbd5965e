/*
 * Performs the benchmark calls as HTTP requests on one httplib client and checks the answers. Call
 * does the shared work of sending, checking the status and parsing, and fills failure when one of
 * these goes wrong. The public methods build the path and body, then test the parsed JSON for the
 * field or list they need, so a 200 answer with the wrong content still counts as a failure.
 */
#include "HttpBenchClient.h"

#include <httplib.h>

namespace backend {

// The timeouts bound a stuck call at a few seconds per phase, so a hung server shows up as failed
// calls instead of blocking a client thread for good.
HttpBenchClient::HttpBenchClient(const std::string& url, bool keepAlive)
    : client_(std::make_unique<httplib::Client>(url)) {
    client_->set_keep_alive(keepAlive);
    client_->set_tcp_nodelay(true);
    client_->set_connection_timeout(5, 0);
    client_->set_read_timeout(10, 0);
    client_->set_write_timeout(10, 0);
}

// Defined here because the header only forward-declares httplib::Client, and unique_ptr needs the
// complete type to delete it.
HttpBenchClient::~HttpBenchClient() = default;

std::optional<nlohmann::json> HttpBenchClient::Call(bool post, const std::string& path,
                                                    const std::string& ticket,
                                                    const nlohmann::json* body,
                                                    std::string& failure) {
    httplib::Headers headers;
    // Login passes an empty ticket and so sends no Authorization header.
    if (!ticket.empty())
        headers.emplace("Authorization", "Bearer " + ticket);
    // A POST without a body still sends an empty JSON object; a GET ignores body.
    auto result = post
                      ? client_->Post(path, headers, body ? body->dump() : "{}", "application/json")
                      : client_->Get(path, headers);
    if (!result) {
        failure = path + ": " + httplib::to_string(result.error());
        return std::nullopt;
    }
    if (result->status != 200) {
        failure = path + ": HTTP " + std::to_string(result->status) + " " + result->body;
        return std::nullopt;
    }
    // With exceptions turned off, malformed text comes back as a discarded value that is tested
    // below.
    auto parsed = nlohmann::json::parse(result->body, nullptr, false);
    if (parsed.is_discarded()) {
        failure = path + ": answer is not JSON";
        return std::nullopt;
    }
    return parsed;
}

bool HttpBenchClient::Login(const std::string& deviceId, bool create, std::string& failure) {
    const auto body = LoginBody(deviceId, create);
    const auto answer = Call(true, "/v1/login/device", "", &body, failure);
    return answer && answer->contains("sessionTicket");
}

bool HttpBenchClient::Script(const BenchPlayer& player, const std::string& name,
                             const nlohmann::json& parameters, const std::string& expectKey,
                             std::string& failure) {
    const nlohmann::json body = {{"parameters", parameters}};
    const auto answer = Call(true, "/v1/scripts/" + name, player.ticket, &body, failure);
    if (!answer)
        return false;
    const auto result = answer->find("result");
    // The iterator must be compared with end before it is dereferenced, so the order of these
    // tests matters.
    if (result == answer->end() || !result->is_object() || !result->contains(expectKey)) {
        failure = name + ": " + answer->dump();
        return false;
    }
    return true;
}

bool HttpBenchClient::LeaderboardTop(const BenchPlayer& player, std::string& failure) {
    const auto answer = Call(false,
                             std::string("/v1/leaderboards/") + BenchPopulation::kStatistic +
                                 "?start=0&max=" + std::to_string(kTopCount),
                             player.ticket, nullptr, failure);
    if (!answer)
        return false;
    // A missing list falls back to an empty array and is reported as a short one.
    if (answer->value("leaderboard", nlohmann::json::array()).size() != kTopCount) {
        failure = "leaderboard top: short list";
        return false;
    }
    return true;
}

bool HttpBenchClient::LeaderboardAround(const BenchPlayer& player, std::string& failure) {
    const auto answer = Call(false,
                             std::string("/v1/leaderboards/") + BenchPopulation::kStatistic +
                                 "/around-player?max=" + std::to_string(kAroundCount),
                             player.ticket, nullptr, failure);
    if (!answer)
        return false;
    if (answer->value("leaderboard", nlohmann::json::array()).empty()) {
        failure = "around-player: empty list";
        return false;
    }
    return true;
}

}  // namespace backend
