/*
 * Builds the errors that arise on the client's side of a call, when no usable answer came back or
 * the request could not go out. The public factories each fix a kind, a code and a name and hand
 * them to Make, which also composes the log text. Only Malformed takes its HTTP status from the
 * caller, since an unreadable answer still arrived with one.
 */
#include "services/backend/client/ClientError.h"

namespace backend {
namespace {

ClientError Make(ClientError::Kind kind, int code, std::string name, std::string message,
                 const std::string& where, int httpStatus) {
    ClientError error;
    error.kind = kind;
    error.code = code;
    // Composed before the moves below, which leave name and message in an unspecified state.
    // Timeout("GetTime") gives "GetTime RequestTimeout: The backend did not answer in time".
    error.report = where + " " + name + ": " + message;
    error.name = std::move(name);
    error.message = std::move(message);
    error.httpStatus = httpStatus;
    return error;
}

}  // namespace

ClientError ClientError::Network(const std::string& where, const std::string& detail) {
    return Make(Kind::kNetwork, kConnectionError, "ConnectionError",
                "Unable to reach the backend (" + detail + ")", where, 0);
}

ClientError ClientError::Timeout(const std::string& where) {
    return Make(Kind::kTimeout, kRequestTimeout, "RequestTimeout",
                "The backend did not answer in time", where, 0);
}

ClientError ClientError::RateLimited(const std::string& where) {
    // Carries the service's own code 1199, so a caller testing kTooManyRequests needs no second
    // case for this kind.
    return Make(Kind::kRateLimited, kTooManyRequests, "TooManyRequests", "Too many requests", where,
                429);
}

ClientError ClientError::Malformed(const std::string& where, const std::string& detail,
                                   int httpStatus) {
    return Make(Kind::kMalformed, kMalformedAnswer, "MalformedAnswer",
                "The backend's answer could not be read (" + detail + ")", where, httpStatus);
}

ClientError ClientError::InvalidRequest(const std::string& where, const std::string& detail) {
    return Make(Kind::kInvalidRequest, kInvalidRequestCode, "InvalidRequest", detail, where, 0);
}

}  // namespace backend
