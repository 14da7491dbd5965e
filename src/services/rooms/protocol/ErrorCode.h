#pragma once

#include <cstdint>

namespace rooms {

// Codes carried by refusals and error answers; the numbers are part of the wire format.
enum class ErrorCode : std::int32_t {
    Ok = 0,
    BadRequest = 1,
    VersionMismatch = 2,
    InvalidToken = 3,
    TokenExpired = 4,
    NotAuthenticated = 5,
    RoomExists = 10,
    RoomFull = 11,
    RoomClosed = 12,
    RoomNotFound = 13,
    NoMatchingRoom = 14,
    BadFilter = 15,
    AlreadyInRoom = 16,
    NotInRoom = 17,
    NotMaster = 20,
    NotAllowed = 21,
    ObjectNotFound = 22,
    PlayerNotFound = 23,
    RateLimited = 30,
    MessageTooLarge = 31,
    TooManyBadMessages = 32,
    ServerShutdown = 40,
    ServerFull = 41,
};

}  // namespace rooms
