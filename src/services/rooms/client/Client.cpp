#include "services/rooms/client/Client.h"

#include <enet/enet.h>

#include <chrono>

namespace rooms {

namespace {

template <typename F, typename... A>
void Call(const F& callback, A&&... args) {
    if (callback) {
        callback(std::forward<A>(args)...);
    }
}

void Apply(ValueMap& target, const ValueMap& changes) {
    for (const auto& [key, value] : changes) {
        if (value.IsNil()) {
            target.erase(key);
        } else {
            target[key] = value;
        }
    }
}

}  // namespace

Client::Client() {
    static const bool initialised = enet_initialize() == 0;
    (void)initialised;
    clock = []() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
}

Client::~Client() {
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

int Client::RoundTripMs() const {
    return peer_ != nullptr ? static_cast<int>(peer_->roundTripTime) : 0;
}

void Client::SetOfflineMode(bool offline) {
    if (state_ == State::Disconnected) {
        offline_ = offline;
    }
}

bool Client::Connect(const std::string& host, int port, const std::string& appVersion,
                     const std::string& playerId, const std::string& token) {
    if (state_ != State::Disconnected) {
        return false;
    }
    // Reports of an earlier connection are stale now.
    queue_.clear();
    refused_.reset();
    appVersion_ = appVersion;
    playerId_ = playerId;
    token_ = token;
    arrivalPending_ = true;
    if (offline_) {
        state_ = State::Connecting;
        msg::Connect connect;
        Emulate(connect);
        return true;
    }
    if (host_ == nullptr) {
        host_ = enet_host_create(nullptr, 1, msg::kChannelCount, 0, 0);
        if (host_ == nullptr) {
            return false;
        }
    }
    ENetAddress address{};
    if (enet_address_set_host(&address, host.c_str()) != 0 || port <= 0 || port > 65535) {
        return false;
    }
    address.port = static_cast<enet_uint16>(port);
    peer_ = enet_host_connect(host_, &address, msg::kChannelCount, 0);
    if (peer_ == nullptr) {
        return false;
    }
    state_ = State::Connecting;
    return true;
}

void Client::Disconnect() {
    if (state_ == State::Disconnected) {
        return;
    }
    if (peer_ != nullptr) {
        enet_peer_disconnect_now(peer_, 0);
        enet_host_flush(host_);
        peer_ = nullptr;
    }
    state_ = State::Disconnected;
    Incoming end;
    end.disconnect = true;
    end.cause = DisconnectCause::ClientDisconnect;
    queue_.push_back(std::move(end));
}

void Client::SetPaused(bool paused) {
    if (paused && !paused_) {
        pausedAtMs_ = Now();
    }
    paused_ = paused;
}

void Client::Service() {
    if (paused_ && state_ != State::Disconnected &&
        static_cast<double>(Now() - pausedAtMs_) > backgroundTimeoutMs_) {
        if (peer_ != nullptr) {
            enet_peer_disconnect_now(peer_, 0);
            enet_host_flush(host_);
            peer_ = nullptr;
        }
        state_ = State::Disconnected;
        Incoming end;
        end.disconnect = true;
        end.cause = DisconnectCause::BackgroundTimeout;
        queue_.push_back(std::move(end));
    }
    if (host_ != nullptr && peer_ != nullptr) {
        ENetEvent event;
        while (peer_ != nullptr && enet_host_service(host_, &event, 0) > 0) {
            switch (event.type) {
                case ENET_EVENT_TYPE_CONNECT: {
                    msg::Connect connect;
                    connect.protocolVersion = msg::kProtocolVersion;
                    connect.appVersion = appVersion_;
                    connect.playerId = playerId_;
                    connect.token = token_;
                    Request(connect);
                    break;
                }
                case ENET_EVENT_TYPE_RECEIVE: {
                    auto decoded = msg::Decode(event.packet->data, event.packet->dataLength);
                    enet_packet_destroy(event.packet);
                    if (decoded) {
                        queue_.push_back(Incoming{decoded.Take()});
                    }
                    break;
                }
                case ENET_EVENT_TYPE_DISCONNECT: {
                    Incoming end;
                    end.disconnect = true;
                    end.cause = state_ == State::Connecting ? DisconnectCause::ConnectFailed
                                                            : DisconnectCause::ConnectionLost;
                    queue_.push_back(std::move(end));
                    peer_ = nullptr;
                    break;
                }
                case ENET_EVENT_TYPE_NONE:
                    break;
            }
        }
    }
    // A report may stop the queue; what is left waits for the next running frame.
    while (running_ && !queue_.empty()) {
        Incoming item = std::move(queue_.front());
        queue_.pop_front();
        if (item.disconnect) {
            if (refused_) {
                const auto code = static_cast<ErrorCode>(refused_->code);
                const std::string reason = refused_->reason;
                Finish(DisconnectCause::Refused, code, reason);
            } else {
                Finish(item.cause, ErrorCode::Ok, {});
            }
        } else {
            Dispatch(item.message);
        }
    }
}

void Client::Finish(DisconnectCause cause, ErrorCode code, const std::string& reason) {
    state_ = State::Disconnected;
    peer_ = nullptr;
    refused_.reset();
    arrivalPending_ = false;
    ResetRoom();
    Call(onDisconnected, cause, code, reason);
}

void Client::ResetRoom() {
    room_ = RoomState{};
    localActor_ = 0;
}

void Client::Dispatch(const msg::Message& message) {
    std::visit(
        [this](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, msg::Connected>) {
                region_ = m.region;
                state_ = State::OnMaster;
            } else if constexpr (std::is_same_v<T, msg::Stats>) {
                stats_ = m;
                if (arrivalPending_ && state_ == State::OnMaster) {
                    arrivalPending_ = false;
                    Call(onConnectedToMaster);
                }
            } else if constexpr (std::is_same_v<T, msg::Refused>) {
                refused_ = m;
            } else if constexpr (std::is_same_v<T, msg::Regions>) {
                Call(onRegionList, m.names, m.addresses);
            } else if constexpr (std::is_same_v<T, msg::JoinedRoom>) {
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
                    p.playerId = i < m.playerIds.size() ? m.playerIds[i] : std::string();
                    if (i < m.playerProperties.size()) {
                        p.properties = m.playerProperties[i];
                    }
                    p.isLocal = p.actor == m.actor;
                    room_.players[p.actor] = std::move(p);
                }
                localActor_ = m.actor;
                state_ = State::InRoom;
                Call(onJoinedRoom, room_);
            } else if constexpr (std::is_same_v<T, msg::OperationFailed>) {
                const auto op = static_cast<msg::MessageType>(m.operation);
                const auto code = static_cast<ErrorCode>(m.code);
                const bool joining = op == msg::MessageType::CreateRoom ||
                                     op == msg::MessageType::JoinRoom ||
                                     op == msg::MessageType::JoinRandom;
                if (joining && state_ == State::Joining) {
                    state_ = State::OnMaster;
                }
                if (op == msg::MessageType::CreateRoom) {
                    Call(onCreateRoomFailed, code, m.reason);
                } else if (op == msg::MessageType::JoinRoom) {
                    Call(onJoinRoomFailed, code, m.reason);
                } else if (op == msg::MessageType::JoinRandom) {
                    Call(onJoinRandomFailed, code, m.reason);
                } else {
                    Call(onOperationFailed, op, code, m.reason);
                }
            } else if constexpr (std::is_same_v<T, msg::LeftRoom>) {
                ResetRoom();
                state_ = State::OnMaster;
                arrivalPending_ = true;
                Call(onLeftRoom);
            } else if constexpr (std::is_same_v<T, msg::PlayerEntered>) {
                RoomPlayer p;
                p.actor = m.actor;
                p.playerId = m.playerId;
                p.properties = m.properties;
                room_.players[p.actor] = p;
                Call(onPlayerEntered, p);
            } else if constexpr (std::is_same_v<T, msg::PlayerLeft>) {
                auto it = room_.players.find(m.actor);
                if (it != room_.players.end()) {
                    const RoomPlayer gone = it->second;
                    room_.players.erase(it);
                    Call(onPlayerLeft, gone);
                }
            } else if constexpr (std::is_same_v<T, msg::PlayerInactive>) {
                auto it = room_.players.find(m.actor);
                if (it != room_.players.end()) {
                    it->second.active = false;
                    Call(onPlayerInactive, it->second);
                }
            } else if constexpr (std::is_same_v<T, msg::RoomPropertiesChanged>) {
                Apply(room_.properties, m.properties);
                Call(onRoomPropertiesChanged, m.properties);
            } else if constexpr (std::is_same_v<T, msg::PlayerPropertiesChanged>) {
                auto it = room_.players.find(m.actor);
                if (it != room_.players.end()) {
                    Apply(it->second.properties, m.properties);
                    Call(onPlayerPropertiesChanged, it->second, m.properties);
                }
            } else if constexpr (std::is_same_v<T, msg::RoomOptionsChanged>) {
                room_.maxPlayers = m.maxPlayers;
                room_.visible = m.visible;
                room_.open = m.open;
            } else if constexpr (std::is_same_v<T, msg::MasterChanged>) {
                room_.master = m.master;
                Call(onMasterSwitched, m.master);
            } else if constexpr (std::is_same_v<T, msg::ObjectCreated>) {
                Call(onInstantiate, m);
            } else if constexpr (std::is_same_v<T, msg::ObjectDestroyed>) {
                Call(onDestroy, m);
            } else if constexpr (std::is_same_v<T, msg::OwnershipChanged>) {
                Call(onOwnershipChanged, m);
            } else if constexpr (std::is_same_v<T, msg::RemoteCallEvent>) {
                Call(onRemoteCall, m);
            } else if constexpr (std::is_same_v<T, msg::TransformEvent>) {
                Call(onTransform, m);
            }
        },
        message);
}

template <typename M>
bool Client::Request(const M& m) {
    if (offline_) {
        Emulate(m);
        return true;
    }
    if (peer_ == nullptr) {
        return false;
    }
    const std::vector<std::uint8_t> bytes = msg::Encode(m);
    const enet_uint32 flags = M::kChannel == msg::kReliableChannel ? ENET_PACKET_FLAG_RELIABLE : 0;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
    if (enet_peer_send(peer_, static_cast<enet_uint8>(M::kChannel), packet) != 0) {
        enet_packet_destroy(packet);
        return false;
    }
    enet_host_flush(host_);
    return true;
}

// Offline mode: the answers a server would give, for the single local player.
template <typename M>
void Client::Emulate(const M& m) {
    auto push = [this](auto reply) { queue_.push_back(Incoming{msg::Message(std::move(reply))}); };
    auto stats = [&](std::int64_t inRooms) {
        push(msg::Stats{0 + inRooms, 1, inRooms, 1 - inRooms});
    };
    auto joined = [&](const std::string& name, const ValueMap& props, msg::MessageType op) {
        msg::JoinedRoom j;
        j.operation = static_cast<std::int64_t>(op);
        j.created = true;
        j.name = name.empty() ? "offline" : name;
        j.actor = 1;
        j.master = 1;
        j.properties = props;
        j.actors = {1};
        j.playerIds = {playerId_};
        j.playerProperties = {localProperties_};
        push(j);
    };
    if constexpr (std::is_same_v<M, msg::Connect>) {
        push(msg::Connected{"offline", playerId_, 0});
        stats(0);
    } else if constexpr (std::is_same_v<M, msg::CreateRoom>) {
        joined(m.name, m.properties, msg::MessageType::CreateRoom);
    } else if constexpr (std::is_same_v<M, msg::JoinRoom>) {
        joined(m.name, {}, msg::MessageType::JoinRoom);
    } else if constexpr (std::is_same_v<M, msg::JoinRandom>) {
        joined({}, {}, msg::MessageType::JoinRandom);
    } else if constexpr (std::is_same_v<M, msg::LeaveRoom>) {
        push(msg::LeftRoom{0});
        stats(0);
    } else if constexpr (std::is_same_v<M, msg::Instantiate>) {
        const std::int64_t owner = m.roomOwned ? 0 : 1;
        push(msg::ObjectCreated{offlineViewId_++, owner, owner, m.templateName, m.position,
                                m.rotation, m.group, m.data});
    } else if constexpr (std::is_same_v<M, msg::Destroy>) {
        push(msg::ObjectDestroyed{m.viewId, 1});
    } else if constexpr (std::is_same_v<M, msg::TransferOwnership>) {
        push(msg::OwnershipChanged{m.viewId, m.owner, 0});
    } else if constexpr (std::is_same_v<M, msg::RemoteCall>) {
        push(msg::RemoteCallEvent{1, m.viewId, m.method, m.args});
    } else if constexpr (std::is_same_v<M, msg::SetRoomOptions>) {
        push(msg::RoomOptionsChanged{1, m.maxPlayers, m.visible, m.open});
    } else if constexpr (std::is_same_v<M, msg::GetRegions>) {
        push(msg::Regions{});
    }
    // Property writes, master hand-over and transforms need no answer offline.
}

void Client::RequestRegions() {
    Request(msg::GetRegions{});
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
    m.lobby = options.lobby;
    if (!Request(m)) {
        return false;
    }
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
    Apply(room_.properties, changes);
    Call(onRoomPropertiesChanged, changes);
    return Request(msg::SetRoomProperties{changes});
}

bool Client::SetLocalPlayerProperties(const ValueMap& changes) {
    if (state_ == State::Disconnected || changes.empty()) {
        return false;
    }
    Apply(localProperties_, changes);
    RoomPlayer self{localActor_, playerId_, localProperties_, true};
    auto it = room_.players.find(localActor_);
    if (InRoom() && it != room_.players.end()) {
        Apply(it->second.properties, changes);
        self = it->second;
    }
    Call(onPlayerPropertiesChanged, self, changes);
    return Request(msg::SetPlayerProperties{0, changes});
}

bool Client::SetRoomOptions(std::int64_t maxPlayers, bool visible, bool open) {
    return IsMasterClient() && Request(msg::SetRoomOptions{maxPlayers, visible, open});
}

bool Client::SetMasterClient(std::int64_t actor) {
    if (!IsMasterClient() || room_.players.count(actor) == 0) {
        return false;
    }
    if (offline_) {
        return actor == localActor_;
    }
    return Request(msg::SetMaster{actor});
}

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

bool Client::SendTransform(std::int64_t viewId, const Vec3& position, const Quat& rotation) {
    return InRoom() && Request(msg::Transform{viewId, position, rotation});
}

}  // namespace rooms
