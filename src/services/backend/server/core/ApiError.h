/*
 * Fixes the code, name and status of each refusal in one place, so callers pick a factory instead
 * of repeating numbers. Factories whose text depends on the case take the message from the caller;
 * the others have fixed wording. Several errors share a status, such as 404 for accounts, items
 * and routes, so only the code or name tells them apart.
 */
#pragma once
// An error answer: a numeric code, its name, a message for the player's screen, and the HTTP
// status it travels with.

#include <string>

namespace backend {

// The factories fill the fields by position, so the order of code, name, message and httpStatus
// must stay as it is.
struct ApiError {
    // A default-made error has the code, name and status of Internal(), but an empty message.
    int code = 1500;
    std::string name = "InternalError";
    std::string message;
    int httpStatus = 500;

    static ApiError InvalidParams(std::string message) {
        return {1000, "InvalidParams", std::move(message), 400};
    }
    static ApiError AccountNotFound() {
        return {1001, "AccountNotFound", "Account not found", 404};
    }
    static ApiError AccountBanned() {
        return {1002, "AccountBanned", "The account has been banned", 403};
    }
    static ApiError ItemNotFound(std::string message) {
        return {1047, "ItemNotFound", std::move(message), 404};
    }
    static ApiError NameNotAvailable() {
        return {1058, "NameNotAvailable", "Name not available", 400};
    }
    static ApiError InsufficientFunds() {
        return {1059, "InsufficientFunds", "Insufficient funds", 400};
    }
    static ApiError ItemAlreadyOwned() { return {1062, "ItemAlreadyOwned", "Already owned", 400}; }
    static ApiError NotAuthenticated() {
        return {1074, "NotAuthenticated", "Session ticket missing, unknown or expired", 401};
    }
    // Answers 409 because the request itself was well formed and can succeed after a fresh read.
    static ApiError ProfileVersionMismatch() {
        return {1139, "ProfileVersionMismatch", "The profile changed; read it again", 409};
    }
    static ApiError ReceiptAlreadyUsed() {
        return {1130, "ReceiptAlreadyUsed", "Receipt already used", 400};
    }
    static ApiError InvalidReceipt(std::string message) {
        return {1131, "InvalidReceipt", std::move(message), 400};
    }
    static ApiError TooManyRequests() {
        return {1199, "TooManyRequests", "Too many requests", 429};
    }
    static ApiError RouteNotFound() { return {1123, "NotFound", "No such route", 404}; }
    static ApiError ServiceUnavailable(std::string message) {
        return {1503, "ServiceUnavailable", std::move(message), 503};
    }
    // Store failures reach the player without database details.
    static ApiError Internal() { return {1500, "InternalError", "The server failed", 500}; }
};

}  // namespace backend
