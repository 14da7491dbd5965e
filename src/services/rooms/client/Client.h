#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "services/rooms/client/DisconnectCause.h"
#include "services/rooms/client/RoomOptions.h"
#include "services/rooms/client/RoomState.h"
#include "services/rooms/protocol/ErrorCode.h"
#include "services/rooms/protocol/Messages.h"

struct _ENetHost;
struct _ENetPeer;

namespace rooms {

// The game's connection to the room server. Non-blocking: call Service() once per frame
// on the main thread; every report below runs inside Service(), except the writer's own
// property reports, which run inside the write itself.
class Client {
  public:
    enum class State { Disconnected, Connecting, OnMaster, Joining, InRoom, Leaving };

    Client();
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // --- reports
    std::function<void()> onConnectedToMaster;  // after connecting and after every leave
    std::function<void(const RoomState&)> onJoinedRoom;
    std::function<void(ErrorCode, const std::string&)> onJoinRoomFailed;
    std::function<void(ErrorCode, const std::string&)> onJoinRandomFailed;
    std::function<void(ErrorCode, const std::string&)> onCreateRoomFailed;
    std::function<void(msg::MessageType, ErrorCode, const std::string&)> onOperationFailed;
    std::function<void()> onLeftRoom;
    std::function<void(DisconnectCause, ErrorCode, const std::string&)> onDisconnected;
    std::function<void(const RoomPlayer&)> onPlayerEntered;
    std::function<void(const RoomPlayer&)> onPlayerLeft;
    std::function<void(const RoomPlayer&)> onPlayerInactive;
    std::function<void(std::int64_t master)> onMasterSwitched;
    std::function<void(const ValueMap& changed)> onRoomPropertiesChanged;
    std::function<void(const RoomPlayer&, const ValueMap& changed)> onPlayerPropertiesChanged;
    std::function<void(const msg::RemoteCallEvent&)> onRemoteCall;
    std::function<void(const msg::ObjectCreated&)> onInstantiate;
    std::function<void(const msg::ObjectDestroyed&)> onDestroy;
    std::function<void(const msg::OwnershipChanged&)> onOwnershipChanged;
    std::function<void(const msg::TransformEvent&)> onTransform;
    std::function<void(const std::vector<std::string>& names,
                       const std::vector<std::string>& addresses)>
        onRegionList;

    // --- connection
    // Starts connecting; false when the address is bad or a connection is already up.
    bool Connect(const std::string& host, int port, const std::string& appVersion,
                 const std::string& playerId, const std::string& token);
    void Disconnect();
    void Service();
    State GetState() const { return state_; }
    bool IsConnected() const { return state_ != State::Disconnected; }
    bool InRoom() const { return state_ == State::InRoom; }
    // Round-trip time ENet measures, in milliseconds.
    int RoundTripMs() const;
    const msg::Stats& Counts() const { return stats_; }
    const std::string& Region() const { return region_; }
    void RequestRegions();

    // One local room, no server: every operation is answered by the client itself.
    void SetOfflineMode(bool offline);
    bool OfflineMode() const { return offline_; }

    // Held messages are kept in order and delivered once running again.
    void SetMessageQueueRunning(bool running) { running_ = running; }
    bool MessageQueueRunning() const { return running_; }

    // While paused the connection lives this long; then it ends with BackgroundTimeout.
    void SetBackgroundTimeoutSeconds(double seconds) { backgroundTimeoutMs_ = seconds * 1000; }
    void SetPaused(bool paused);
    // Milliseconds clock; tests replace it.
    std::function<std::int64_t()> clock;

    // --- rooms
    bool CreateRoom(const std::string& name, const RoomOptions& options, bool joinIfExists);
    bool JoinRoom(const std::string& name);
    bool JoinRandomRoom(const std::string& lobby, const std::string& filter,
                        std::int64_t expectedMaxPlayers = 0);
    bool LeaveRoom();
    const RoomState& Room() const { return room_; }
    std::int64_t LocalActor() const { return localActor_; }
    bool IsMasterClient() const { return InRoom() && room_.master == localActor_; }

    // --- properties: applied to this client's copy and reported to it at once
    bool SetRoomProperties(const ValueMap& changes);
    bool SetLocalPlayerProperties(const ValueMap& changes);
    const ValueMap& LocalPlayerProperties() const { return localProperties_; }
    bool SetRoomOptions(std::int64_t maxPlayers, bool visible, bool open);
    bool SetMasterClient(std::int64_t actor);

    // --- networked objects and calls
    bool Instantiate(const std::string& templateName, const Vec3& position, const Quat& rotation,
                     std::int64_t group, const Value& data, bool roomOwned);
    bool Destroy(std::int64_t viewId);
    bool TransferOwnership(std::int64_t viewId, std::int64_t newOwner);
    bool RemoteCall(std::int64_t viewId, const std::string& method, const Value& args);
    bool SendTransform(std::int64_t viewId, const Vec3& position, const Quat& rotation);

  private:
    struct Incoming {
        msg::Message message;
        bool disconnect = false;
        DisconnectCause cause = DisconnectCause::ConnectionLost;
    };

    template <typename M>
    bool Request(const M& m);
    template <typename M>
    void Emulate(const M& m);
    void Dispatch(const msg::Message& m);
    void Finish(DisconnectCause cause, ErrorCode code, const std::string& reason);
    void ResetRoom();
    std::int64_t Now() const;

    _ENetHost* host_ = nullptr;
    _ENetPeer* peer_ = nullptr;
    State state_ = State::Disconnected;
    bool offline_ = false;
    bool running_ = true;
    bool arrivalPending_ = false;
    bool paused_ = false;
    std::int64_t pausedAtMs_ = 0;
    double backgroundTimeoutMs_ = 60000;
    std::string appVersion_;
    std::string playerId_;
    std::string token_;
    std::string region_;
    std::optional<msg::Refused> refused_;
    msg::Stats stats_;
    ValueMap localProperties_;
    RoomState room_;
    std::int64_t localActor_ = 0;
    std::int64_t offlineViewId_ = 1;
    std::deque<Incoming> queue_;
};

}  // namespace rooms
