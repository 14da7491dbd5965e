#include "services/rooms/server/RoomServer.h"

#include <fmt/format.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <random>
#include <thread>

#include "services/rooms/server/LobbyFilter.h"
#include "services/rooms/server/ServerLog.h"

namespace rooms {

namespace {

using msg::MessageType;

// ENet's intercept hook carries no user pointer; a process runs one server.
RoomServer* interceptTarget = nullptr;

constexpr std::uint16_t kPeerIdMask = 0x0FFF;
constexpr std::uint16_t kHeaderSentTime = 0x8000;
constexpr std::uint16_t kHeaderCompressed = 0x4000;
constexpr std::uint8_t kCommandMask = 0x0F;
constexpr std::uint8_t kCommandConnect = 2;
constexpr std::uint8_t kLastCommand = 12;

ValueMap WithoutNils(const ValueMap& in) {
    ValueMap out;
    for (const auto& [key, value] : in) {
        if (!value.IsNil()) {
            out.emplace(key, value);
        }
    }
    return out;
}

// Nil removes a key, anything else sets it.
void ApplyProperties(ValueMap& target, const ValueMap& changes) {
    for (const auto& [key, value] : changes) {
        if (value.IsNil()) {
            target.erase(key);
        } else {
            target[key] = value;
        }
    }
}

}  // namespace

RoomServer::RoomServer(ServerConfig config, ServerStats& stats)
    : config_(std::move(config)),
      stats_(stats),
      verifier_(config_.tokenSecret),
      admission_(config_.maxTurnLagMs) {}

RoomServer::~RoomServer() {
    if (host_ != nullptr) {
        host_->peerCount = allocatedPeers_;
        enet_host_destroy(host_);
    }
    if (interceptTarget == this) {
        interceptTarget = nullptr;
    }
}

std::int64_t RoomServer::NowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

Result<bool> RoomServer::Start() {
    if (enet_initialize() != 0) {
        return Result<bool>::Failure("ENet could not be initialised");
    }
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, config_.bind.c_str()) != 0) {
        return Result<bool>::Failure("bad bind address " + config_.bind);
    }
    address.port = static_cast<enet_uint16>(config_.port);
    errno = 0;
    host_ = enet_host_create(&address, config_.maxPeers, msg::kChannelCount, 0, 0);
    if (host_ == nullptr) {
        // ENet keeps the failed bind's errno: it only closes the socket after it.
        const int error = errno;
        return Result<bool>::Failure(
            fmt::format("cannot bind {}:{}: {}", config_.bind, config_.port,
                        error != 0 ? std::strerror(error) : "port in use?"));
    }
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_RCVBUF, config_.socketBufferBytes);
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_SNDBUF, config_.socketBufferBytes);
    // ENet would otherwise reassemble fragments up to 32 MB per packet. It drops the first
    // fragment of anything larger than this without telling us or its sender (who sends it
    // again until the connection times out), so Intercept screens fragments first.
    host_->maximumPacketSize = config_.maxMessageBytes;
    host_->maximumWaitingData = config_.maxMessageBytes * 64;
    host_->intercept = &RoomServer::Intercept;
    interceptTarget = this;
    allocatedPeers_ = host_->peerCount;
    ENetAddress bound{};
    enet_socket_get_address(host_->socket, &bound);
    boundPort_ = bound.port;
    if (config_.regions.empty()) {
        config_.regions.push_back({config_.region, fmt::format("{}:{}", config_.bind, boundPort_)});
    }
    // Healthy from here: the loop starts right after.
    PublishStats();
    return true;
}

int RoomServer::Intercept(ENetHost* host, ENetEvent*) {
    RoomServer* self = interceptTarget;
    if (self == nullptr) {
        return 0;
    }
    if (++self->datagramsRead_ == 1) {
        self->SampleTurnLag();
    }
    if (self->LooksLikeEnet(host)) {
        const std::uint16_t peerId =
            static_cast<std::uint16_t>((host->receivedData[0] << 8) | host->receivedData[1]) &
            kPeerIdMask;
        if (peerId == kPeerIdMask) {
            // A connect request may take any free slot, as if there were no window.
            host->peerCount = self->allocatedPeers_;
        } else if (self->AnnouncesOversizedMessage(host)) {
            self->oversizedSenders_.push_back(&host->peers[peerId]);
        }
        return 0;
    }
    self->stats_.garbageDatagrams.fetch_add(1, std::memory_order_relaxed);
    return 1;
}

// A cheap screen in front of ENet: the header must name a live peer at the sender's
// address (or be a connect request) and carry a known command. What passes is still
// fully checked by ENet; what fails is dropped here and counted.
bool RoomServer::LooksLikeEnet(const ENetHost* host) const {
    const std::size_t length = host->receivedDataLength;
    const enet_uint8* data = host->receivedData;
    if (length < 2) {
        return false;
    }
    const std::uint16_t header = static_cast<std::uint16_t>((data[0] << 8) | data[1]);
    if ((header & kHeaderCompressed) != 0) {
        return false;
    }
    const std::size_t headerSize = (header & kHeaderSentTime) ? 4 : 2;
    if (length < headerSize + 4) {
        return false;
    }
    const std::uint8_t command = data[headerSize] & kCommandMask;
    if (command == 0 || command > kLastCommand) {
        return false;
    }
    const std::uint16_t peerId = header & kPeerIdMask;
    if (peerId == kPeerIdMask) {
        return command == kCommandConnect;
    }
    if (peerId >= host->peerCount) {
        return false;
    }
    const ENetPeer& peer = host->peers[peerId];
    if (peer.state == ENET_PEER_STATE_DISCONNECTED || peer.state == ENET_PEER_STATE_ZOMBIE) {
        return false;
    }
    return peer.address.host == host->receivedAddress.host &&
           peer.address.port == host->receivedAddress.port;
}

// Whether a datagram that passed LooksLikeEnet carries the first fragment of a message over
// the size cap: every fragment states the message's total length.
bool RoomServer::AnnouncesOversizedMessage(const ENetHost* host) const {
    const std::size_t length = host->receivedDataLength;
    const enet_uint8* data = host->receivedData;
    const std::uint16_t header = static_cast<std::uint16_t>((data[0] << 8) | data[1]);
    std::size_t offset = (header & kHeaderSentTime) ? 4 : 2;
    const auto read16 = [&](std::size_t at) {
        return static_cast<std::size_t>((data[at] << 8) | data[at + 1]);
    };
    while (offset < length) {
        const std::uint8_t command = data[offset] & kCommandMask;
        const std::size_t size = enet_protocol_command_size(command);
        if (size == 0 || length - offset < size) {
            return false;
        }
        std::size_t payload = 0;
        switch (command) {
            case ENET_PROTOCOL_COMMAND_SEND_RELIABLE:
                payload = read16(offset + offsetof(ENetProtocolSendReliable, dataLength));
                break;
            case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE:
                payload = read16(offset + offsetof(ENetProtocolSendUnreliable, dataLength));
                break;
            case ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED:
                payload = read16(offset + offsetof(ENetProtocolSendUnsequenced, dataLength));
                break;
            case ENET_PROTOCOL_COMMAND_SEND_FRAGMENT:
            case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT: {
                const std::size_t at = offset + offsetof(ENetProtocolSendFragment, totalLength);
                const std::uint32_t total = (static_cast<std::uint32_t>(data[at]) << 24) |
                                            (static_cast<std::uint32_t>(data[at + 1]) << 16) |
                                            (static_cast<std::uint32_t>(data[at + 2]) << 8) |
                                            data[at + 3];
                if (total > config_.maxMessageBytes) {
                    return true;
                }
                payload = read16(offset + offsetof(ENetProtocolSendFragment, dataLength));
                break;
            }
            default:
                break;
        }
        offset += size + payload;
    }
    return false;
}

void RoomServer::RefuseOversized(Session& s) {
    if (s.closing) {
        return;
    }
    stats_.abusersDisconnected.fetch_add(1, std::memory_order_relaxed);
    ServerLog::Warn(fmt::format("session {} disconnected: message too large", s.id));
    Close(s, ErrorCode::MessageTooLarge, "message too large");
}

void RoomServer::Run(const std::atomic<bool>& stop) {
    ENetEvent event;
    std::int64_t lastTick = NowMs();
    while (!stop.load()) {
        datagramsRead_ = 0;
        int status = enet_host_service(host_, &event, 5);
        while (status > 0) {
            switch (event.type) {
                case ENET_EVENT_TYPE_CONNECT:
                    OnConnect(event.peer);
                    break;
                case ENET_EVENT_TYPE_RECEIVE: {
                    if (Session* s = SessionOf(event.peer)) {
                        OnReceive(*s, *event.packet, event.channelID);
                    }
                    enet_packet_destroy(event.packet);
                    break;
                }
                case ENET_EVENT_TYPE_DISCONNECT: {
                    if (Session* s = SessionOf(event.peer)) {
                        RemoveSession(*s);
                    }
                    break;
                }
                case ENET_EVENT_TYPE_NONE:
                    break;
            }
            status = enet_host_check_events(host_, &event);
        }
        SkipBandwidthAnnouncement();
        for (ENetPeer* peer : oversizedSenders_) {
            if (Session* s = SessionOf(peer)) {
                RefuseOversized(*s);
            }
        }
        oversizedSenders_.clear();
        const std::int64_t now = NowMs();
        if (now - lastTick >= 50) {
            lastTick = now;
            Tick();
        }
        PublishStats();
    }
    Shutdown();
}

// The kernel stamps each datagram as it arrives; the first one a service call reads has waited
// in the socket buffer since the loop last read, which is as long as the loop's turn when
// datagrams keep coming. One sample a millisecond at most keeps the system call off the busy
// path.
void RoomServer::SampleTurnLag() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t nowUs = static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
    if (nowUs - lastLagSampleUs_ < 1000) {
        return;
    }
    lastLagSampleUs_ = nowUs;
    timeval arrived{};
    if (ioctl(host_->socket, SIOCGSTAMP, &arrived) != 0) {
        return;
    }
    admission_.Sample(nowUs -
                      (static_cast<std::int64_t>(arrived.tv_sec) * 1000000 + arrived.tv_usec));
}

bool RoomServer::RefusedAsFull(Session& s, MessageType operation) {
    if (!admission_.Full()) {
        return false;
    }
    stats_.refusedFull.fetch_add(1, std::memory_order_relaxed);
    if (operation == MessageType::Connect) {
        Close(s, ErrorCode::ServerFull, "server full");
    } else {
        Fail(s, operation, ErrorCode::ServerFull, "server full");
    }
    return true;
}

void RoomServer::OnConnect(ENetPeer* peer) {
    auto session = std::make_unique<Session>();
    session->peer = peer;
    session->id = nextSessionId_++;
    session->connectedAtMs = NowMs();
    session->rateWindowStartMs = session->connectedAtMs;
    // A dropped client must leave its room within seconds, not after ENet's 30 s default.
    enet_peer_timeout(peer, 0, 5000, 15000);
    peer->data = session.get();
    sessions_.emplace(peer, std::move(session));
    stats_.connections.fetch_add(1, std::memory_order_relaxed);
}

void RoomServer::RemoveSession(Session& s) {
    if (s.authenticated && !s.closing) {
        --activePlayers_;
    }
    Leave(s, true);
    if (s.authenticated) {
        ServerLog::Info(fmt::format("player {} disconnected", s.playerId));
    }
    s.peer->data = nullptr;
    sessions_.erase(s.peer);
}

void RoomServer::Close(Session& s, ErrorCode code, const std::string& reason) {
    if (s.closing) {
        return;
    }
    msg::Refused refused;
    refused.code = static_cast<std::int64_t>(code);
    refused.reason = reason;
    Send(s, refused);
    if (s.authenticated) {
        --activePlayers_;
    }
    s.closing = true;
    Leave(s);
    s.closeDeadlineMs = NowMs() + 2000;
    enet_peer_disconnect_later(s.peer, static_cast<enet_uint32>(code));
}

void RoomServer::BadMessage(Session& s, const std::string& why) {
    stats_.badMessages.fetch_add(1, std::memory_order_relaxed);
    if (++s.badMessages > config_.maxBadMessages) {
        ServerLog::Warn(
            fmt::format("session {} disconnected: too many bad messages ({})", s.id, why));
        stats_.abusersDisconnected.fetch_add(1, std::memory_order_relaxed);
        Close(s, ErrorCode::TooManyBadMessages, "too many bad messages");
    }
}

void RoomServer::OnReceive(Session& s, const ENetPacket& packet, int channel) {
    if (s.closing) {
        return;
    }
    stats_.messagesReceived.fetch_add(1, std::memory_order_relaxed);
    const std::int64_t now = NowMs();
    if (now - s.rateWindowStartMs >= 1000) {
        s.rateWindowStartMs = now;
        s.messagesInWindow = 0;
    }
    if (++s.messagesInWindow > config_.maxMessagesPerSecond) {
        ServerLog::Warn(fmt::format("session {} disconnected: rate limit exceeded", s.id));
        stats_.abusersDisconnected.fetch_add(1, std::memory_order_relaxed);
        Close(s, ErrorCode::RateLimited, "rate limit exceeded");
        return;
    }
    if (packet.dataLength > config_.maxMessageBytes) {
        RefuseOversized(s);
        return;
    }
    Result<msg::Message> decoded = msg::Decode(packet.data, packet.dataLength);
    if (!decoded) {
        BadMessage(s, decoded.Error());
        return;
    }
    const msg::Message& message = decoded.Get();
    std::visit(
        [&](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                BadMessage(s, "empty");
            } else if constexpr (T::kDirection == msg::Direction::ToClient) {
                BadMessage(s, std::string("client sent ") + T::kName);
            } else {
                if (T::kChannel != channel) {
                    BadMessage(s, std::string(T::kName) + " on the wrong channel");
                    return;
                }
                if constexpr (!std::is_same_v<T, msg::Connect>) {
                    if (!s.authenticated) {
                        Close(s, ErrorCode::NotAuthenticated, "connect first");
                        return;
                    }
                }
                Handle(s, m);
            }
        },
        message);
}

// ENet walks every peer slot up to peerCount twice per service call, free or not, and at
// thousands of clients that walk is a visible share of the core. Between connect
// requests (which reopen the window in Intercept) the walk stops at the last slot in use.
// Only a connect request takes a slot, so every slot above the window is free already.
void RoomServer::TrimPeerWindow() {
    std::size_t inUse = host_->peerCount;
    while (inUse > 0 && host_->peers[inUse - 1].state == ENET_PEER_STATE_DISCONNECTED) {
        --inUse;
    }
    host_->peerCount = inUse;
}

// After a peer connects or leaves, ENet's next bandwidth throttle (once a second) queues a
// reliable bandwidth-limit command to every connected peer. This host sets no bandwidth limit
// (0 both ways), so each command repeats the limits the peers were given at their connect; with
// players arriving all the time it was a burst of thousands of datagrams and acknowledgements
// every second, which held up everyone's messages by milliseconds. The flag is raised inside a
// service call next to the connect or disconnect event it returns, and cleared here, before
// the next call's throttle could read it.
void RoomServer::SkipBandwidthAnnouncement() {
    static_assert(ENET_VERSION_MAJOR == 1 && ENET_VERSION_MINOR == 3,
                  "the bandwidth announcement is ENet 1.3's; check it again for another version");
    if (host_->incomingBandwidth == 0 && host_->outgoingBandwidth == 0) {
        host_->recalculateBandwidthLimits = 0;
    }
}

void RoomServer::Tick() {
    const std::int64_t now = NowMs();
    const bool wasFull = admission_.Full();
    admission_.EndWindow();
    stats_.turnLagUs.store(static_cast<std::int64_t>(admission_.LastMeanMs() * 1000),
                           std::memory_order_relaxed);
    stats_.full.store(admission_.Full(), std::memory_order_relaxed);
    // Once a second at most, so a server at its limit does not flood its log.
    if (admission_.Full() != wasFull && now - lastAdmissionLogMs_ >= 1000) {
        lastAdmissionLogMs_ = now;
        if (admission_.Full()) {
            ServerLog::Warn(fmt::format(
                "server full: datagrams waited {:.1f} ms for the loop (limit {} ms); refusing "
                "new connections and room joins",
                admission_.LastMeanMs(), config_.maxTurnLagMs));
        } else {
            ServerLog::Info(fmt::format("admitting again: datagrams waited {:.1f} ms",
                                        admission_.LastMeanMs()));
        }
    }
    TrimPeerWindow();
    std::vector<Session*> overdue;
    for (auto& [peer, s] : sessions_) {
        if (s->closing && now > s->closeDeadlineMs) {
            overdue.push_back(s.get());
        } else if (!s->authenticated && !s->closing &&
                   now - s->connectedAtMs > config_.authTimeoutMs) {
            Close(*s, ErrorCode::NotAuthenticated, "no connect request in time");
        }
    }
    for (Session* s : overdue) {
        ENetPeer* peer = s->peer;
        RemoveSession(*s);
        enet_peer_reset(peer);
    }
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
        if (it != rooms_.end() && it->second->inactive.erase(actor) != 0) {
            RemoveMember(*it->second, actor);
        }
    }
    for (auto it = rooms_.begin(); it != rooms_.end();) {
        Room& room = *it->second;
        if (room.players.empty() && room.inactive.empty() && room.emptySinceMs >= 0 &&
            now - room.emptySinceMs >= room.emptyRoomTtlMs) {
            it = rooms_.erase(it);
        } else {
            ++it;
        }
    }
}

void RoomServer::Shutdown() {
    ServerLog::Info("shutting down: telling clients");
    stats_.shuttingDown.store(true);
    for (auto& [peer, s] : sessions_) {
        if (!s->closing) {
            Close(*s, ErrorCode::ServerShutdown, "server shutting down");
        }
    }
    rooms_.clear();
    const std::int64_t deadline = NowMs() + config_.shutdownGraceMs;
    ENetEvent event;
    while (!sessions_.empty() && NowMs() < deadline) {
        if (enet_host_service(host_, &event, 10) > 0) {
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                event.peer->data = nullptr;
                sessions_.erase(event.peer);
            } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                enet_packet_destroy(event.packet);
            }
        }
    }
    for (auto& [peer, s] : sessions_) {
        peer->data = nullptr;
        enet_peer_reset(peer);
    }
    sessions_.clear();
    enet_host_flush(host_);
    PublishStats();
    ServerLog::Info("stopped");
}

void RoomServer::PublishStats() {
    const std::int64_t players = activePlayers_;
    stats_.loopTurnMs.store(NowMs(), std::memory_order_relaxed);
    stats_.rooms.store(static_cast<std::int64_t>(rooms_.size()), std::memory_order_relaxed);
    stats_.players.store(players, std::memory_order_relaxed);
    stats_.playersInRooms.store(playersInRooms_, std::memory_order_relaxed);
    stats_.playersOnMaster.store(players - playersInRooms_, std::memory_order_relaxed);
}

void RoomServer::SendPacket(ENetPeer* peer, int channel, ENetPacket* packet) {
    if (enet_peer_send(peer, static_cast<enet_uint8>(channel), packet) == 0) {
        stats_.messagesSent.fetch_add(1, std::memory_order_relaxed);
    }
}

template <typename M>
void RoomServer::Send(Session& s, const M& m) {
    msg::EncodeInto(m, encodeBuffer_);
    const enet_uint32 flags = M::kChannel == msg::kReliableChannel ? ENET_PACKET_FLAG_RELIABLE : 0;
    ENetPacket* packet = enet_packet_create(encodeBuffer_.data(), encodeBuffer_.size(), flags);
    SendPacket(s.peer, M::kChannel, packet);
    if (packet->referenceCount == 0) {
        enet_packet_destroy(packet);
    }
}

template <typename M>
void RoomServer::Broadcast(Room& room, const M& m, const Session* except) {
    msg::EncodeInto(m, encodeBuffer_);
    const enet_uint32 flags = M::kChannel == msg::kReliableChannel ? ENET_PACKET_FLAG_RELIABLE : 0;
    // One packet, shared by reference between the members' queues.
    ENetPacket* packet = enet_packet_create(encodeBuffer_.data(), encodeBuffer_.size(), flags);
    for (auto& [actor, member] : room.players) {
        if (member != except && !member->closing) {
            SendPacket(member->peer, M::kChannel, packet);
        }
    }
    if (packet->referenceCount == 0) {
        enet_packet_destroy(packet);
    }
}

void RoomServer::Fail(Session& s, MessageType operation, ErrorCode code,
                      const std::string& reason) {
    msg::OperationFailed failed;
    failed.operation = static_cast<std::int64_t>(operation);
    failed.code = static_cast<std::int64_t>(code);
    failed.reason = reason;
    Send(s, failed);
}

void RoomServer::SendStats(Session& s) {
    PublishStats();
    msg::Stats st;
    st.rooms = stats_.rooms.load();
    st.players = stats_.players.load();
    st.playersInRooms = stats_.playersInRooms.load();
    st.playersOnMaster = stats_.playersOnMaster.load();
    Send(s, st);
}

std::string RoomServer::RoomKey(const std::string& appVersion, const std::string& name) const {
    // Players of different application versions never share a room.
    return appVersion + '\n' + name;
}

std::string RoomServer::NewRoomName() {
    static std::mt19937_64 random{std::random_device{}()};
    return fmt::format("room-{:x}-{}", random() & 0xFFFFFFFFu, ++roomNameCounter_);
}

void RoomServer::Handle(Session& s, const msg::Connect& m) {
    if (s.authenticated) {
        BadMessage(s, "second connect");
        return;
    }
    if (RefusedAsFull(s, MessageType::Connect)) {
        return;
    }
    if (m.protocolVersion != msg::kProtocolVersion) {
        stats_.refusedLogins.fetch_add(1, std::memory_order_relaxed);
        Close(s, ErrorCode::VersionMismatch,
              fmt::format("unsupported protocol version {} (server speaks {})", m.protocolVersion,
                          msg::kProtocolVersion));
        return;
    }
    if (!config_.devAuth) {
        const std::int64_t nowSeconds = std::chrono::duration_cast<std::chrono::seconds>(
                                            std::chrono::system_clock::now().time_since_epoch())
                                            .count();
        TokenVerifier::Outcome outcome = verifier_.Verify(m.token, m.playerId, nowSeconds);
        if (!outcome.Ok()) {
            stats_.refusedLogins.fetch_add(1, std::memory_order_relaxed);
            ServerLog::Info(fmt::format("refused player {}: {}", m.playerId, outcome.reason));
            Close(s, outcome.code, outcome.reason);
            return;
        }
    }
    s.authenticated = true;
    ++activePlayers_;
    s.playerId = m.playerId;
    s.appVersion = m.appVersion;
    msg::Connected connected;
    connected.region = config_.region;
    connected.playerId = s.playerId;
    connected.serverTimeMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    Send(s, connected);
    SendStats(s);
}

void RoomServer::Handle(Session& s, const msg::Ping& m) {
    msg::Pong pong;
    pong.clientTimeMs = m.clientTimeMs;
    pong.serverTimeMs = NowMs();
    Send(s, pong);
}

void RoomServer::Handle(Session& s, const msg::GetStats&) {
    SendStats(s);
}

void RoomServer::Handle(Session& s, const msg::GetRegions&) {
    msg::Regions regions;
    for (const auto& entry : config_.regions) {
        regions.names.push_back(entry.name);
        regions.addresses.push_back(entry.address);
    }
    Send(s, regions);
}

void RoomServer::Handle(Session& s, const msg::CreateRoom& m) {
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
    Room& ref = *room;
    rooms_.emplace(key, std::move(room));
    stats_.roomsCreated.fetch_add(1, std::memory_order_relaxed);
    JoinExisting(s, ref, op, true);
}

void RoomServer::Handle(Session& s, const msg::JoinRoom& m) {
    const MessageType op = MessageType::JoinRoom;
    if (s.room != nullptr) {
        Fail(s, op, ErrorCode::AlreadyInRoom, "already in a room");
        return;
    }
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

bool RoomServer::MayJoin(Session& s, Room& room, MessageType operation) {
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

void RoomServer::Handle(Session& s, const msg::JoinRandom& m) {
    const MessageType op = MessageType::JoinRandom;
    if (s.room != nullptr) {
        Fail(s, op, ErrorCode::AlreadyInRoom, "already in a room");
        return;
    }
    if (RefusedAsFull(s, op)) {
        return;
    }
    Result<LobbyFilter> filter = LobbyFilter::Parse(m.filter);
    if (!filter) {
        Fail(s, op, ErrorCode::BadFilter, "bad filter: " + filter.Error());
        return;
    }
    // Fill rooms: the fullest matching room first, the oldest among equals.
    Room* best = nullptr;
    for (auto& [key, room] : rooms_) {
        if (room->appVersion != s.appVersion || room->lobby != m.lobby || !room->visible ||
            !room->open || room->IsFull() || room->players.empty()) {
            continue;
        }
        if (m.expectedMaxPlayers != 0 && room->maxPlayers != m.expectedMaxPlayers) {
            continue;
        }
        if (!filter.Get().Matches(room->LobbyProperties())) {
            continue;
        }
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

void RoomServer::JoinExisting(Session& s, Room& room, MessageType operation, bool created) {
    s.room = &room;
    if (const std::int64_t returning = room.InactiveActorOf(s.playerId); returning != 0) {
        s.actor = returning;
        s.properties = room.inactive[returning].properties;
        room.inactive.erase(returning);
    } else {
        s.actor = room.nextActor++;
    }
    room.players.emplace(s.actor, &s);
    room.emptySinceMs = -1;
    ++playersInRooms_;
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
    for (const auto& [actor, member] : room.players) {
        joined.actors.push_back(actor);
        joined.playerIds.push_back(member->playerId);
        joined.playerProperties.push_back(member->properties);
    }
    Send(s, joined);
    // Late joiners build every cached object, in creation order.
    for (const auto& [viewId, object] : room.objects) {
        msg::ObjectCreated created;
        created.viewId = object.viewId;
        created.owner = object.owner;
        created.creator = object.creator;
        created.templateName = object.templateName;
        created.position = object.position;
        created.rotation = object.rotation;
        created.group = object.group;
        created.data = object.data;
        Send(s, created);
    }
    msg::PlayerEntered entered;
    entered.actor = s.actor;
    entered.playerId = s.playerId;
    entered.properties = s.properties;
    Broadcast(room, entered, &s);
}

void RoomServer::Leave(Session& s, bool dropped) {
    if (s.room == nullptr) {
        return;
    }
    Room& room = *s.room;
    const std::int64_t actor = s.actor;
    room.players.erase(actor);
    --playersInRooms_;
    s.room = nullptr;
    s.actor = 0;
    if (dropped && room.playerTtlMs > 0) {
        room.inactive[actor] = InactiveMember{s.playerId, s.properties, NowMs() + room.playerTtlMs};
        msg::PlayerInactive inactive;
        inactive.actor = actor;
        Broadcast(room, inactive, nullptr);
        ReassignMaster(room, actor);
    } else {
        RemoveMember(room, actor);
    }
    if (!s.closing && s.authenticated && !dropped) {
        msg::LeftRoom leftRoom;
        Send(s, leftRoom);
        SendStats(s);
    }
}

void RoomServer::ReassignMaster(Room& room, std::int64_t goneActor) {
    if (room.master != goneActor) {
        return;
    }
    const std::int64_t next = room.LowestActor();
    room.master = next;
    if (next != 0) {
        msg::MasterChanged changed;
        changed.master = next;
        changed.previous = goneActor;
        Broadcast(room, changed, nullptr);
    }
}

// The actor is gone for good: its objects go, what it drove goes back. May erase the room.
void RoomServer::RemoveMember(Room& room, std::int64_t actor) {
    msg::PlayerLeft left;
    left.actor = actor;
    Broadcast(room, left, nullptr);

    for (auto it = room.objects.begin(); it != room.objects.end();) {
        NetObject& object = it->second;
        if (object.creator == actor) {
            msg::ObjectDestroyed destroyed;
            destroyed.viewId = object.viewId;
            destroyed.actor = actor;
            Broadcast(room, destroyed, nullptr);
            it = room.objects.erase(it);
            continue;
        }
        if (object.owner == actor) {
            // Back to whoever made it; a room object goes back to the room.
            msg::OwnershipChanged changed;
            changed.viewId = object.viewId;
            changed.previous = actor;
            object.owner = room.players.count(object.creator) ? object.creator : 0;
            changed.owner = object.owner;
            Broadcast(room, changed, nullptr);
        }
        ++it;
    }
    ReassignMaster(room, actor);
    if (room.players.empty() && room.inactive.empty()) {
        room.emptySinceMs = NowMs();
        if (room.emptyRoomTtlMs == 0) {
            rooms_.erase(RoomKey(room.appVersion, room.name));
        }
    }
}

void RoomServer::Handle(Session& s, const msg::LeaveRoom&) {
    if (s.room == nullptr) {
        Fail(s, MessageType::LeaveRoom, ErrorCode::NotInRoom, "not in a room");
        return;
    }
    Leave(s);
}

void RoomServer::Handle(Session& s, const msg::SetRoomProperties& m) {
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
    ValueMap next = room.properties;
    ApplyProperties(next, m.properties);
    if (next.size() > 512) {
        Fail(s, op, ErrorCode::NotAllowed, "too many room properties");
        return;
    }
    room.properties = std::move(next);
    msg::RoomPropertiesChanged changed;
    changed.actor = s.actor;
    changed.properties = m.properties;
    Broadcast(room, changed, &s);
}

void RoomServer::Handle(Session& s, const msg::SetPlayerProperties& m) {
    const MessageType op = MessageType::SetPlayerProperties;
    if (m.actor != 0 && m.actor != s.actor) {
        Fail(s, op, ErrorCode::NotAllowed, "a player writes only its own player properties");
        return;
    }
    ValueMap next = s.properties;
    ApplyProperties(next, m.properties);
    if (next.size() > 256) {
        Fail(s, op, ErrorCode::NotAllowed, "too many player properties");
        return;
    }
    s.properties = std::move(next);
    if (s.room != nullptr) {
        msg::PlayerPropertiesChanged changed;
        changed.actor = s.actor;
        changed.properties = m.properties;
        Broadcast(*s.room, changed, &s);
    }
}

void RoomServer::Handle(Session& s, const msg::SetRoomOptions& m) {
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
    room.maxPlayers = m.maxPlayers;
    room.visible = m.visible;
    room.open = m.open;
    msg::RoomOptionsChanged changed;
    changed.actor = s.actor;
    changed.maxPlayers = room.maxPlayers;
    changed.visible = room.visible;
    changed.open = room.open;
    Broadcast(room, changed, nullptr);
}

void RoomServer::Handle(Session& s, const msg::SetMaster& m) {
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
    Broadcast(room, changed, nullptr);
}

void RoomServer::Handle(Session& s, const msg::Instantiate& m) {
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
    object.viewId = room.nextViewId++;
    object.owner = m.roomOwned ? 0 : s.actor;
    object.creator = object.owner;
    object.templateName = m.templateName;
    object.position = m.position;
    object.rotation = m.rotation;
    object.group = m.group;
    object.data = m.data;
    msg::ObjectCreated created;
    created.viewId = object.viewId;
    created.owner = object.owner;
    created.creator = object.creator;
    created.templateName = object.templateName;
    created.position = object.position;
    created.rotation = object.rotation;
    created.group = object.group;
    created.data = object.data;
    room.objects.emplace(object.viewId, std::move(object));
    Broadcast(room, created, nullptr);
}

NetObject* RoomServer::ObjectFor(Session& s, MessageType operation, std::int64_t viewId) {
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

void RoomServer::Handle(Session& s, const msg::Destroy& m) {
    const MessageType op = MessageType::Destroy;
    NetObject* found = ObjectFor(s, op, m.viewId);
    if (found == nullptr) {
        return;
    }
    Room& room = *s.room;
    const NetObject& object = *found;
    if (object.creator == 0 ? room.master != s.actor : object.owner != s.actor) {
        Fail(s, op, object.creator == 0 ? ErrorCode::NotMaster : ErrorCode::NotAllowed,
             object.creator == 0 ? "only the master client destroys room objects"
                                 : "only the owner destroys an object");
        return;
    }
    room.objects.erase(m.viewId);
    msg::ObjectDestroyed destroyed;
    destroyed.viewId = m.viewId;
    destroyed.actor = s.actor;
    Broadcast(room, destroyed, nullptr);
}

void RoomServer::Handle(Session& s, const msg::TransferOwnership& m) {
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
    if (m.owner == 0 ? object.creator != 0 : room.players.count(m.owner) == 0) {
        Fail(s, op, ErrorCode::PlayerNotFound, "no such new owner in the room");
        return;
    }
    msg::OwnershipChanged changed;
    changed.viewId = object.viewId;
    changed.previous = object.owner;
    changed.owner = m.owner;
    object.owner = m.owner;
    Broadcast(room, changed, nullptr);
}

void RoomServer::Handle(Session& s, const msg::RemoteCall& m) {
    const MessageType op = MessageType::RemoteCall;
    if (s.room == nullptr) {
        Fail(s, op, ErrorCode::NotInRoom, "not in a room");
        return;
    }
    Room& room = *s.room;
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
    Broadcast(room, event, nullptr);
}

void RoomServer::Handle(Session& s, const msg::Transform& m) {
    if (s.room == nullptr) {
        return;
    }
    Room& room = *s.room;
    auto it = room.objects.find(m.viewId);
    if (it == room.objects.end()) {
        return;
    }
    NetObject& object = it->second;
    const bool mayDrive = object.owner == s.actor || (object.owner == 0 && room.master == s.actor);
    if (!mayDrive) {
        // A stale sender after an ownership change is normal; count it but keep the peer.
        stats_.badMessages.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    object.position = m.position;
    object.rotation = m.rotation;
    msg::TransformEvent event;
    event.sender = s.actor;
    event.viewId = m.viewId;
    event.position = m.position;
    event.rotation = m.rotation;
    Broadcast(room, event, &s);
}

}  // namespace rooms
