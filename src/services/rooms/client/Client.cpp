/*
 * Runs a player's connection to a room server over ENet, or against an in-process OfflineRoom in
 * offline mode. PumpLocked turns transport events into queue_ items tagged with generation_;
 * Service takes them out on the caller's thread, where Dispatch and Finish update the state and
 * fire the callbacks. Requests travel the other way through Request and SendLocked, which sends at
 * once or batches. mutex_ guards the ENet objects and the queues, because a keep-alive thread
 * pumps while the game is paused. Service has to be called regularly, or nothing is delivered.
 */
#include "services/rooms/client/Client.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <type_traits>

#include "services/rooms/client/OfflineRoom.h"

namespace rooms {

namespace {

constexpr std::int64_t kPingIntervalMs = 1000;
constexpr int kKeepAliveStepMs = 20;
// Events taken from the transport per pump; the rest wait for the next one.
constexpr int kMaxEventsPerPump = 4096;

// Ping times use their own monotonic clock: the keep-alive thread reads it too.
std::int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// ParseAddress hands out ports from 1 to 65535; 0 means not set.
struct Address {
    std::string host;
    int port = 0;
};

// Splits at the last colon, so "host:5055" gives "host" and 5055. A missing host, a missing port
// or a non-digit in the port gives nullopt.
std::optional<Address> ParseAddress(const std::string& text) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) {
        return std::nullopt;
    }
    int port = 0;
    for (std::size_t i = colon + 1; i < text.size(); ++i) {
        // Testing port before it grows keeps the int from overflowing: the largest value let
        // through is 65535, which becomes at most 655359 and is then refused.
        if (text[i] < '0' || text[i] > '9' || port > 65535) {
            return std::nullopt;
        }
        port = port * 10 + (text[i] - '0');
    }
    // "70000" gets past the loop, since the limit is crossed by its last digit, and is caught here
    // along with port 0.
    if (port <= 0 || port > 65535) {
        return std::nullopt;
    }
    return Address{text.substr(0, colon), port};
}

// address_ and a measured target are both written in this form, which lets FinishDiscovery compare
// them as text.
std::string AddressText(const std::string& host, int port) {
    return host + ":" + std::to_string(port);
}

}  // namespace

Client::Client() {
    // A function-local static runs once per process, however many clients are created.
    static const bool initialised = enet_initialize() == 0;
    (void)initialised;
    // Now() reads this clock for pause and send-rate timing, while pings stay on SteadyMs whatever
    // is set here.
    clock = SteadyMs;
}

Client::~Client() {
    // Must come before the lock: the keep-alive thread needs mutex_ to finish, and it uses the
    // host destroyed below.
    StopKeepAlive();
    std::lock_guard lock(mutex_);
    if (peer_ != nullptr) {
        enet_peer_disconnect_now(peer_, 0);
    }
    if (host_ != nullptr) {
        enet_host_flush(host_);
        enet_host_destroy(host_);
    }
}

std::int64_t Client::Now() const {
    return clock ? clock() : 0;
}

// Prefers the client's own measurement; until the first sample arrives rttMs_ is -1 and ENet's
// estimate is given instead.
int Client::RoundTripMs() const {
    if (offline_) {
        return 0;
    }
    const int measured = rttMs_.load();
    if (measured >= 0) {
        return measured;
    }
    std::lock_guard lock(mutex_);
    return peer_ != nullptr ? static_cast<int>(peer_->roundTripTime) : 0;
}

// Ignored during a connection, because offline_ decides whether requests go to offlineRoom_ or to
// the peer.
void Client::SetOfflineMode(bool offline) {
    if (state_ == State::Disconnected) {
        offline_ = offline;
    }
}

// Starts a connection attempt with mutex_ held. The host is created once and reused, and it has a
// single peer slot, so the caller must have dropped any former peer first. True means only that
// the attempt is under way; PumpLocked learns the outcome.
bool Client::ConnectPeerLocked(const std::string& host, int port) {
    if (host_ == nullptr) {
        host_ = enet_host_create(nullptr, 1, msg::kChannelCount, 0, 0);
        if (host_ == nullptr) {
            return false;
        }
    }
    ENetAddress address{};
    // Checked before the cast to 16 bits below, where 65536 would turn into 0.
    if (port <= 0 || port > 65535 || enet_address_set_host(&address, host.c_str()) != 0) {
        return false;
    }
    address.port = static_cast<enet_uint16>(port);
    peer_ = enet_host_connect(host_, &address, msg::kChannelCount, 0);
    if (peer_ == nullptr) {
        return false;
    }
    // Using the same value as minimum and maximum makes ENet give up on a silent peer after about
    // that time, instead of stretching the wait with the round trip.
    if (transportTimeoutMs_ > 0) {
        const auto ms = static_cast<enet_uint32>(transportTimeoutMs_);
        enet_peer_timeout(peer_, ENET_PEER_TIMEOUT_LIMIT, ms, ms);
    }
    // Nothing may be sent until the transport is up, and requests batched for a former server must
    // not reach the new one.
    transportUp_ = false;
    refused_.reset();
    pendingSends_.clear();
    return true;
}

// Returns once the attempt has started. Success is told later by onConnectedToMaster and failure
// by onDisconnected, both from Service.
bool Client::Connect(const std::string& host, int port, const std::string& appVersion,
                     const std::string& playerId, const std::string& token) {
    if (state_ != State::Disconnected) {
        return false;
    }
    // The server drops a Connect outside these bounds without an answer.
    if (!offline_ && (appVersion.empty() || appVersion.size() > 32 || playerId.empty() ||
                      playerId.size() > 64 || token.size() > 4096)) {
        return false;
    }
    // Kept because the Connect message goes out only when the transport is up, and goes out again
    // after a region switch.
    appVersion_ = appVersion;
    playerId_ = playerId;
    token_ = token;
    // ConnectToBestRegion sets discovery_ and viaMemory_ after this call returns, so clearing them
    // here gives a plain connect a clean start.
    discovery_ = Discovery::None;
    viaMemory_ = false;
    rttMs_ = -1;
    if (offline_) {
        ++generation_;
        state_ = State::Connecting;
        arrivalPending_ = true;
        offlineRoom_ = std::make_unique<OfflineRoom>(*this);
        offlineRoom_->Request(msg::Connect{msg::kProtocolVersion, appVersion_, playerId_, token_});
        return true;
    }
    {
        std::lock_guard lock(mutex_);
        if (!ConnectPeerLocked(host, port)) {
            return false;
        }
        // Bumped once the attempt is under way, so anything still queued from the previous
        // connection counts as stale, while a failed start leaves the old number in force.
        ++generation_;
    }
    address_ = AddressText(host, port);
    // Stays set until the first Stats on the master state, which is when onConnectedToMaster
    // fires.
    arrivalPending_ = true;
    lastPingMs_ = SteadyMs();
    state_ = State::Connecting;
    return true;
}

// Goes straight to a remembered region if there is one. Otherwise it connects to the list server,
// and the search runs through Service: fetch the region list, measure the regions, then stay or
// switch in FinishDiscovery.
bool Client::ConnectToBestRegion(const std::string& listHost, int listPort,
                                 const std::string& appVersion, const std::string& playerId,
                                 const std::string& token) {
    // Plain Connect covers both cases: it opens the offline room, or refuses because a connection
    // exists.
    if (offline_ || state_ != State::Disconnected) {
        return Connect(listHost, listPort, appVersion, playerId, token);
    }
    if (storage_ != nullptr) {
        if (auto remembered = storage_->Get(kBestRegionKey)) {
            // The stored text is the region name, a space and the address, such as "eu host:5055".
            const std::size_t space = remembered->find(' ');
            const auto address = space == std::string::npos
                                     ? std::nullopt
                                     : ParseAddress(remembered->substr(space + 1));
            if (address && Connect(address->host, address->port, appVersion, playerId, token)) {
                // Lets Finish forget the region if it turns out to be unreachable.
                viaMemory_ = true;
                return true;
            }
            // Unreadable: measure afresh rather than stay stuck on it.
            storage_->Forget(kBestRegionKey);
        }
    }
    if (!Connect(listHost, listPort, appVersion, playerId, token)) {
        return false;
    }
    // Makes Dispatch answer Connected by asking for the region list instead of settling on this
    // server.
    discovery_ = Discovery::FetchList;
    return true;
}

std::optional<std::string> Client::BestRegion() const {
    if (storage_ == nullptr) {
        return std::nullopt;
    }
    auto remembered = storage_->Get(kBestRegionKey);
    if (!remembered || remembered->empty()) {
        return std::nullopt;
    }
    // Text without a space is returned whole, since find then gives npos.
    return remembered->substr(0, remembered->find(' '));
}

void Client::ForgetBestRegion() {
    if (storage_ != nullptr) {
        storage_->Forget(kBestRegionKey);
    }
}

// Ends the connection from this side. The state changes at once, but onDisconnected comes from a
// later Service call through the queue, and the room data stays until Finish clears it.
void Client::Disconnect() {
    if (state_ == State::Disconnected) {
        return;
    }
    // Joined before mutex_ is taken, as the thread needs that mutex to leave its loop.
    StopKeepAlive();
    pinger_.Cancel();
    discovery_ = Discovery::None;
    state_ = State::Disconnected;
    offlineRoom_.reset();
    std::lock_guard lock(mutex_);
    if (peer_ != nullptr) {
        enet_peer_disconnect_now(peer_, 0);
        enet_host_flush(host_);
        peer_ = nullptr;
    }
    // What this connection still had to report is stale now, except how it ended if the
    // transport already told.
    const std::uint64_t current = generation_;
    std::erase_if(queue_, [current](const Incoming& item) {
        return item.generation == current && !item.disconnect;
    });
    const bool ended = std::any_of(queue_.begin(), queue_.end(), [current](const Incoming& item) {
        return item.generation == current;
    });
    // An end already queued, for instance a lost connection, keeps its own cause, so one
    // connection is not reported as ended twice.
    if (!ended) {
        Incoming end;
        end.generation = current;
        end.disconnect = true;
        end.cause = DisconnectCause::ClientDisconnect;
        queue_.push_back(std::move(end));
    }
}

// Closes the peer and queues the report itself, because enet_peer_disconnect_now raises no local
// event. state_ is left to Finish, which lets the keep-alive thread call this without touching the
// game thread's state.
void Client::EndLocked(DisconnectCause cause) {
    if (peer_ != nullptr) {
        enet_peer_disconnect_now(peer_, 0);
        enet_host_flush(host_);
        peer_ = nullptr;
    }
    Incoming end;
    end.generation = generation_;
    end.disconnect = true;
    end.cause = cause;
    if (cause == DisconnectCause::Refused && refused_) {
        end.code = static_cast<ErrorCode>(refused_->code);
        end.reason = refused_->reason;
    }
    queue_.push_back(std::move(end));
}

// Pausing hands the pumping to a thread, so the connection survives while the game does not call
// Service. Resuming joins that thread first and then checks how long the pause lasted.
void Client::SetPaused(bool paused) {
    if (paused == paused_) {
        return;
    }
    paused_ = paused;
    if (!paused) {
        StopKeepAlive();
        CheckBackgroundTimeout();
        return;
    }
    pausedAtMs_ = Now();
    if (offline_ || state_ == State::Disconnected) {
        return;
    }
    {
        // What waited for its send turn goes before the game stops servicing.
        std::lock_guard lock(mutex_);
        // The keep-alive thread pumps but does not flush batched requests, so they would otherwise
        // wait for the next Service.
        FlushPendingSendsLocked(true);
    }
    // Fixed on the steady clock before the thread starts, so the thread needs neither the
    // replaceable clock nor the timeout setting.
    const auto deadline =
        std::chrono::steady_clock::now() +
        std::chrono::milliseconds(static_cast<std::int64_t>(backgroundTimeoutMs_));
    StopKeepAlive();  // one that ended by itself
    // Needs no lock, since the former thread has been joined and the new one does not exist yet.
    stopKeepAlive_ = false;
    keepAlive_ = std::thread([this, deadline] {
        std::unique_lock lock(mutex_);
        // The loop also ends when the server refuses or the connection drops, both of which clear
        // peer_.
        while (!stopKeepAlive_ && peer_ != nullptr) {
            // Servicing ENet answers its own traffic; game messages pile up in queue_ until
            // Service delivers them.
            PumpLocked();
            if (std::chrono::steady_clock::now() >= deadline) {
                EndLocked(DisconnectCause::BackgroundTimeout);
                break;
            }
            // The wait releases mutex_, giving the game thread its chance to lock, and
            // StopKeepAlive can cut it short.
            wake_.wait_for(lock, std::chrono::milliseconds(kKeepAliveStepMs));
        }
    });
}

// Call without mutex_ held, because the join would otherwise wait for a thread that is waiting for
// the mutex. Calling it with no thread running does nothing.
void Client::StopKeepAlive() {
    if (!keepAlive_.joinable()) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        stopKeepAlive_ = true;
    }
    wake_.notify_all();
    keepAlive_.join();
}

// Ends a connection whose pause outlasted the limit when the keep-alive thread has not done so. It
// runs on resume and from Service during a pause; a pause of exactly the limit is still accepted.
void Client::CheckBackgroundTimeout() {
    if (state_ == State::Disconnected || pausedAtMs_ < 0 ||
        static_cast<double>(Now() - pausedAtMs_) <= backgroundTimeoutMs_) {
        return;
    }
    // Cleared so that one pause times out at most once.
    pausedAtMs_ = -1;
    if (offline_) {
        return;
    }
    std::lock_guard lock(mutex_);
    // A null peer_ means the connection was already ended, so no second report is queued.
    if (peer_ != nullptr) {
        EndLocked(DisconnectCause::BackgroundTimeout);
    }
}

// The tag lets Service drop messages that belong to an earlier connection.
void Client::PushLocked(msg::Message m) {
    Incoming item;
    item.message = std::move(m);
    item.generation = generation_;
    queue_.push_back(std::move(item));
}

// Runs on the game thread or on the keep-alive thread, with mutex_ held. It therefore leaves
// state_ and the callbacks alone and passes results on through queue_.
void Client::PumpLocked() {
    if (host_ == nullptr) {
        return;
    }
    ENetEvent event;
    // A timeout of 0 takes what is ready without blocking.
    for (int i = 0; i < kMaxEventsPerPump && enet_host_service(host_, &event, 0) > 0; ++i) {
        // Events of a peer left behind (a region switch) are of no interest.
        if (event.peer != peer_ || peer_ == nullptr) {
            // A received packet belongs to the receiver, so it has to be destroyed even when its
            // content is ignored.
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                enet_packet_destroy(event.packet);
            }
            continue;
        }
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                // Set before the Connect message below, which SendLocked would otherwise refuse.
                transportUp_ = true;
                connectSentMs_ = SteadyMs();
                msg::Connect connect;
                connect.protocolVersion = msg::kProtocolVersion;
                connect.appVersion = appVersion_;
                connect.playerId = playerId_;
                connect.token = token_;
                SendLocked(connect);
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE: {
                auto decoded = msg::Decode(event.packet->data, event.packet->dataLength);
                enet_packet_destroy(event.packet);
                // A packet that cannot be decoded is dropped and the connection goes on.
                if (!decoded) {
                    break;
                }
                msg::Message m = decoded.Take();
                // Round trips are measured on arrival, not when a held queue delivers them.
                if (const auto* pong = std::get_if<msg::Pong>(&m)) {
                    const int sample = static_cast<int>(SteadyMs() - pong->clientTimeMs);
                    const int previous = rttMs_.load();
                    // A new sample counts for a quarter: 40 ms followed by a sample of 80 gives
                    // (120 + 80) / 4 = 50. The first sample is taken as it is.
                    rttMs_ = previous < 0 ? sample : (previous * 3 + sample) / 4;
                    break;
                }
                // Gives a first estimate before any ping, and replaces the old server's figure
                // after a region switch. The message itself still goes on to the queue.
                if (std::holds_alternative<msg::Connected>(m)) {
                    rttMs_ = static_cast<int>(SteadyMs() - connectSentMs_);
                }
                if (const auto* refused = std::get_if<msg::Refused>(&m)) {
                    // The session is over once the server says so; its transport goodbye
                    // may never come (a server that stops waits for nobody).
                    refused_ = *refused;
                    // This clears peer_, so the check at the top of the loop skips the rest of
                    // this peer's events and no second end is queued.
                    EndLocked(DisconnectCause::Refused);
                    break;
                }
                PushLocked(std::move(m));
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                Incoming end;
                end.generation = generation_;
                end.disconnect = true;
                if (refused_) {
                    end.cause = DisconnectCause::Refused;
                    end.code = static_cast<ErrorCode>(refused_->code);
                    end.reason = refused_->reason;
                } else {
                    // The distinction matters to Finish, which forgets a remembered region only
                    // when the connection never came up.
                    end.cause = transportUp_ ? DisconnectCause::ConnectionLost
                                             : DisconnectCause::ConnectFailed;
                }
                queue_.push_back(std::move(end));
                // ENet has already reset the peer by the time it reports this, so there is nothing
                // left to close.
                peer_ = nullptr;
                break;
            }
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    }
}

// One frame of work: pump the transport, send what is due, advance the region search, then deliver
// queued reports. Callbacks run without mutex_ held, so they may call back into the client.
void Client::Service() {
    if (paused_) {
        CheckBackgroundTimeout();
    }
    if (offlineRoom_) {
        offlineRoom_->Tick();
    } else if (!offline_) {
        std::lock_guard lock(mutex_);
        PumpLocked();
        FlushPendingSendsLocked(false);
        // A client still searching for a region is in Connecting and sends no pings.
        const bool onServer = state_ != State::Disconnected && state_ != State::Connecting;
        if (onServer && peer_ != nullptr && SteadyMs() - lastPingMs_ >= kPingIntervalMs) {
            lastPingMs_ = SteadyMs();
            SendLocked(msg::Ping{lastPingMs_});
        }
    }
    ServiceDiscovery();
    // Only what was there when the frame began: a report that causes a new one (offline
    // answers) sees it next frame, and a report may stop the queue for the rest.
    std::size_t budget;
    {
        std::lock_guard lock(mutex_);
        budget = queue_.size();
    }
    // running_ is read again before each item, so a callback that clears it holds back the rest
    // while later calls keep pumping.
    while (running_ && budget-- > 0) {
        Incoming item;
        {
            std::lock_guard lock(mutex_);
            // A callback may have called Disconnect, which removes items, so the budget can exceed
            // what is left.
            if (queue_.empty()) {
                break;
            }
            item = std::move(queue_.front());
            queue_.pop_front();
        }
        // Ends are delivered whatever their generation, while messages of an earlier connection
        // are dropped.
        if (item.disconnect) {
            Finish(item);
        } else if (item.generation == generation_) {
            Dispatch(item.message);
        }
    }
}

// Example: Disconnect queues an end for generation 3 and the game connects again at once, making
// it 4. The end of 3 then only fires the callback.
void Client::Finish(const Incoming& end) {
    // The end of an earlier connection is still told, but must not touch the new one.
    if (end.generation == generation_) {
        StopKeepAlive();
        pinger_.Cancel();
        {
            std::lock_guard lock(mutex_);
            peer_ = nullptr;
        }
        if (end.cause == DisconnectCause::ConnectFailed && viaMemory_) {
            // A remembered region that cannot be reached is measured again next time.
            ForgetBestRegion();
        }
        // State and room are reset before onDisconnected, so the callback finds a disconnected
        // client and can start a new connection.
        state_ = State::Disconnected;
        discovery_ = Discovery::None;
        arrivalPending_ = false;
        offlineRoom_.reset();
        ResetRoom();
    }
    onDisconnected(end.cause, end.code, end.reason);
}

// localProperties_ is left alone, so properties set outside a room remain. Clearing the transform
// times lets the first transforms of the next room go out without waiting for the old room's rate.
void Client::ResetRoom() {
    room_ = RoomState{};
    lastTransformMs_.clear();
    localActor_ = 0;
    handingOver_ = false;
}

// Measuring takes many frames, so the pinger is advanced once per Service call.
void Client::ServiceDiscovery() {
    if (discovery_ != Discovery::Measuring) {
        return;
    }
    pinger_.Service();
    if (pinger_.Done()) {
        FinishDiscovery(pinger_.Best());
    }
}

// Either settles on the server that gave the list or moves to the measured one. No result, or an
// address that cannot be parsed, means staying.
void Client::FinishDiscovery(const std::optional<std::string>& best) {
    std::optional<Address> target;
    if (best) {
        for (const auto& m : pinger_.Results()) {
            if (m.name == *best) {
                target = ParseAddress(m.address);
                if (target && storage_ != nullptr) {
                    // Written in the form ConnectToBestRegion reads back, and also when the best
                    // region is the one already connected.
                    storage_->Set(kBestRegionKey, m.name + " " + m.address);
                }
                break;
            }
        }
    }
    if (!target || AddressText(target->host, target->port) == address_) {
        // Nothing better measured, or already there.
        discovery_ = Discovery::None;
        state_ = State::OnMaster;
        // arrivalPending_ is still set, so the Stats answer is what announces the arrival to the
        // game.
        Request(msg::GetStats{});
        return;
    }
    // The switch keeps generation_, the Connecting state and arrivalPending_, so the game sees one
    // connection attempt. Request above locks mutex_ itself and so has to come before this.
    std::lock_guard lock(mutex_);
    if (peer_ != nullptr) {
        enet_peer_disconnect_now(peer_, 0);
        enet_host_flush(host_);
        peer_ = nullptr;
    }
    if (!ConnectPeerLocked(target->host, target->port)) {
        // Only queued here; Finish brings the state back to Disconnected.
        EndLocked(DisconnectCause::ConnectFailed);
        return;
    }
    address_ = AddressText(target->host, target->port);
    // The target came from measuring, so Finish should forget it if it cannot be reached.
    viaMemory_ = true;
    discovery_ = Discovery::Switching;
}

// The branch is chosen at compile time from the message type, and a type without a branch is
// ignored. Branches that change state do so before their callback, so the callback sees the new
// state.
void Client::Dispatch(const msg::Message& message) {
    std::visit(
        [this](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, msg::Connected>) {
                region_ = m.region;
                // The list server is only a stop on the way: the state stays Connecting until the
                // search ends.
                if (discovery_ == Discovery::FetchList) {
                    Request(msg::GetRegions{});
                    return;
                }
                if (discovery_ == Discovery::Switching) {
                    discovery_ = Discovery::None;
                }
                // The game is not told yet; that waits for Stats, so the counts are filled in when
                // onConnectedToMaster runs.
                state_ = State::OnMaster;
            } else if constexpr (std::is_same_v<T, msg::Stats>) {
                stats_ = m;
                // Later Stats only refresh the counts, until leaving a room sets the flag again.
                if (arrivalPending_ && state_ == State::OnMaster) {
                    arrivalPending_ = false;
                    onConnectedToMaster();
                }
            } else if constexpr (std::is_same_v<T, msg::Regions>) {
                if (discovery_ == Discovery::FetchList) {
                    if (pinger_.Start(m.names, m.addresses, regionTimeoutMs_)) {
                        discovery_ = Discovery::Measuring;
                    } else {
                        // With nothing to measure, the client settles on the current server.
                        FinishDiscovery(std::nullopt);
                    }
                }
                onRegionList(m.names, m.addresses);
            } else if constexpr (std::is_same_v<T, msg::JoinedRoom>) {
                // The room is rebuilt from the message, so nothing of an earlier room is left in
                // it.
                ResetRoom();
                room_.name = m.name;
                room_.lobby = m.lobby;
                room_.maxPlayers = m.maxPlayers;
                room_.visible = m.visible;
                room_.open = m.open;
                room_.properties = m.properties;
                room_.lobbyKeys = m.lobbyKeys;
                room_.master = m.master;
                for (std::size_t i = 0; i < m.actors.size(); ++i) {
                    RoomPlayer p;
                    p.actor = m.actors[i];
                    // The lists run in parallel by index; where one is shorter, the player gets an
                    // empty id or no properties instead of a read past the end.
                    p.playerId = i < m.playerIds.size() ? m.playerIds[i] : std::string();
                    if (i < m.playerProperties.size()) {
                        p.properties = m.playerProperties[i];
                    }
                    p.isLocal = p.actor == m.actor;
                    room_.players[p.actor] = std::move(p);
                }
                localActor_ = m.actor;
                // The server's copy of the local player's properties replaces the local one on
                // joining.
                if (auto self = room_.players.find(localActor_); self != room_.players.end()) {
                    localProperties_ = self->second.properties;
                }
                state_ = State::InRoom;
                onJoinedRoom(room_);
            } else if constexpr (std::is_same_v<T, msg::OperationFailed>) {
                const auto op = static_cast<msg::MessageType>(m.operation);
                const auto code = static_cast<ErrorCode>(m.code);
                const bool joining = op == msg::MessageType::CreateRoom ||
                                     op == msg::MessageType::JoinRoom ||
                                     op == msg::MessageType::JoinRandom;
                // Another room can be tried after a failed attempt, since those calls require
                // OnMaster.
                if (joining && state_ == State::Joining) {
                    state_ = State::OnMaster;
                }
                if (op == msg::MessageType::SetMaster) {
                    handingOver_ = false;
                }
                if (op == msg::MessageType::CreateRoom) {
                    onCreateRoomFailed(code, m.reason);
                } else if (op == msg::MessageType::JoinRoom) {
                    onJoinRoomFailed(code, m.reason);
                } else if (op == msg::MessageType::JoinRandom) {
                    onJoinRandomFailed(code, m.reason);
                } else {
                    onOperationFailed(op, code, m.reason);
                }
            } else if constexpr (std::is_same_v<T, msg::LeftRoom>) {
                ResetRoom();
                state_ = State::OnMaster;
                // Makes the next Stats fire onConnectedToMaster again, as after a fresh connect.
                arrivalPending_ = true;
                onLeftRoom();
            } else if constexpr (std::is_same_v<T, msg::PlayerEntered>) {
                RoomPlayer p;
                p.actor = m.actor;
                p.playerId = m.playerId;
                p.properties = m.properties;
                // Assigning by actor number replaces an existing entry, so a repeated message does
                // not add a second player.
                room_.players[p.actor] = p;
                onPlayerEntered(p);
            } else if constexpr (std::is_same_v<T, msg::PlayerLeft>) {
                auto it = room_.players.find(m.actor);
                if (it != room_.players.end()) {
                    // Copied because erase invalidates the iterator and the callback still needs
                    // the player.
                    const RoomPlayer gone = it->second;
                    room_.players.erase(it);
                    onPlayerLeft(gone);
                }
            } else if constexpr (std::is_same_v<T, msg::PlayerInactive>) {
                auto it = room_.players.find(m.actor);
                if (it != room_.players.end()) {
                    // An inactive player keeps the entry and its properties until PlayerLeft
                    // removes it.
                    it->second.active = false;
                    onPlayerInactive(it->second);
                }
            } else if constexpr (std::is_same_v<T, msg::RoomPropertiesChanged>) {
                ApplyPropertyChanges(room_.properties, m.properties);
                // The callback gets just the changes; the merged result is in room_.
                onRoomPropertiesChanged(m.properties);
            } else if constexpr (std::is_same_v<T, msg::PlayerPropertiesChanged>) {
                auto it = room_.players.find(m.actor);
                if (it != room_.players.end()) {
                    ApplyPropertyChanges(it->second.properties, m.properties);
                    onPlayerPropertiesChanged(it->second, m.properties);
                }
            } else if constexpr (std::is_same_v<T, msg::RoomOptionsChanged>) {
                room_.maxPlayers = m.maxPlayers;
                room_.visible = m.visible;
                room_.open = m.open;
                onRoomOptionsChanged(room_);
            } else if constexpr (std::is_same_v<T, msg::MasterChanged>) {
                room_.master = m.master;
                handingOver_ = false;
                onMasterSwitched(m.master);
            } else if constexpr (std::is_same_v<T, msg::ObjectCreated>) {
                // From here on events are handed over as they came; room_ keeps no record of
                // objects.
                onInstantiate(m);
            } else if constexpr (std::is_same_v<T, msg::ObjectDestroyed>) {
                onDestroy(m);
            } else if constexpr (std::is_same_v<T, msg::OwnershipChanged>) {
                onOwnershipChanged(m);
            } else if constexpr (std::is_same_v<T, msg::RemoteCallEvent>) {
                onRemoteCall(m);
            } else if constexpr (std::is_same_v<T, msg::TransformEvent>) {
                onTransform(m);
            }
        },
        message);
}

// True means accepted, not delivered: with a send rate set, most requests only join the batch.
// Call with mutex_ held.
template <typename M>
bool Client::SendLocked(const M& m) {
    if (peer_ == nullptr || !transportUp_) {
        return false;
    }
    // Transforms keep their own rate; the connect and pings go at once (a ping that waited
    // would measure the wait).
    constexpr bool kOwnTiming = std::is_same_v<M, msg::Transform> ||
                                std::is_same_v<M, msg::Connect> || std::is_same_v<M, msg::Ping>;
    if (!kOwnTiming && sendRate_ > 0) {
        // Encoded right away, so the batch holds finished bytes and does not depend on the
        // caller's data.
        pendingSends_.push_back({M::kChannel, msg::Encode(m)});
        return true;
    }
    const std::vector<std::uint8_t> bytes = msg::Encode(m);
    const enet_uint32 flags = M::kChannel == msg::kReliableChannel ? ENET_PACKET_FLAG_RELIABLE : 0;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
    if (packet == nullptr) {
        return false;
    }
    // On success ENet takes over the packet; on failure it is still ours to destroy.
    if (enet_peer_send(peer_, static_cast<enet_uint8>(M::kChannel), packet) != 0) {
        enet_packet_destroy(packet);
        return false;
    }
    // Without this the packet would wait for the next time the host is serviced.
    enet_host_flush(host_);
    return true;
}

// Sends the batch when its turn has come; force skips the wait, as SetPaused needs.
void Client::FlushPendingSendsLocked(bool force) {
    if (pendingSends_.empty()) {
        return;
    }
    const std::int64_t now = Now();
    // Integer division sets the gap: a rate of 20 gives 50 ms, a rate of 30 gives 33 ms.
    if (!force && sendRate_ > 0 && now - lastSendTurnMs_ < 1000 / sendRate_) {
        return;
    }
    lastSendTurnMs_ = now;
    // With no usable connection the batch is discarded, so it cannot turn up later on another one.
    if (peer_ == nullptr || !transportUp_) {
        pendingSends_.clear();
        return;
    }
    // Sent in the order requested; a packet ENet refuses is dropped and the rest still go.
    for (const PendingSend& pending : pendingSends_) {
        const enet_uint32 flags =
            pending.channel == msg::kReliableChannel ? ENET_PACKET_FLAG_RELIABLE : 0;
        ENetPacket* packet = enet_packet_create(pending.bytes.data(), pending.bytes.size(), flags);
        if (packet != nullptr &&
            enet_peer_send(peer_, static_cast<enet_uint8>(pending.channel), packet) != 0) {
            enet_packet_destroy(packet);
        }
    }
    pendingSends_.clear();
    // One flush: what waited leaves together, in as few datagrams as ENet can pack it.
    enet_host_flush(host_);
}

// The common way out for requests. Offline ones go to the room object without the lock, and fail
// once Disconnect has removed it. It takes mutex_ itself, so callers must not hold it.
template <typename M>
bool Client::Request(const M& m) {
    if (offline_) {
        if (!offlineRoom_) {
            return false;
        }
        offlineRoom_->Request(m);
        return true;
    }
    std::lock_guard lock(mutex_);
    return SendLocked(m);
}

void Client::RequestRegions() {
    Request(msg::GetRegions{});
}

// The answer updates stats_ in Dispatch and has no callback of its own unless an arrival is
// pending.
bool Client::RequestCounts() {
    return state_ != State::Disconnected && Request(msg::GetStats{});
}

bool Client::CreateRoom(const std::string& name, const RoomOptions& options, bool joinIfExists) {
    if (state_ != State::OnMaster) {
        return false;
    }
    msg::CreateRoom m;
    m.name = name;
    m.joinIfExists = joinIfExists;
    m.maxPlayers = options.maxPlayers;
    m.visible = options.visible;
    m.open = options.open;
    m.playerTtlMs = options.playerTtlMs;
    m.emptyRoomTtlMs = options.emptyRoomTtlMs;
    m.properties = options.customProperties;
    m.lobbyKeys = options.lobbyKeys;
    // An empty lobby in the options falls back to the client's current one.
    m.lobby = options.lobby.empty() ? lobby_ : options.lobby;
    if (!Request(m)) {
        return false;
    }
    // Set only after the request was accepted. Joining blocks further attempts until JoinedRoom or
    // OperationFailed arrives.
    state_ = State::Joining;
    return true;
}

bool Client::JoinRoom(const std::string& name) {
    if (state_ != State::OnMaster || !Request(msg::JoinRoom{name})) {
        return false;
    }
    state_ = State::Joining;
    return true;
}

bool Client::JoinRandomRoom(const std::string& lobby, const std::string& filter,
                            std::int64_t expectedMaxPlayers) {
    if (state_ != State::OnMaster || !Request(msg::JoinRandom{lobby, filter, expectedMaxPlayers})) {
        return false;
    }
    state_ = State::Joining;
    return true;
}

// room_ keeps its content until the server's LeftRoom is dispatched.
bool Client::LeaveRoom() {
    if (state_ != State::InRoom || !Request(msg::LeaveRoom{})) {
        return false;
    }
    state_ = State::Leaving;
    return true;
}

bool Client::SetRoomProperties(const ValueMap& changes) {
    // The server takes room writes from the master only; refusing here keeps copies equal.
    if (!IsMasterClient() || changes.empty()) {
        return false;
    }
    if (!Request(msg::SetRoomProperties{changes})) {
        return false;
    }
    // The local copy changes before any answer, and the callback runs inside this call.
    ApplyPropertyChanges(room_.properties, changes);
    onRoomPropertiesChanged(changes);
    return true;
}

// Works outside a room too, from the moment the master state is reached.
bool Client::SetLocalPlayerProperties(const ValueMap& changes) {
    const bool onServer = state_ == State::OnMaster || state_ == State::Joining ||
                          state_ == State::InRoom || state_ == State::Leaving;
    if (!onServer || changes.empty()) {
        return false;
    }
    if (!Request(msg::SetPlayerProperties{0, changes})) {
        return false;
    }
    ApplyPropertyChanges(localProperties_, changes);
    // Outside a room the callback gets a player built from the local properties; inside one, the
    // updated room entry takes its place.
    RoomPlayer self{localActor_, playerId_, localProperties_, true};
    auto it = room_.players.find(localActor_);
    if (InRoom() && it != room_.players.end()) {
        ApplyPropertyChanges(it->second.properties, changes);
        self = it->second;
    }
    onPlayerPropertiesChanged(self, changes);
    return true;
}

// Unlike room properties, these change locally only when RoomOptionsChanged arrives.
bool Client::SetRoomOptions(std::int64_t maxPlayers, bool visible, bool open) {
    return IsMasterClient() && Request(msg::SetRoomOptions{maxPlayers, visible, open});
}

bool Client::SetMasterClient(std::int64_t actor) {
    if (!IsMasterClient() || room_.players.count(actor) == 0) {
        return false;
    }
    // Handing the role to oneself succeeds without a message.
    if (actor == localActor_) {
        return true;
    }
    if (!Request(msg::SetMaster{actor})) {
        return false;
    }
    // Stays set until the master changes, the server rejects the request or the room is reset.
    handingOver_ = true;
    return true;
}

// Creates nothing locally; the object is reported through onInstantiate when ObjectCreated
// arrives.
bool Client::Instantiate(const std::string& templateName, const Vec3& position,
                         const Quat& rotation, std::int64_t group, const Value& data,
                         bool roomOwned) {
    return InRoom() &&
           Request(msg::Instantiate{templateName, position, rotation, group, data, roomOwned});
}

bool Client::Destroy(std::int64_t viewId) {
    return InRoom() && Request(msg::Destroy{viewId});
}

bool Client::TransferOwnership(std::int64_t viewId, std::int64_t newOwner) {
    return InRoom() && Request(msg::TransferOwnership{viewId, newOwner});
}

bool Client::RemoteCall(std::int64_t viewId, const std::string& method, const Value& args) {
    return InRoom() && Request(msg::RemoteCall{viewId, method, args});
}

// Limits the rate for each view separately, so one busy object does not hold back another.
bool Client::SendTransform(std::int64_t viewId, const Vec3& position, const Quat& rotation) {
    if (!InRoom()) {
        return false;
    }
    if (serializationRate_ > 0) {
        const std::int64_t now = Now();
        // The first transform of a view inserts its time and goes out at once; with a rate of 10,
        // those within the next 100 ms are skipped.
        auto [last, first] = lastTransformMs_.try_emplace(viewId, now);
        if (!first && now - last->second < 1000 / serializationRate_) {
            // A skipped transform is not kept for later, yet counts as success because the limit
            // is no failure.
            return true;
        }
        last->second = now;
    }
    return Request(msg::Transform{viewId, position, rotation});
}

}  // namespace rooms
