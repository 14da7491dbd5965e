// The room rules, in this order: sending; connections (connect, drop, close, messages,
// tick); admission and the connect; rooms and joins; leaving and the master; properties and
// options; objects, remote calls and transforms.
#include "services/rooms/rules/RoomRules.h"

#include <charconv>
#include <random>
#include <type_traits>
#include <utility>

#include "services/rooms/rules/LobbyFilter.h"

namespace rooms {

namespace {

using msg::MessageType;

// Both caps are compared with the size of the map after the changes are applied: a result of
// exactly 512 room entries is stored, 513 is refused and the old map stays.
constexpr std::size_t kMaxRoomProperties = 512;
constexpr std::size_t kMaxPlayerProperties = 256;

ValueMap WithoutNils(const ValueMap& in) {
    ValueMap out;
    for (const auto& [key, value] : in) {
        if (!value.IsNil()) {
            out.emplace(key, value);
        }
    }
    return out;
}

// The app version is part of the key, so the same name under two versions gives two separate
// rooms: "1.0" and "duel" become "1.0\nduel". RemoveMember rebuilds this key from the room's own
// fields to erase it, so a room's name and appVersion must not change while it is in rooms_.
std::string RoomKey(const std::string& appVersion, const std::string& name) {
    return appVersion + '\n' + name;
}

// Serves both the live announcement in Instantiate and the replay to late joiners in JoinExisting,
// so both describe an object in the same way. It reads the current state, so a late joiner gets
// the last stored position and owner.
msg::ObjectCreated CreatedMessage(const NetObject& object) {
    msg::ObjectCreated created;
    created.viewId = object.viewId;
    created.owner = object.owner;
    created.creator = object.creator;
    created.templateName = object.templateName;
    created.position = object.position;
    created.rotation = object.rotation;
    created.group = object.group;
    created.data = object.data;
    return created;
}

}  // namespace

RoomRules::RoomRules(RulesConfig config, RulesHost& host)
    : config_(std::move(config)), host_(host) {}

// The room count is taken from rooms_ at the moment of the call; the other figures are running
// counters that the handlers keep up to date.
RulesCounts RoomRules::Counts() const {
    RulesCounts counts = counts_;
    counts.rooms = static_cast<std::int64_t>(rooms_.size());
    return counts;
}

// Send and Broadcast share outgoing_, and each call replaces the message before it. The old
// content is destroyed before the new one is built, so m must not refer to anything inside
// outgoing_. The closing flag is not tested here, which lets Close send its Refused.
template <typename M>
void RoomRules::Send(const Member& s, M&& m) {
    outgoing_.emplace<std::decay_t<M>>(std::forward<M>(m));
    host_.Send(s.peer, outgoing_);
}

// Collects the peers first and builds the message only if somebody is left to get it. A member
// that is closing is skipped, as is except, which callers set to the sender when it needs no echo;
// nullptr leaves nobody out.
template <typename M>
void RoomRules::Broadcast(const Room& room, M&& m, const Member* except) {
    recipients_.clear();
    for (const auto& [actor, member] : room.players) {
        if (member != except && !member->closing) {
            recipients_.push_back(member->peer);
        }
    }
    if (recipients_.empty()) {
        return;
    }
    outgoing_.emplace<std::decay_t<M>>(std::forward<M>(m));
    host_.SendToMany(recipients_, outgoing_);
}

void RoomRules::OnConnected(PeerId peer) {
    auto member = std::make_unique<Member>();
    member->peer = peer;
    // Starts the time limit that OnTick applies to peers that have not authenticated.
    member->connectedAtMs = host_.SteadyMs();
    members_[peer] = std::move(member);
}

void RoomRules::OnDropped(PeerId peer) {
    auto it = members_.find(peer);
    if (it == members_.end()) {
        return;
    }
    Member& s = *it->second;
    // Close has already taken a closing member off the player count, so counting down again here
    // would make it one too low.
    if (s.authenticated && !s.closing) {
        --counts_.players;
    }
    // The room holds a plain pointer to this Member, so it must leave before the erase below
    // destroys it. After a Close the room pointer is already null and this does nothing, so no
    // inactive slot is kept.
    Leave(s, true);
    if (s.authenticated) {
        host_.LogInfo("player " + s.playerId + " disconnected");
    }
    members_.erase(it);
}

// An unknown peer counts as closing too, so a caller can treat gone and going alike.
bool RoomRules::Closing(PeerId peer) const {
    auto it = members_.find(peer);
    return it == members_.end() || it->second->closing;
}

void RoomRules::Close(PeerId peer, ErrorCode code, const std::string& reason) {
    if (auto it = members_.find(peer); it != members_.end()) {
        Close(*it->second, code, reason);
    }
}

// The order matters: the refusal goes out first, then closing is set so that Leave sends no
// LeftRoom or Stats, and the disconnect comes last. The Member stays in members_ until OnDropped
// erases it, and a second call does nothing.
void RoomRules::Close(Member& s, ErrorCode code, const std::string& reason) {
    if (s.closing) {
        return;
    }
    msg::Refused refused;
    refused.code = static_cast<std::int64_t>(code);
    refused.reason = reason;
    Send(s, std::move(refused));
    if (s.authenticated) {
        --counts_.players;
    }
    s.closing = true;
    Leave(s);
    host_.Disconnect(s.peer, code);
}

void RoomRules::CloseAll(ErrorCode code, const std::string& reason) {
    for (auto& [peer, s] : members_) {
        Close(*s, code, reason);
    }
    // Closing the members does not end each room: one with inactive members or an empty-room
    // time-to-live would still be there.
    rooms_.clear();
}

// A failure result stands for a message that breaks the protocol: an empty one, one meant for
// clients, or a second Connect. A request the rules turn down is answered through Fail or Close
// and still returns true, as does a message from an unknown or closing peer, which is dropped.
Result<bool> RoomRules::OnMessage(PeerId peer, const msg::Message& message) {
    auto found = members_.find(peer);
    if (found == members_.end() || found->second->closing) {
        return true;
    }
    Member& s = *found->second;
    return std::visit(
        [&](const auto& m) -> Result<bool> {
            using T = std::decay_t<decltype(m)>;
            // This test has to come first, because std::monostate has no kDirection for the next
            // branch to read. Branches not taken are discarded at compile time, so messages to the
            // client need no Handle overload.
            if constexpr (std::is_same_v<T, std::monostate>) {
                return Result<bool>::Failure("empty");
            } else if constexpr (T::kDirection == msg::Direction::ToClient) {
                return Result<bool>::Failure(std::string("client sent ") + T::kName);
            } else {
                // Connect is taken only before authentication and everything else only after it,
                // so the other handlers can rely on a set playerId and appVersion.
                if constexpr (std::is_same_v<T, msg::Connect>) {
                    if (s.authenticated) {
                        return Result<bool>::Failure("second connect");
                    }
                } else if (!s.authenticated) {
                    Close(s, ErrorCode::NotAuthenticated, "connect first");
                    return true;
                }
                Handle(s, m);
                return true;
            }
        },
        message);
}

void RoomRules::OnTick() {
    const std::int64_t now = host_.SteadyMs();
    for (auto& [peer, s] : members_) {
        // The limit itself is still in time: with authTimeoutMs 5000, a peer connected at 1000 is
        // kept at 6000 and closed at 6001.
        if (!s->authenticated && !s->closing && now - s->connectedAtMs > config_.authTimeoutMs) {
            Close(*s, ErrorCode::NotAuthenticated, "no connect request in time");
        }
    }
    // Expired slots are gathered before they are removed, because RemoveMember may erase the room
    // from rooms_ and the erase below changes the inactive map, either of which would break the
    // loops that read them.
    std::vector<std::pair<std::string, std::int64_t>> expired;
    for (const auto& [key, room] : rooms_) {
        for (const auto& [actor, member] : room->inactive) {
            if (now >= member.expiresAtMs) {
                expired.emplace_back(key, actor);
            }
        }
    }
    for (const auto& [key, actor] : expired) {
        auto it = rooms_.find(key);
        // The slot must be out of inactive before RemoveMember runs, since that looks at whether
        // inactive is empty to decide if the room is now deserted.
        if (it != rooms_.end() && it->second->inactive.erase(actor) != 0) {
            RemoveMember(*it->second, actor);
        }
    }
    for (auto it = rooms_.begin(); it != rooms_.end();) {
        Room& room = *it->second;
        // RemoveMember stamps emptySinceMs and JoinExisting sets it back to -1. A room deserted at
        // 10000 with a time-to-live of 3000 goes on the first tick at 13000 or later; with a
        // time-to-live of 0, RemoveMember has already erased it.
        if (room.players.empty() && room.inactive.empty() && room.emptySinceMs >= 0 &&
            now - room.emptySinceMs >= room.emptyRoomTtlMs) {
            it = rooms_.erase(it);
        } else {
            ++it;
        }
    }
}

// True means the answer has been sent and the caller must stop. A refused Connect closes the peer,
// while any other operation only fails and leaves the member connected.
bool RoomRules::RefusedAsFull(Member& s, MessageType operation) {
    if (!full_) {
        return false;
    }
    ++counts_.refusedFull;
    if (operation == MessageType::Connect) {
        Close(s, ErrorCode::ServerFull, "server full");
    } else {
        Fail(s, operation, ErrorCode::ServerFull, "server full");
    }
    return true;
}

void RoomRules::Fail(Member& s, MessageType operation, ErrorCode code, const std::string& reason) {
    msg::OperationFailed failed;
    failed.operation = static_cast<std::int64_t>(operation);
    failed.code = static_cast<std::int64_t>(code);
    failed.reason = reason;
    Send(s, std::move(failed));
}

void RoomRules::SendStats(Member& s) {
    msg::Stats stats;
    stats.rooms = static_cast<std::int64_t>(rooms_.size());
    stats.players = counts_.players;
    stats.playersInRooms = counts_.playersInRooms;
    // This holds because playersInRooms moves only in JoinExisting and Leave, for members already
    // counted in players: 10 players with 6 in rooms leave 4 on the master.
    stats.playersOnMaster = counts_.players - counts_.playersInRooms;
    Send(s, std::move(stats));
}

// The mask keeps the number to 32 bits, at most 8 hex digits, so the buffer is large enough.
// Digits are not padded: 0x1a2b with the counter going to 7 gives "room-1a2b-7". The counter keeps
// generated names apart even when the random part repeats.
std::string RoomRules::NewRoomName() {
    static std::mt19937_64 random{std::random_device{}()};
    char hex[16];
    const auto end = std::to_chars(hex, hex + sizeof hex, random() & 0xFFFFFFFFu, 16).ptr;
    return "room-" + std::string(hex, end) + "-" + std::to_string(++roomNameCounter_);
}

void RoomRules::Handle(Member& s, const msg::Connect& m) {
    if (RefusedAsFull(s, MessageType::Connect)) {
        return;
    }
    if (m.protocolVersion != msg::kProtocolVersion) {
        ++counts_.refusedLogins;
        Close(s, ErrorCode::VersionMismatch,
              "unsupported protocol version " + std::to_string(m.protocolVersion) +
                  " (server speaks " + std::to_string(msg::kProtocolVersion) + ")");
        return;
    }
    // Nothing is stored in the member until the token check passes, so a refused peer stays
    // unauthenticated and Close leaves the player count alone.
    if (const TokenCheck check = host_.CheckToken(m.playerId, m.token); !check.Ok()) {
        ++counts_.refusedLogins;
        host_.LogInfo("refused player " + m.playerId + ": " + check.reason);
        Close(s, check.code, check.reason);
        return;
    }
    // The flag and the counter must change together: Close and OnDropped use the flag to decide
    // whether to count the player down.
    s.authenticated = true;
    ++counts_.players;
    s.playerId = m.playerId;
    s.appVersion = m.appVersion;
    msg::Connected connected;
    connected.region = config_.region;
    connected.playerId = s.playerId;
    connected.serverTimeMs = host_.WallClockMs();
    Send(s, std::move(connected));
    SendStats(s);
}

void RoomRules::Handle(Member& s, const msg::Ping& m) {
    msg::Pong pong;
    pong.clientTimeMs = m.clientTimeMs;
    pong.serverTimeMs = host_.SteadyMs();
    Send(s, std::move(pong));
}

void RoomRules::Handle(Member& s, const msg::GetStats&) {
    SendStats(s);
}

void RoomRules::Handle(Member& s, const msg::GetRegions&) {
    // The two lists run in parallel: the name and address at the same index belong to one region.
    msg::Regions regions;
    for (const auto& entry : config_.regions) {
        regions.names.push_back(entry.name);
        regions.addresses.push_back(entry.address);
    }
    Send(s, std::move(regions));
}

void RoomRules::Handle(Member& s, const msg::CreateRoom& m) {
    const MessageType op = MessageType::CreateRoom;
    if (s.room != nullptr) {
        Fail(s, op, ErrorCode::AlreadyInRoom, "already in a room");
        return;
    }
    if (RefusedAsFull(s, op)) {
        return;
    }
    std::string name = m.name;
    if (name.empty()) {
        // The counter tells generated names apart, but a client may have chosen the same text for
        // its own room, so the name is tried again until its key is free.
        do {
            name = NewRoomName();
        } while (rooms_.count(RoomKey(s.appVersion, name)) != 0);
    }
    const std::string key = RoomKey(s.appVersion, name);
    auto existing = rooms_.find(key);
    if (existing != rooms_.end()) {
        if (!m.joinIfExists) {
            Fail(s, op, ErrorCode::RoomExists, "room already exists");
            return;
        }
        Room& room = *existing->second;
        if (MayJoin(s, room, op)) {
            JoinExisting(s, room, op, false);
        }
        return;
    }
    auto room = std::make_unique<Room>();
    room->name = name;
    room->appVersion = s.appVersion;
    room->lobby = m.lobby;
    room->maxPlayers = m.maxPlayers;
    room->visible = m.visible;
    room->open = m.open;
    room->playerTtlMs = m.playerTtlMs;
    room->emptyRoomTtlMs = m.emptyRoomTtlMs;
    room->properties = WithoutNils(m.properties);
    room->lobbyKeys = m.lobbyKeys;
    room->createdSeq = nextRoomSeq_++;
    // The reference is taken before the move empties the pointer. The Room itself stays where it
    // is on the heap, so the reference stays valid.
    Room& ref = *room;
    rooms_.emplace(key, std::move(room));
    ++counts_.roomsCreated;
    // A new room skips MayJoin, so its creator gets in even when it asked for open to be false. It
    // becomes actor 1 and, as no master is set yet, the master.
    JoinExisting(s, ref, op, true);
}

void RoomRules::Handle(Member& s, const msg::JoinRoom& m) {
    const MessageType op = MessageType::JoinRoom;
    if (s.room != nullptr) {
        Fail(s, op, ErrorCode::AlreadyInRoom, "already in a room");
        return;
    }
    // The search uses the member's own app version, so a room of that name under another version
    // is reported as not found.
    auto it = rooms_.find(RoomKey(s.appVersion, m.name));
    if (it == rooms_.end()) {
        Fail(s, op, ErrorCode::RoomNotFound, "room not found");
        return;
    }
    Room& room = *it->second;
    // A returning member is one of those already in.
    if (room.InactiveActorOf(s.playerId) == 0 && RefusedAsFull(s, op)) {
        return;
    }
    if (MayJoin(s, room, op)) {
        JoinExisting(s, room, op, false);
    }
}

// Sends the failure itself, so on false the caller just stops. IsFull counts kept slots as well:
// with maxPlayers 4, three active members and one inactive one leave no place for a newcomer.
bool RoomRules::MayJoin(Member& s, Room& room, MessageType operation) {
    // A returning member has its slot kept, even in a full or closed room.
    if (room.InactiveActorOf(s.playerId) != 0) {
        return true;
    }
    if (!room.open) {
        Fail(s, operation, ErrorCode::RoomClosed, "room closed");
        return false;
    }
    if (room.IsFull()) {
        Fail(s, operation, ErrorCode::RoomFull, "room full");
        return false;
    }
    return true;
}

void RoomRules::Handle(Member& s, const msg::JoinRandom& m) {
    const MessageType op = MessageType::JoinRandom;
    if (s.room != nullptr) {
        Fail(s, op, ErrorCode::AlreadyInRoom, "already in a room");
        return;
    }
    if (RefusedAsFull(s, op)) {
        return;
    }
    // Parsed once before the search, so a bad filter is reported as such even when there are no
    // rooms to try it on.
    Result<LobbyFilter> filter = LobbyFilter::Parse(m.filter);
    if (!filter) {
        Fail(s, op, ErrorCode::BadFilter, "bad filter: " + filter.Error());
        return;
    }
    // Fill rooms: the fullest matching room first, the oldest among equals.
    Room* best = nullptr;
    for (auto& [key, room] : rooms_) {
        // These tests also do the work of MayJoin, which is not called for the chosen room. Rooms
        // without active players are passed over, even while their time-to-live keeps them.
        if (room->appVersion != s.appVersion || room->lobby != m.lobby || !room->visible ||
            !room->open || room->IsFull() || room->players.empty()) {
            continue;
        }
        // Zero accepts any size; otherwise the match is exact, so asking for 4 does not find a
        // room with maxPlayers 0.
        if (m.expectedMaxPlayers != 0 && room->maxPlayers != m.expectedMaxPlayers) {
            continue;
        }
        if (!filter.Get().Matches(room->LobbyProperties())) {
            continue;
        }
        // With rooms of 2, 3 and 3 players and createdSeq 1, 5 and 4, the last one wins: it has
        // more players than the first and is older than the second. The result does not depend on
        // the order of rooms_.
        if (best == nullptr || room->players.size() > best->players.size() ||
            (room->players.size() == best->players.size() && room->createdSeq < best->createdSeq)) {
            best = room.get();
        }
    }
    if (best == nullptr) {
        Fail(s, op, ErrorCode::NoMatchingRoom, "no matching room");
        return;
    }
    JoinExisting(s, *best, op, false);
}

// Does no checks of its own: the caller must have made sure that the member is in no room and may
// enter this one. The joiner gets JoinedRoom first, then the cached objects, and only then do the
// others hear of it.
void RoomRules::JoinExisting(Member& s, Room& room, MessageType operation, bool created) {
    s.room = &room;
    if (const std::int64_t returning = room.InactiveActorOf(s.playerId); returning != 0) {
        s.actor = returning;
        // The saved properties replace whatever this connection has set so far, and must be copied
        // before the slot is erased. A newcomer keeps the properties it set before joining.
        s.properties = room.inactive[returning].properties;
        room.inactive.erase(returning);
    } else {
        // Numbers only go up and are not given out again, so an object's creator can never be
        // mistaken for a later player.
        s.actor = room.nextActor++;
    }
    room.players.emplace(s.actor, &s);
    room.emptySinceMs = -1;
    ++counts_.playersInRooms;
    // The master is 0 in a new room and after the last active member went. Otherwise the present
    // master stays, even if the one returning held the role before.
    if (room.master == 0) {
        room.master = s.actor;
    }
    msg::JoinedRoom joined;
    joined.operation = static_cast<std::int64_t>(operation);
    joined.created = created;
    joined.name = room.name;
    joined.lobby = room.lobby;
    joined.actor = s.actor;
    joined.master = room.master;
    joined.maxPlayers = room.maxPlayers;
    joined.visible = room.visible;
    joined.open = room.open;
    joined.properties = room.properties;
    joined.lobbyKeys = room.lobbyKeys;
    // The joiner is already in players, so it finds itself in these lists. They run in parallel,
    // in rising order of actor number.
    for (const auto& [actor, member] : room.players) {
        joined.actors.push_back(actor);
        joined.playerIds.push_back(member->playerId);
        joined.playerProperties.push_back(member->properties);
    }
    Send(s, std::move(joined));
    // Late joiners build every cached object, in creation order.
    for (const auto& [viewId, object] : room.objects) {
        Send(s, CreatedMessage(object));
    }
    msg::PlayerEntered entered;
    entered.actor = s.actor;
    entered.playerId = s.playerId;
    entered.properties = s.properties;
    Broadcast(room, std::move(entered), &s);
}

// The member is taken out of players before anything is broadcast, so it gets no news of its own
// departure. RemoveMember may destroy the room, so room must not be used after that call.
void RoomRules::Leave(Member& s, bool dropped) {
    if (s.room == nullptr) {
        return;
    }
    Room& room = *s.room;
    const std::int64_t actor = s.actor;
    room.players.erase(actor);
    --counts_.playersInRooms;
    s.room = nullptr;
    s.actor = 0;
    // Only a dropped connection keeps a slot: with a playerTtlMs of 30000, a drop at 50000 can be
    // taken up again until 80000. The objects stay as they are meanwhile, but the master role
    // moves on at once.
    if (dropped && room.playerTtlMs > 0) {
        room.inactive[actor] =
            InactiveMember{s.playerId, s.properties, host_.SteadyMs() + room.playerTtlMs};
        msg::PlayerInactive inactive;
        inactive.actor = actor;
        Broadcast(room, std::move(inactive), nullptr);
        ReassignMaster(room, actor);
    } else {
        RemoveMember(room, actor);
    }
    if (!s.closing && s.authenticated && !dropped) {
        Send(s, msg::LeftRoom{});
        SendStats(s);
    }
}

// The gone actor must already be out of players, or LowestActor could pick it again. If master 2
// leaves actors 5 and 7 behind, 5 takes over. With nobody active the master becomes 0 and
// JoinExisting gives the role to the next one in.
void RoomRules::ReassignMaster(Room& room, std::int64_t goneActor) {
    if (room.master != goneActor) {
        return;
    }
    const std::int64_t next = room.LowestActor();
    room.master = next;
    if (next != 0) {
        msg::MasterChanged changed;
        changed.master = next;
        changed.previous = goneActor;
        Broadcast(room, std::move(changed), nullptr);
    }
}

// The actor is gone for good: its objects go, what it drove goes back. May erase the room.
void RoomRules::RemoveMember(Room& room, std::int64_t actor) {
    // The caller must have taken the actor out of both players and inactive. The others hear of
    // the departure first, then of its objects, then of a new master.
    msg::PlayerLeft left;
    left.actor = actor;
    Broadcast(room, std::move(left), nullptr);

    for (auto it = room.objects.begin(); it != room.objects.end();) {
        NetObject& object = it->second;
        // The creator decides, not the owner, so an object goes even if another player has taken
        // it over. Room objects never match, as their creator is 0 and actor numbers start at 1.
        if (object.creator == actor) {
            msg::ObjectDestroyed destroyed;
            destroyed.viewId = object.viewId;
            destroyed.actor = actor;
            Broadcast(room, std::move(destroyed), nullptr);
            it = room.objects.erase(it);
            continue;
        }
        if (object.owner == actor) {
            // Back to whoever made it; a room object goes back to the room.
            msg::OwnershipChanged changed;
            changed.viewId = object.viewId;
            changed.previous = actor;
            // If actor 3 goes while holding an object made by 2, it returns to 2 only while 2 is
            // active. If 2 is inactive the owner becomes 0, and the master drives the object.
            object.owner = room.players.count(object.creator) ? object.creator : 0;
            changed.owner = object.owner;
            Broadcast(room, std::move(changed), nullptr);
        }
        ++it;
    }
    ReassignMaster(room, actor);
    if (room.players.empty() && room.inactive.empty()) {
        room.emptySinceMs = host_.SteadyMs();
        // The erase destroys the room that the reference points to, so neither this method nor its
        // callers may touch it afterwards. A room with a time-to-live is left for OnTick.
        if (room.emptyRoomTtlMs == 0) {
            rooms_.erase(RoomKey(room.appVersion, room.name));
        }
    }
}

void RoomRules::Handle(Member& s, const msg::LeaveRoom&) {
    if (s.room == nullptr) {
        Fail(s, MessageType::LeaveRoom, ErrorCode::NotInRoom, "not in a room");
        return;
    }
    Leave(s);
}

void RoomRules::Handle(Member& s, const msg::SetRoomProperties& m) {
    const MessageType op = MessageType::SetRoomProperties;
    if (s.room == nullptr) {
        Fail(s, op, ErrorCode::NotInRoom, "not in a room");
        return;
    }
    Room& room = *s.room;
    if (room.master != s.actor) {
        Fail(s, op, ErrorCode::NotMaster, "only the master client writes room properties");
        return;
    }
    // The changes are tried on a copy, so a refusal leaves the room as it was. The others are sent
    // only the changes, not the whole merged map.
    ValueMap next = room.properties;
    ApplyPropertyChanges(next, m.properties);
    if (next.size() > kMaxRoomProperties) {
        Fail(s, op, ErrorCode::NotAllowed, "too many room properties");
        return;
    }
    room.properties = std::move(next);
    msg::RoomPropertiesChanged changed;
    changed.actor = s.actor;
    changed.properties = m.properties;
    Broadcast(room, std::move(changed), &s);
}

void RoomRules::Handle(Member& s, const msg::SetPlayerProperties& m) {
    const MessageType op = MessageType::SetPlayerProperties;
    // Actor 0 stands for the sender. Outside a room the member's own number is 0 too, so any other
    // number is refused there, but properties can be set early and are announced on joining.
    if (m.actor != 0 && m.actor != s.actor) {
        Fail(s, op, ErrorCode::NotAllowed, "a player writes only its own player properties");
        return;
    }
    ValueMap next = s.properties;
    ApplyPropertyChanges(next, m.properties);
    if (next.size() > kMaxPlayerProperties) {
        Fail(s, op, ErrorCode::NotAllowed, "too many player properties");
        return;
    }
    s.properties = std::move(next);
    if (s.room != nullptr) {
        msg::PlayerPropertiesChanged changed;
        changed.actor = s.actor;
        changed.properties = m.properties;
        Broadcast(*s.room, std::move(changed), &s);
    }
}

void RoomRules::Handle(Member& s, const msg::SetRoomOptions& m) {
    const MessageType op = MessageType::SetRoomOptions;
    if (s.room == nullptr) {
        Fail(s, op, ErrorCode::NotInRoom, "not in a room");
        return;
    }
    Room& room = *s.room;
    if (room.master != s.actor) {
        Fail(s, op, ErrorCode::NotMaster, "only the master client changes room options");
        return;
    }
    // Lowering the limit removes nobody: with 6 members and a new maxPlayers of 4, IsFull just
    // keeps newcomers out until fewer than 4 slots are taken.
    room.maxPlayers = m.maxPlayers;
    room.visible = m.visible;
    room.open = m.open;
    msg::RoomOptionsChanged changed;
    changed.actor = s.actor;
    changed.maxPlayers = room.maxPlayers;
    changed.visible = room.visible;
    changed.open = room.open;
    Broadcast(room, std::move(changed), nullptr);
}

void RoomRules::Handle(Member& s, const msg::SetMaster& m) {
    const MessageType op = MessageType::SetMaster;
    if (s.room == nullptr) {
        Fail(s, op, ErrorCode::NotInRoom, "not in a room");
        return;
    }
    Room& room = *s.room;
    if (room.master != s.actor) {
        Fail(s, op, ErrorCode::NotMaster, "only the master client hands the master role on");
        return;
    }
    // An inactive member is not in players, so the role can go only to someone who is connected.
    if (room.players.count(m.actor) == 0) {
        Fail(s, op, ErrorCode::PlayerNotFound, "no such player in the room");
        return;
    }
    if (m.actor == room.master) {
        return;
    }
    msg::MasterChanged changed;
    changed.previous = room.master;
    changed.master = m.actor;
    room.master = m.actor;
    Broadcast(room, std::move(changed), nullptr);
}

void RoomRules::Handle(Member& s, const msg::Instantiate& m) {
    const MessageType op = MessageType::Instantiate;
    if (s.room == nullptr) {
        Fail(s, op, ErrorCode::NotInRoom, "not in a room");
        return;
    }
    Room& room = *s.room;
    if (m.roomOwned && room.master != s.actor) {
        Fail(s, op, ErrorCode::NotMaster, "only the master client creates room objects");
        return;
    }
    if (room.objects.size() >= config_.maxObjectsPerRoom) {
        Fail(s, op, ErrorCode::NotAllowed, "too many objects in the room");
        return;
    }
    NetObject object;
    // View ids start at 1, which leaves 0 free for RemoteCall to mean a call tied to no object.
    object.viewId = room.nextViewId++;
    object.owner = m.roomOwned ? 0 : s.actor;
    object.creator = object.owner;
    object.templateName = m.templateName;
    object.position = m.position;
    object.rotation = m.rotation;
    object.group = m.group;
    object.data = m.data;
    // Built before the object is moved into the map, which would leave its strings and data
    // unspecified. The creator gets the message too and learns the new viewId from it.
    msg::ObjectCreated created = CreatedMessage(object);
    room.objects.emplace(object.viewId, std::move(object));
    Broadcast(room, std::move(created), nullptr);
}

// On null the failure has already been sent. Otherwise the pointer leads into the room's map and
// is good until that object is erased.
NetObject* RoomRules::ObjectFor(Member& s, MessageType operation, std::int64_t viewId) {
    if (s.room == nullptr) {
        Fail(s, operation, ErrorCode::NotInRoom, "not in a room");
        return nullptr;
    }
    auto it = s.room->objects.find(viewId);
    if (it == s.room->objects.end()) {
        Fail(s, operation, ErrorCode::ObjectNotFound, "no such object");
        return nullptr;
    }
    return &it->second;
}

void RoomRules::Handle(Member& s, const msg::Destroy& m) {
    const MessageType op = MessageType::Destroy;
    NetObject* found = ObjectFor(s, op, m.viewId);
    if (found == nullptr) {
        return;
    }
    Room& room = *s.room;
    const NetObject& object = *found;
    // A room object answers to the master, whoever owns it now. A player's object answers to its
    // current owner, so a creator that has handed it on can no longer destroy it.
    if (object.creator == 0 ? room.master != s.actor : object.owner != s.actor) {
        Fail(s, op, object.creator == 0 ? ErrorCode::NotMaster : ErrorCode::NotAllowed,
             object.creator == 0 ? "only the master client destroys room objects"
                                 : "only the owner destroys an object");
        return;
    }
    // This ends the object that found and object refer to, so the message below takes its id from
    // the request.
    room.objects.erase(m.viewId);
    msg::ObjectDestroyed destroyed;
    destroyed.viewId = m.viewId;
    destroyed.actor = s.actor;
    Broadcast(room, std::move(destroyed), nullptr);
}

void RoomRules::Handle(Member& s, const msg::TransferOwnership& m) {
    const MessageType op = MessageType::TransferOwnership;
    NetObject* found = ObjectFor(s, op, m.viewId);
    if (found == nullptr) {
        return;
    }
    Room& room = *s.room;
    NetObject& object = *found;
    if (object.creator == 0 && room.master != s.actor) {
        Fail(s, op, ErrorCode::NotMaster, "only the master client takes over room objects");
        return;
    }
    if (object.creator != 0 && object.owner != s.actor) {
        Fail(s, op, ErrorCode::NotAllowed, "only the owner hands an object on");
        return;
    }
    // Owner 0 gives an object back to the room, which only a room object allows. Any other new
    // owner must be an active member, so an inactive one is refused.
    if (m.owner == 0 ? object.creator != 0 : room.players.count(m.owner) == 0) {
        Fail(s, op, ErrorCode::PlayerNotFound, "no such new owner in the room");
        return;
    }
    msg::OwnershipChanged changed;
    changed.viewId = object.viewId;
    changed.previous = object.owner;
    changed.owner = m.owner;
    object.owner = m.owner;
    Broadcast(room, std::move(changed), nullptr);
}

void RoomRules::Handle(Member& s, const msg::RemoteCall& m) {
    const MessageType op = MessageType::RemoteCall;
    if (s.room == nullptr) {
        Fail(s, op, ErrorCode::NotInRoom, "not in a room");
        return;
    }
    Room& room = *s.room;
    // The object only has to exist; the caller need not own it. Calls are not stored, so someone
    // who joins later does not get them.
    if (m.viewId != 0 && room.objects.count(m.viewId) == 0) {
        Fail(s, op, ErrorCode::ObjectNotFound, "no such object");
        return;
    }
    msg::RemoteCallEvent event;
    event.sender = s.actor;
    event.viewId = m.viewId;
    event.method = m.method;
    event.args = m.args;
    // Sender included: every member sees the calls in the order the server got them.
    Broadcast(room, std::move(event), nullptr);
}

// A missing room or object is passed over without a failure message, because transforms may still
// be on their way when an object is destroyed or its sender leaves.
void RoomRules::Handle(Member& s, const msg::Transform& m) {
    if (s.room == nullptr) {
        return;
    }
    Room& room = *s.room;
    auto it = room.objects.find(m.viewId);
    if (it == room.objects.end()) {
        return;
    }
    NetObject& object = it->second;
    // With owner 4 only actor 4 may move the object, not even the master; with owner 0 only the
    // master may.
    const bool mayDrive = object.owner == s.actor || (object.owner == 0 && room.master == s.actor);
    if (!mayDrive) {
        // A stale sender after an ownership change is normal; count it but keep the peer.
        ++counts_.staleTransforms;
        return;
    }
    // Stored as well as passed on, so that a late joiner gets the object where it was last seen.
    object.position = m.position;
    object.rotation = m.rotation;
    msg::TransformEvent event;
    event.sender = s.actor;
    event.viewId = m.viewId;
    event.position = m.position;
    event.rotation = m.rotation;
    Broadcast(room, std::move(event), &s);
}

}  // namespace rooms
