#pragma once

#include <enet/enet.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "services/rooms/protocol/ErrorCode.h"
#include "services/rooms/protocol/Messages.h"
#include "services/rooms/protocol/Result.h"
#include "services/rooms/server/AdmissionGate.h"
#include "services/rooms/server/Room.h"
#include "services/rooms/server/ServerConfig.h"
#include "services/rooms/server/ServerStats.h"
#include "services/rooms/server/Session.h"
#include "services/rooms/server/TokenVerifier.h"

namespace rooms {

// The realtime room server of one region: a single-threaded ENet event loop that
// holds the sessions, the lobbies and the rooms.
class RoomServer {
  public:
    RoomServer(ServerConfig config, ServerStats& stats);
    ~RoomServer();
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
    static int Intercept(ENetHost* host, ENetEvent* event);
    bool LooksLikeEnet(const ENetHost* host) const;
    bool AnnouncesOversizedMessage(const ENetHost* host) const;
    // Counted as an abuser and closed with "message too large".
    void RefuseOversized(Session& s);

    // The session a peer belongs to, null for a peer that has none (any more).
    static Session* SessionOf(const ENetPeer* peer) { return static_cast<Session*>(peer->data); }
    void OnConnect(ENetPeer* peer);
    void OnReceive(Session& s, const ENetPacket& packet, int channel);
    void RemoveSession(Session& s);
    void Tick();
    // On the first datagram a service call reads (it was just received): how long it waited.
    void SampleTurnLag();
    // Refuses a connect or a join while the loop is behind; true when it did.
    bool RefusedAsFull(Session& s, msg::MessageType operation);
    void TrimPeerWindow();
    void SkipBandwidthAnnouncement();
    void Shutdown();

    void Handle(Session& s, const msg::Connect& m);
    void Handle(Session& s, const msg::Ping& m);
    void Handle(Session& s, const msg::GetStats& m);
    void Handle(Session& s, const msg::GetRegions& m);
    void Handle(Session& s, const msg::CreateRoom& m);
    void Handle(Session& s, const msg::JoinRoom& m);
    void Handle(Session& s, const msg::JoinRandom& m);
    void Handle(Session& s, const msg::LeaveRoom& m);
    void Handle(Session& s, const msg::SetRoomProperties& m);
    void Handle(Session& s, const msg::SetPlayerProperties& m);
    void Handle(Session& s, const msg::SetRoomOptions& m);
    void Handle(Session& s, const msg::SetMaster& m);
    void Handle(Session& s, const msg::Instantiate& m);
    void Handle(Session& s, const msg::Destroy& m);
    void Handle(Session& s, const msg::TransferOwnership& m);
    void Handle(Session& s, const msg::RemoteCall& m);
    void Handle(Session& s, const msg::Transform& m);

    void JoinExisting(Session& s, Room& room, msg::MessageType operation, bool created);
    // dropped: the connection ended without a leave request, so a player TTL applies.
    void Leave(Session& s, bool dropped = false);
    void RemoveMember(Room& room, std::int64_t actor);
    void ReassignMaster(Room& room, std::int64_t goneActor);
    // Whether a join of this room by s is allowed; answers the refusal itself.
    bool MayJoin(Session& s, Room& room, msg::MessageType operation);
    void Fail(Session& s, msg::MessageType operation, ErrorCode code, const std::string& reason);
    // The room object an operation names, or nullptr once the refusal has been answered.
    NetObject* ObjectFor(Session& s, msg::MessageType operation, std::int64_t viewId);
    void BadMessage(Session& s, const std::string& why);
    void Close(Session& s, ErrorCode code, const std::string& reason);
    void SendStats(Session& s);
    std::string RoomKey(const std::string& appVersion, const std::string& name) const;
    std::string NewRoomName();

    template <typename M>
    void Send(Session& s, const M& m);
    // To every member of the room except `except` (null for everyone).
    template <typename M>
    void Broadcast(Room& room, const M& m, const Session* except);
    void SendPacket(ENetPeer* peer, int channel, ENetPacket* packet);

    std::int64_t NowMs() const;
    void PublishStats();

    ServerConfig config_;
    ServerStats& stats_;
    TokenVerifier verifier_;
    ENetHost* host_ = nullptr;
    int boundPort_ = 0;
    // Peer slots ENet allocated; host_->peerCount is kept to the slots in use.
    std::size_t allocatedPeers_ = 0;
    std::uint64_t nextSessionId_ = 1;
    std::uint64_t nextRoomSeq_ = 1;
    std::uint64_t roomNameCounter_ = 0;
    std::unordered_map<ENetPeer*, std::unique_ptr<Session>> sessions_;
    std::map<std::string, std::unique_ptr<Room>> rooms_;
    std::int64_t playersInRooms_ = 0;
    std::int64_t activePlayers_ = 0;  // authenticated and not being closed
    AdmissionGate admission_;
    std::int64_t datagramsRead_ = 0;
    std::int64_t lastLagSampleUs_ = 0;
    std::int64_t lastAdmissionLogMs_ = 0;
    // Peers whose datagrams announced a message over the cap, refused after the service call.
    std::vector<ENetPeer*> oversizedSenders_;
    // Every outgoing message is encoded here; reused so relaying allocates no buffer.
    std::vector<std::uint8_t> encodeBuffer_;
};

}  // namespace rooms
