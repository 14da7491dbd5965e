#pragma once

namespace rooms {

enum class DisconnectCause {
    ClientDisconnect,   // Disconnect() was called
    ConnectFailed,      // the server could not be reached
    ConnectionLost,     // the transport timed out or the server closed it without a reason
    Refused,            // the server sent a reason (bad token, shutdown, abuse, ...)
    BackgroundTimeout,  // paused for longer than the background time-out
};

}  // namespace rooms
