#pragma once
// Why a backend call failed. Errors the service answers keep its code, name, message and report
// text; failures on the way (no connection, no answer in time, an answer that is not one of
// ours) get codes of their own below 1000, so callers can test every failure by code alike.

#include <string>

namespace backend {

struct ClientError {
    enum class Kind {
        kService,         // the service answered with an error (code >= 1000)
        kNetwork,         // no connection, or it broke before an answer came
        kTimeout,         // no answer within the configured time
        kRateLimited,     // HTTP 429: the player or the address is over its rate
        kMalformed,       // an answer that could not be read
        kInvalidRequest,  // the request could not be sent as given (bad URL, bad text)
    };

    // Codes of the service that callers act on.
    static constexpr int kAccountBanned = 1002;
    static constexpr int kNotAuthenticated = 1074;
    static constexpr int kTooManyRequests = 1199;
    // Codes of failures on the client's side.
    static constexpr int kConnectionError = 2;
    static constexpr int kRequestTimeout = 3;
    static constexpr int kMalformedAnswer = 4;
    static constexpr int kInvalidRequestCode = 5;

    Kind kind = Kind::kService;
    int code = 0;
    // The code's name, for example "NotAuthenticated" or "InsufficientFunds".
    std::string name;
    // A text for the player's screen, for example "Name not available".
    std::string message;
    // The longer text for logs: where it failed, the name and the message.
    std::string report;
    // HTTP status of the answer; 0 when none came.
    int httpStatus = 0;

    static ClientError Network(const std::string& where, const std::string& detail);
    static ClientError Timeout(const std::string& where);
    static ClientError RateLimited(const std::string& where);
    static ClientError Malformed(const std::string& where, const std::string& detail,
                                 int httpStatus);
    static ClientError InvalidRequest(const std::string& where, const std::string& detail);
};

}  // namespace backend
