/*
 * Runs the server's loop: it carries messages between ENet's connections and the room rules, and
 * screens and limits what clients send. Start must succeed before Run, which passes connects,
 * messages and disconnects to the rules, ticks, and publishes statistics until told to stop, then
 * says goodbye to the clients. The rules answer through this object as their host, calling Send,
 * SendToMany and Disconnect from inside their own calls. Connections are owned by slots_, indexed
 * by ENet peer slot; the rules know them only by an id that Find checks on the way back.
 */
#include "services/rooms/server/RoomServer.h"

#include <fmt/format.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <type_traits>

#include "services/rooms/server/EnetHostSettings.h"
#include "services/rooms/server/ServerLog.h"

namespace rooms {

namespace {

// ENet's intercept hook carries no user pointer; a process runs one server.
RoomServer* interceptTarget = nullptr;

// ENet's datagram header starts with two bytes in network order. The low 12 bits name the peer
// slot at the receiver, and all of them set means that there is none yet, as in a connect request.
constexpr std::uint16_t kPeerIdMask = 0x0FFF;
constexpr std::uint16_t kHeaderSentTime = 0x8000;
constexpr std::uint16_t kHeaderCompressed = 0x4000;
constexpr std::uint8_t kCommandMask = 0x0F;
constexpr std::uint8_t kCommandConnect = 2;
constexpr std::uint8_t kLastCommand = 12;
// How long a closed connection may take to say goodbye before it is reset.
constexpr std::int64_t kCloseGraceMs = 2000;
// Also the length of one admission window, since Tick closes the window.
constexpr std::int64_t kTickMs = 50;
// A peer id is the connection's number above its ENet slot (ENet has at most 4095 slots).
constexpr int kSlotBits = 12;
// Connection number 3 in slot 5 has the id 3 * 4096 + 5 = 12293; the mask gives back 5, and the
// shift in NumberOf gives back 3.
constexpr PeerId kSlotMask = (PeerId{1} << kSlotBits) - 1;

std::uint64_t NumberOf(PeerId id) {
    return id >> kSlotBits;
}

// The channel a client's message must arrive on, with its name; channel -1 when it is not a
// client's message at all (the rules refuse those).
struct ChannelRule {
    // A negative channel makes OnReceive skip its channel check.
    int channel = -1;
    const char* name = "";
};

ChannelRule ChannelFor(const msg::Message& message) {
    return std::visit(
        [](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            // Must be tested first: std::monostate has no kDirection for the next condition to
            // read.
            if constexpr (std::is_same_v<T, std::monostate>) {
                return ChannelRule{};
            } else if constexpr (T::kDirection == msg::Direction::ToServer) {
                return ChannelRule{T::kChannel, T::kName};
            } else {
                return ChannelRule{};
            }
        },
        message);
}

}  // namespace

// The parameter has been moved from once config_ is set, so the other members read config_, which
// therefore has to be initialised before them.
RoomServer::RoomServer(ServerConfig config, ServerStats& stats)
    : config_(std::move(config)),
      stats_(stats),
      verifier_(config_.tokenSecret),
      admission_(config_.maxTurnLagMs) {}

RoomServer::~RoomServer() {
    if (host_ != nullptr) {
        enet_host_destroy(host_);
    }
    // Cleared only if it still points here, so that destroying one server does not unhook another.
    if (interceptTarget == this) {
        interceptTarget = nullptr;
    }
}

std::int64_t RoomServer::SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t RoomServer::WallClockMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void RoomServer::LogInfo(const std::string& line) {
    ServerLog::Info(line);
}

TokenCheck RoomServer::CheckToken(const std::string& playerId, const std::string& token) {
    // With devAuth the default TokenCheck is returned, whose code is Ok, and the token is not
    // looked at.
    if (config_.devAuth) {
        return {};
    }
    // Tokens are checked against the wall clock in whole seconds, not the steady clock that
    // time-outs use.
    const std::int64_t nowSeconds = WallClockMs() / 1000;
    TokenVerifier::Outcome outcome = verifier_.Verify(token, playerId, nowSeconds);
    return {outcome.code, std::move(outcome.reason)};
}

// Run uses host_ and rules_ without checking them, so it may only follow a Start that succeeded.
// The steps are ordered by need: the bound socket gives the port, the port completes the region
// list, and the rules get a copy of that list.
Result<bool> RoomServer::Start() {
    if (enet_initialize() != 0) {
        return Result<bool>::Failure("ENet could not be initialised");
    }
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, config_.bind.c_str()) != 0) {
        return Result<bool>::Failure("bad bind address " + config_.bind);
    }
    address.port = static_cast<enet_uint16>(config_.port);
    // Cleared so that an older error is not blamed for the bind; if it stays 0, the message falls
    // back to a guess.
    errno = 0;
    // No bandwidth limit either way: EnetHostSettings::SkipBandwidthAnnouncement relies on it.
    host_ = enet_host_create(&address, config_.maxPeers, msg::kChannelCount, 0, 0);
    if (host_ == nullptr) {
        // ENet keeps the failed bind's errno: it only closes the socket after it.
        const int error = errno;
        return Result<bool>::Failure(
            fmt::format("cannot bind {}:{}: {}", config_.bind, config_.port,
                        error != 0 ? std::strerror(error) : "port in use?"));
    }
    // The socket's buffers hold the datagrams that arrive or leave while the loop is busy
    // elsewhere. The results are ignored: a server with smaller buffers still runs.
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_RCVBUF, config_.socketBufferBytes);
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_SNDBUF, config_.socketBufferBytes);
    // ENet drops the first fragment of anything larger than the cap without telling us or
    // its sender (who sends it again until the connection times out), so Intercept screens
    // fragments first.
    EnetHostSettings::LimitMessageSize(host_, config_.maxMessageBytes);
    EnetHostSettings::SetIntercept(host_, &RoomServer::Intercept);
    interceptTarget = this;
    // One entry for each ENet peer, so a peer's index in host_->peers is also a valid index here.
    slots_.resize(host_->peerCount);
    // With port 0 the system picks the port, so the real one is read back from the socket.
    ENetAddress bound{};
    enet_socket_get_address(host_->socket, &bound);
    boundPort_ = bound.port;
    // A server without a region list offers itself as the only region. This has to wait for
    // boundPort_, as the configured port may be 0.
    if (config_.regions.empty()) {
        config_.regions.push_back({config_.region, fmt::format("{}:{}", config_.bind, boundPort_)});
    }
    RulesConfig rules;
    rules.region = config_.region;
    rules.regions = config_.regions;
    rules.authTimeoutMs = config_.authTimeoutMs;
    rules.maxObjectsPerRoom = config_.maxObjectsPerRoom;
    rules_ = std::make_unique<RoomRules>(std::move(rules), static_cast<RulesHost&>(*this));
    // Healthy from here: the loop starts right after.
    PublishStats();
    return true;
}

// ENet calls this for each datagram it has read, before handling it itself: 1 means that the
// datagram is dealt with and goes no further, 0 lets ENet carry on. It runs inside
// enet_host_service, so senders of oversized messages are only noted here, and Run closes them
// once ENet has returned.
int RoomServer::Intercept(ENetHost* host, ENetEvent*) {
    RoomServer* self = interceptTarget;
    if (self == nullptr) {
        return 0;
    }
    // Run sets the counter to 0 before each service call, so only the first datagram of a call is
    // sampled.
    if (++self->datagramsRead_ == 1) {
        self->SampleTurnLag();
    }
    if (self->LooksLikeEnet(host)) {
        // LooksLikeEnet has made sure of two bytes and of an id that is either the "no peer" value
        // or below peerCount, so the index into peers is in range.
        const std::uint16_t peerId =
            static_cast<std::uint16_t>((host->receivedData[0] << 8) | host->receivedData[1]) &
            kPeerIdMask;
        if (peerId != kPeerIdMask && self->AnnouncesOversizedMessage(host)) {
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
    // The host has no compressor set, and the command byte read below would mean nothing in
    // compressed data.
    if ((header & kHeaderCompressed) != 0) {
        return false;
    }
    // The flag says that two bytes of sent time follow the first two.
    const std::size_t headerSize = (header & kHeaderSentTime) ? 4 : 2;
    // A command starts with four bytes of its own, so a datagram with a sent time needs at least 8
    // bytes and one without needs 6.
    if (length < headerSize + 4) {
        return false;
    }
    const std::uint8_t command = data[headerSize] & kCommandMask;
    if (command == 0 || command > kLastCommand) {
        return false;
    }
    const std::uint16_t peerId = header & kPeerIdMask;
    // A sender without a slot can only be asking to connect.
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
    // Lengths are in network order; reading them byte by byte needs no alignment.
    const auto read16 = [&](std::size_t at) {
        return static_cast<std::size_t>((data[at] << 8) | data[at + 1]);
    };
    while (offset < length) {
        const std::uint8_t command = data[offset] & kCommandMask;
        const std::size_t size = enet_protocol_command_size(command);
        // Guarantees that the fields read below lie inside the datagram. Zero means a command ENet
        // does not know, whose length cannot be stepped over. The subtraction cannot wrap, because
        // offset is below length.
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
                // Both kinds of fragment share this layout, so one set of offsets serves both.
                const std::size_t at = offset + offsetof(ENetProtocolSendFragment, totalLength);
                const std::uint32_t total = (static_cast<std::uint32_t>(data[at]) << 24) |
                                            (static_cast<std::uint32_t>(data[at + 1]) << 16) |
                                            (static_cast<std::uint32_t>(data[at + 2]) << 8) |
                                            data[at + 3];
                // A message of exactly the cap is allowed, as in OnReceive.
                if (total > config_.maxMessageBytes) {
                    return true;
                }
                payload = read16(offset + offsetof(ENetProtocolSendFragment, dataLength));
                break;
            }
            // The remaining commands carry no payload after their fixed part.
            default:
                break;
        }
        offset += size + payload;
    }
    return false;
}

void RoomServer::CloseAbuser(Connection& c, ErrorCode code, const std::string& reason) {
    // Keeps a connection from being counted and logged twice, for instance when several of its
    // fragments were noted in one turn.
    if (c.closing) {
        return;
    }
    stats_.abusersDisconnected.fetch_add(1, std::memory_order_relaxed);
    ServerLog::Warn(fmt::format("session {} disconnected: {}", NumberOf(c.id), reason));
    // The rules tell the peer why and then call Disconnect, which marks c as closing. The
    // Connection itself stays alive until RemoveConnection, so callers may still use c afterwards.
    rules_->Close(c.id, code, reason);
}

void RoomServer::BadMessage(Connection& c, const std::string& why) {
    ++badMessages_;
    // The limit is the number forgiven: with maxBadMessages 10 the eleventh closes the connection.
    if (++c.badMessages > config_.maxBadMessages && !c.closing) {
        stats_.abusersDisconnected.fetch_add(1, std::memory_order_relaxed);
        ServerLog::Warn(fmt::format("session {} disconnected: too many bad messages ({})",
                                    NumberOf(c.id), why));
        rules_->Close(c.id, ErrorCode::TooManyBadMessages, "too many bad messages");
    }
}

// One turn services ENet, handles all events that are ready, closes noted senders, ticks when due
// and publishes. The rules are called from this thread alone, so they need no locks.
void RoomServer::Run(const std::atomic<bool>& stop) {
    ENetEvent event;
    std::int64_t lastTick = SteadyMs();
    while (!stop.load()) {
        datagramsRead_ = 0;
        // Waits at most 5 ms for traffic, so an idle server still ticks and keeps its health time
        // fresh.
        int status = enet_host_service(host_, &event, 5);
        while (status > 0) {
            switch (event.type) {
                case ENET_EVENT_TYPE_CONNECT:
                    OnConnect(event.peer);
                    break;
                case ENET_EVENT_TYPE_RECEIVE: {
                    if (Connection* c = ConnectionOf(event.peer)) {
                        OnReceive(*c, *event.packet, event.channelID);
                    }
                    // A received packet belongs to the application, so it is freed even if no
                    // connection was found for it.
                    enet_packet_destroy(event.packet);
                    break;
                }
                case ENET_EVENT_TYPE_DISCONNECT: {
                    if (Connection* c = ConnectionOf(event.peer)) {
                        RemoveConnection(*c);
                    }
                    break;
                }
                case ENET_EVENT_TYPE_NONE:
                    break;
            }
            // Hands out events ENet has already queued without reading the socket again, so the
            // inner loop ends however fast datagrams arrive.
            status = enet_host_check_events(host_, &event);
        }
        EnetHostSettings::SkipBandwidthAnnouncement(host_);
        // Done after the events, since a noted peer may have disconnected in the same turn; then
        // no connection is found and it is skipped.
        for (ENetPeer* peer : oversizedSenders_) {
            if (Connection* c = ConnectionOf(peer)) {
                CloseAbuser(*c, ErrorCode::MessageTooLarge, "message too large");
            }
        }
        oversizedSenders_.clear();
        const std::int64_t now = SteadyMs();
        if (now - lastTick >= kTickMs) {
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
    // The kernel's stamps are in wall-clock time, so the steady clock could not be compared with
    // them.
    clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t nowUs = static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
    if (nowUs - lastLagSampleUs_ < 1000) {
        return;
    }
    // Set before the system call, so failing calls are held to one a millisecond as well.
    lastLagSampleUs_ = nowUs;
    timeval arrived{};
    // Gives the stamp of the datagram last read from this socket, which is why the sample has to
    // be taken inside the intercept. Without a stamp there is no sample, rather than a wait of 0
    // that would pull down the mean.
    if (ioctl(host_->socket, SIOCGSTAMP, &arrived) != 0) {
        return;
    }
    admission_.Sample(nowUs -
                      (static_cast<std::int64_t>(arrived.tv_sec) * 1000000 + arrived.tv_usec));
}

// Comparing the whole id, not just the slot, turns away ids of connections that are gone: after
// 12293 leaves slot 5, connection number 4 may hold it as 16389, and a lookup of 12293 gives null.
Connection* RoomServer::Find(PeerId id) const {
    const std::size_t slot = id & kSlotMask;
    Connection* c = slot < slots_.size() ? slots_[slot].get() : nullptr;
    return c != nullptr && c->id == id ? c : nullptr;
}

void RoomServer::OnConnect(ENetPeer* peer) {
    const auto slot = static_cast<std::size_t>(peer - host_->peers);
    auto connection = std::make_unique<Connection>();
    connection->peer = peer;
    // The number is raised before use, so it starts at 1 and no connection gets the id 0.
    connection->id = (++connectionsMade_ << kSlotBits) | slot;
    connection->rateWindowStartMs = SteadyMs();
    // A dropped client must leave its room within seconds, not after ENet's 30 s default.
    enet_peer_timeout(peer, 0, 5000, 15000);
    // A plain pointer for finding the connection from an ENet event; slots_ stays the owner, and
    // RemoveConnection clears it.
    peer->data = connection.get();
    // Copied because connection is empty after the move. The connection is stored before the rules
    // hear of it, so that whatever they send in OnConnected finds it.
    const PeerId id = connection->id;
    slots_[slot] = std::move(connection);
    ++connectionCount_;
    stats_.connections.fetch_add(1, std::memory_order_relaxed);
    rules_->OnConnected(id);
}

// Frees c in its last step, so callers must not touch it afterwards and copy c.peer first if they
// still need it. The rules are told while the connection can still be found.
void RoomServer::RemoveConnection(Connection& c) {
    rules_->OnDropped(c.id);
    c.peer->data = nullptr;
    --connectionCount_;
    slots_[c.id & kSlotMask].reset();
}

// Called by the rules when they end a session. It only marks the connection and asks ENet to
// disconnect after sending what is queued; removal follows with ENet's disconnect event, or in
// Tick after the deadline. Until then closing makes OnReceive ignore the peer and SendToMany pass
// it over.
void RoomServer::Disconnect(PeerId peer, ErrorCode code) {
    Connection* found = Find(peer);
    if (found == nullptr || found->closing) {
        return;
    }
    Connection& c = *found;
    c.closing = true;
    c.closeDeadlineMs = SteadyMs() + kCloseGraceMs;
    enet_peer_disconnect_later(c.peer, static_cast<enet_uint32>(code));
}

// The cheap checks come first, so a flooding client is cut off before its messages cost any
// decoding. The packet is only borrowed: Run destroys it afterwards.
void RoomServer::OnReceive(Connection& c, const ENetPacket& packet, int channel) {
    if (c.closing) {
        return;
    }
    stats_.messagesReceived.fetch_add(1, std::memory_order_relaxed);
    const std::int64_t now = SteadyMs();
    // Windows are fixed, not sliding: a new one starts with the first message at least a second
    // after the last start. With a limit of 100, the 101st message in a window closes the
    // connection.
    if (now - c.rateWindowStartMs >= 1000) {
        c.rateWindowStartMs = now;
        c.messagesInWindow = 0;
    }
    if (++c.messagesInWindow > config_.maxMessagesPerSecond) {
        CloseAbuser(c, ErrorCode::RateLimited, "rate limit exceeded");
        return;
    }
    if (packet.dataLength > config_.maxMessageBytes) {
        CloseAbuser(c, ErrorCode::MessageTooLarge, "message too large");
        return;
    }
    Result<msg::Message> decoded = msg::Decode(packet.data, packet.dataLength);
    if (!decoded) {
        BadMessage(c, decoded.Error());
        return;
    }
    const msg::Message& message = decoded.Get();
    if (const ChannelRule rule = ChannelFor(message);
        rule.channel >= 0 && rule.channel != channel) {
        BadMessage(c, std::string(rule.name) + " on the wrong channel");
        return;
    }
    // The rules may close this very connection during the call; c is then only marked as closing,
    // so it is still valid for BadMessage, which in that case counts the message but does not
    // close again.
    if (Result<bool> handled = rules_->OnMessage(c.id, message); !handled) {
        BadMessage(c, handled.Error());
    }
}

void RoomServer::Tick() {
    const std::int64_t now = SteadyMs();
    const bool wasFull = admission_.Full();
    // The window's mean is judged here, and the rules get the result before their own tick.
    admission_.EndWindow();
    rules_->SetFull(admission_.Full());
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
    std::vector<Connection*> overdue;
    for (const auto& c : slots_) {
        // The deadline was set by Disconnect, so a peer that has not confirmed the goodbye by then
        // is dropped by force.
        if (c != nullptr && c->closing && now > c->closeDeadlineMs) {
            overdue.push_back(c.get());
        }
    }
    for (Connection* c : overdue) {
        ENetPeer* peer = c->peer;
        // enet_peer_reset raises no disconnect event, so the connection is removed by hand. The
        // peer pointer is copied beforehand because this call frees c.
        RemoveConnection(*c);
        enet_peer_reset(peer);
    }
    rules_->OnTick();
}

void RoomServer::Shutdown() {
    ServerLog::Info("shutting down: telling clients");
    // Set before the goodbyes, so that the health check already reports unavailable while clients
    // are still leaving.
    stats_.shuttingDown.store(true);
    rules_->CloseAll(ErrorCode::ServerShutdown, "server shutting down");
    const std::int64_t deadline = SteadyMs() + config_.shutdownGraceMs;
    ENetEvent event;
    // Ends as soon as the last connection is gone, or after the grace time if some clients do not
    // answer.
    while (connectionCount_ > 0 && SteadyMs() < deadline) {
        if (enet_host_service(host_, &event, 10) > 0) {
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                if (Connection* c = ConnectionOf(event.peer)) {
                    RemoveConnection(*c);
                }
            } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                // What clients still send is thrown away unread, but its packets have to be freed.
                enet_packet_destroy(event.packet);
            }
        }
    }
    // Clients that did not confirm in time are removed and reset, so that the rules see each
    // connection end.
    for (auto& c : slots_) {
        if (c != nullptr) {
            ENetPeer* peer = c->peer;
            RemoveConnection(*c);
            enet_peer_reset(peer);
        }
    }
    enet_host_flush(host_);
    PublishStats();
    ServerLog::Info("stopped");
}

// Runs once each turn of the loop, and loopTurnMs is the sign of life that AdminServer::Healthy
// looks at. Relaxed stores suffice, as readers take each value by itself.
void RoomServer::PublishStats() {
    const RulesCounts counts = rules_->Counts();
    stats_.loopTurnMs.store(SteadyMs(), std::memory_order_relaxed);
    stats_.rooms.store(counts.rooms, std::memory_order_relaxed);
    stats_.players.store(counts.players, std::memory_order_relaxed);
    stats_.playersInRooms.store(counts.playersInRooms, std::memory_order_relaxed);
    // Derived, not counted: 10 players with 4 in rooms leave 6 outside.
    stats_.playersOnMaster.store(counts.players - counts.playersInRooms, std::memory_order_relaxed);
    // Stale transforms are counted by the rules and added only to this total; they do not bring a
    // connection closer to its bad message limit.
    stats_.badMessages.store(badMessages_ + counts.staleTransforms, std::memory_order_relaxed);
    stats_.refusedLogins.store(counts.refusedLogins, std::memory_order_relaxed);
    stats_.roomsCreated.store(counts.roomsCreated, std::memory_order_relaxed);
    stats_.refusedFull.store(counts.refusedFull, std::memory_order_relaxed);
}

// Encodes into a buffer that is reused for each message; ENet copies the bytes when it creates the
// packet, so the next message may overwrite them. An empty message has no channel and gives
// nullptr.
ENetPacket* RoomServer::PacketOf(const msg::Message& message, int& channel) {
    channel = std::visit(
        [this](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return -1;
            } else {
                msg::EncodeInto(m, encodeBuffer_);
                return T::kChannel;
            }
        },
        message);
    if (channel < 0) {
        return nullptr;
    }
    // Delivery follows from the channel alone: messages on other channels may be lost, but ENet
    // does not deliver them out of order.
    const enet_uint32 flags = channel == msg::kReliableChannel ? ENET_PACKET_FLAG_RELIABLE : 0;
    return enet_packet_create(encodeBuffer_.data(), encodeBuffer_.size(), flags);
}

void RoomServer::SendPacket(ENetPeer* peer, int channel, ENetPacket* packet) {
    // Zero means that ENet has queued the packet and holds a reference to it. On failure the
    // packet still belongs to the caller.
    if (enet_peer_send(peer, static_cast<enet_uint8>(channel), packet) == 0) {
        stats_.messagesSent.fetch_add(1, std::memory_order_relaxed);
    }
}

void RoomServer::Send(PeerId to, const msg::Message& message) {
    Connection* c = Find(to);
    if (c == nullptr) {
        return;
    }
    int channel = 0;
    ENetPacket* packet = PacketOf(message, channel);
    if (packet == nullptr) {
        return;
    }
    SendPacket(c->peer, channel, packet);
    // No queue took the packet, so it is freed here; otherwise ENet frees it when the last
    // reference goes.
    if (packet->referenceCount == 0) {
        enet_packet_destroy(packet);
    }
}

void RoomServer::SendToMany(std::span<const PeerId> to, const msg::Message& message) {
    int channel = 0;
    // One packet, shared by reference between the members' queues.
    ENetPacket* packet = PacketOf(message, channel);
    if (packet == nullptr) {
        return;
    }
    for (const PeerId id : to) {
        // Recipients that have left or are being closed are passed over without failing the rest.
        if (Connection* c = Find(id); c != nullptr && !c->closing) {
            SendPacket(c->peer, channel, packet);
        }
    }
    // Also the case when the list was empty or nobody on it could be reached.
    if (packet->referenceCount == 0) {
        enet_packet_destroy(packet);
    }
}

}  // namespace rooms
