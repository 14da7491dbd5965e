#pragma once

#include <optional>
#include <span>
#include <string>

#include "services/rooms/client/Client.h"
#include "services/rooms/rules/RoomRules.h"
#include "services/rooms/rules/RulesHost.h"

namespace rooms {

// Offline mode: the server's own room rules, run in-process for the one local player. What
// they send to it is queued like what a server sends, so the reports come from Service().
// The local player is alone, so joining a room by name or at random opens (or re-enters)
// its own room, answered as the operation it asked for.
class Client::OfflineRoom : public RulesHost {
  public:
    explicit OfflineRoom(Client& client);

    // Hands a request to the rules.
    void Request(const msg::Message& message);
    void Tick() { rules_.OnTick(); }

  private:
    void Send(PeerId to, const msg::Message& message) override;
    void SendToMany(std::span<const PeerId> to, const msg::Message& message) override;
    void Disconnect(PeerId, ErrorCode) override {}
    TokenCheck CheckToken(const std::string&, const std::string&) override { return {}; }
    std::int64_t SteadyMs() override;
    std::int64_t WallClockMs() override;
    void LogInfo(const std::string&) override {}

    Client& client_;
    RoomRules rules_;
    // The join that a create stands in for while the rules answer it.
    std::optional<msg::MessageType> askedJoin_;
};

}  // namespace rooms
