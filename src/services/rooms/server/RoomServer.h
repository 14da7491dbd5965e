#pragma once

#include <enet/enet.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "services/rooms/protocol/ErrorCode.h"
#include "services/rooms/protocol/Messages.h"
#include "services/rooms/protocol/Result.h"
#include "services/rooms/rules/RoomRules.h"
#include "services/rooms/rules/RulesHost.h"
#include "services/rooms/server/AdmissionGate.h"
#include "services/rooms/server/Connection.h"
#include "services/rooms/server/ServerConfig.h"
#include "services/rooms/server/ServerStats.h"
#include "services/rooms/server/TokenVerifier.h"

namespace rooms {

// The realtime room server of one region: a single-threaded ENet event loop in front of the
// room rules. Everything of ENet is here: the host, the screen in front of it, message size
// and rate caps, bad-message counting, the turn lag that decides admission, and closing
// connections. What a message means is the rules' business.
class RoomServer : private RulesHost {
  public:
    RoomServer(ServerConfig config, ServerStats& stats);
    ~RoomServer() override;
    RoomServer(const RoomServer&) = delete;
    RoomServer& operator=(const RoomServer&) = delete;

    // Binds the UDP socket; the error says why it could not.
    Result<bool> Start();
    int BoundPort() const { return boundPort_; }
    // The settings in force, with the default region list filled in by Start.
    const ServerConfig& Config() const { return config_; }
    // Serves until stop becomes true, then tells every client and closes.
    void Run(const std::atomic<bool>& stop);

  private:
    // --- what the rules ask of the transport
    void Send(PeerId to, const msg::Message& message) override;
    void SendToMany(std::span<const PeerId> to, const msg::Message& message) override;
    void Disconnect(PeerId peer, ErrorCode code) override;
    TokenCheck CheckToken(const std::string& playerId, const std::string& token) override;
    std::int64_t SteadyMs() override;
    std::int64_t WallClockMs() override;
    void LogInfo(const std::string& line) override;

    static int Intercept(ENetHost* host, ENetEvent* event);
    bool LooksLikeEnet(const ENetHost* host) const;
    bool AnnouncesOversizedMessage(const ENetHost* host) const;
    // Counted as an abuser, logged, and closed by the rules with this reason.
    void CloseAbuser(Connection& c, ErrorCode code, const std::string& reason);
    void BadMessage(Connection& c, const std::string& why);

    // The connection a peer belongs to, null for a peer that has none (any more).
    static Connection* ConnectionOf(const ENetPeer* peer) {
        return static_cast<Connection*>(peer->data);
    }
    // The live connection of a peer id, null once it is gone.
    Connection* Find(PeerId id) const;
    void OnConnect(ENetPeer* peer);
    void OnReceive(Connection& c, const ENetPacket& packet, int channel);
    void RemoveConnection(Connection& c);
    void Tick();
    // On the first datagram a service call reads (it was just received): how long it waited.
    void SampleTurnLag();
    void Shutdown();
    // Encodes into the shared buffer; null for an empty message.
    ENetPacket* PacketOf(const msg::Message& message, int& channel);
    void SendPacket(ENetPeer* peer, int channel, ENetPacket* packet);
    void PublishStats();

    ServerConfig config_;
    ServerStats& stats_;
    TokenVerifier verifier_;
    ENetHost* host_ = nullptr;
    int boundPort_ = 0;
    // By ENet peer slot; a peer id names its slot, so finding a recipient costs no look-up.
    std::vector<std::unique_ptr<Connection>> slots_;
    std::size_t connectionCount_ = 0;
    std::uint64_t connectionsMade_ = 0;
    // Made by Start, once the region list is complete.
    std::unique_ptr<RoomRules> rules_;
    AdmissionGate admission_;
    // Messages that failed to decode or were not the sender's to send.
    std::int64_t badMessages_ = 0;
    std::int64_t datagramsRead_ = 0;
    std::int64_t lastLagSampleUs_ = 0;
    std::int64_t lastAdmissionLogMs_ = 0;
    // Peers whose datagrams announced a message over the cap, refused after the service call.
    std::vector<ENetPeer*> oversizedSenders_;
    // Every outgoing message is encoded here; reused so relaying allocates no buffer.
    std::vector<std::uint8_t> encodeBuffer_;
};

}  // namespace rooms
