#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "services/rooms/protocol/ErrorCode.h"
#include "services/rooms/protocol/Messages.h"
#include "services/rooms/protocol/Result.h"
#include "services/rooms/rules/Member.h"
#include "services/rooms/rules/Room.h"
#include "services/rooms/rules/RulesConfig.h"
#include "services/rooms/rules/RulesCounts.h"
#include "services/rooms/rules/RulesHost.h"

namespace rooms {

// The rules of one region's rooms: log-in, lobbies and random join, rooms and their
// options, properties, the master client, networked objects, remote calls and transforms,
// leaving and the time-to-live of players and rooms, and who is admitted while the server
// is full. Messages come in from peers and go out to peers through the host; the rules
// know nothing of sockets, so a server runs them behind its transport and a client runs
// them in-process for its offline room.
class RoomRules {
  public:
    RoomRules(RulesConfig config, RulesHost& host);
    RoomRules(const RoomRules&) = delete;
    RoomRules& operator=(const RoomRules&) = delete;

    // A new connection; it must send Connect within the auth time-out.
    void OnConnected(PeerId peer);
    // One decoded message from a peer. A failure names a message the peer should not have
    // sent at all (the caller counts it as bad); refusals of valid requests are answers to
    // the peer and succeed.
    Result<bool> OnMessage(PeerId peer, const msg::Message& message);
    // The connection is gone (also after a Close). Without a leave request first, a player
    // time-to-live keeps its slot.
    void OnDropped(PeerId peer);
    // Called every few tens of milliseconds: connect time-outs, expired inactive members and
    // expired empty rooms.
    void OnTick();

    // Ends a session: tells the peer why, takes it out of its room and has the host
    // disconnect it. Nothing more is taken from or sent to it.
    void Close(PeerId peer, ErrorCode code, const std::string& reason);
    // Closes every session with the same reason and drops every room.
    void CloseAll(ErrorCode code, const std::string& reason);
    bool Closing(PeerId peer) const;

    // While full, connects and joins of new players are refused with "server full".
    void SetFull(bool full) { full_ = full; }
    RulesCounts Counts() const;

  private:
    void Handle(Member& s, const msg::Connect& m);
    void Handle(Member& s, const msg::Ping& m);
    void Handle(Member& s, const msg::GetStats& m);
    void Handle(Member& s, const msg::GetRegions& m);
    void Handle(Member& s, const msg::CreateRoom& m);
    void Handle(Member& s, const msg::JoinRoom& m);
    void Handle(Member& s, const msg::JoinRandom& m);
    void Handle(Member& s, const msg::LeaveRoom& m);
    void Handle(Member& s, const msg::SetRoomProperties& m);
    void Handle(Member& s, const msg::SetPlayerProperties& m);
    void Handle(Member& s, const msg::SetRoomOptions& m);
    void Handle(Member& s, const msg::SetMaster& m);
    void Handle(Member& s, const msg::Instantiate& m);
    void Handle(Member& s, const msg::Destroy& m);
    void Handle(Member& s, const msg::TransferOwnership& m);
    void Handle(Member& s, const msg::RemoteCall& m);
    void Handle(Member& s, const msg::Transform& m);

    void Close(Member& s, ErrorCode code, const std::string& reason);
    // Refuses a connect or a join while the server is full; true when it did.
    bool RefusedAsFull(Member& s, msg::MessageType operation);
    void JoinExisting(Member& s, Room& room, msg::MessageType operation, bool created);
    // dropped: the connection ended without a leave request, so a player TTL applies.
    void Leave(Member& s, bool dropped = false);
    void RemoveMember(Room& room, std::int64_t actor);
    void ReassignMaster(Room& room, std::int64_t goneActor);
    // Whether a join of this room by s is allowed; answers the refusal itself.
    bool MayJoin(Member& s, Room& room, msg::MessageType operation);
    void Fail(Member& s, msg::MessageType operation, ErrorCode code, const std::string& reason);
    // The room object an operation names, or nullptr once the refusal has been answered.
    NetObject* ObjectFor(Member& s, msg::MessageType operation, std::int64_t viewId);
    void SendStats(Member& s);
    std::string NewRoomName();

    template <typename M>
    void Send(const Member& s, M&& m);
    // To every member of the room except `except` (null for everyone).
    template <typename M>
    void Broadcast(const Room& room, M&& m, const Member* except);

    RulesConfig config_;
    RulesHost& host_;
    std::unordered_map<PeerId, std::unique_ptr<Member>> members_;
    // By application version and name: players of different versions never share a room.
    std::map<std::string, std::unique_ptr<Room>> rooms_;
    RulesCounts counts_;
    bool full_ = false;
    std::uint64_t nextRoomSeq_ = 1;
    std::uint64_t roomNameCounter_ = 0;
    // Reused for every outgoing message and recipient list, so relaying allocates no buffer.
    msg::Message outgoing_;
    std::vector<PeerId> recipients_;
};

}  // namespace rooms
