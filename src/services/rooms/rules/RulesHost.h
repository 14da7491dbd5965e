#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "services/rooms/protocol/ErrorCode.h"
#include "services/rooms/protocol/Messages.h"

namespace rooms {

// A connection as the rules know it: a number the host gives out and never reuses.
using PeerId = std::uint64_t;

// The outcome of a token check: Ok, or the refusal's code and reason.
struct TokenCheck {
    ErrorCode code = ErrorCode::Ok;
    std::string reason;
    bool Ok() const { return code == ErrorCode::Ok; }
};

// What the room rules need of whoever runs them: the server's transport, or the client's
// offline mode with its one local player. The rules call it from inside their own calls;
// a host must not call back into the rules from these.
class RulesHost {
  public:
    virtual ~RulesHost() = default;
    // Delivers one message to one peer on the message's own channel. The message is only
    // borrowed for the call.
    virtual void Send(PeerId to, const msg::Message& message) = 0;
    // The same message to each peer of `to`, in that order.
    virtual void SendToMany(std::span<const PeerId> to, const msg::Message& message) = 0;
    // Ends a connection once what was sent to it is out; the peer has been told why.
    virtual void Disconnect(PeerId peer, ErrorCode code) = 0;
    virtual TokenCheck CheckToken(const std::string& playerId, const std::string& token) = 0;
    // Monotonic milliseconds: time-outs and time-to-live.
    virtual std::int64_t SteadyMs() = 0;
    // Milliseconds since the epoch: the time told to clients.
    virtual std::int64_t WallClockMs() = 0;
    // One line of the operator's log (never a token).
    virtual void LogInfo(const std::string& line) = 0;
};

}  // namespace rooms
