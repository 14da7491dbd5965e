#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "services/rooms/client/ClientStorage.h"
#include "services/rooms/client/DisconnectCause.h"
#include "services/rooms/client/RegionPinger.h"
#include "services/rooms/client/RoomOptions.h"
#include "services/rooms/client/RoomState.h"
#include "services/rooms/client/Signal.h"
#include "services/rooms/protocol/ErrorCode.h"
#include "services/rooms/protocol/Messages.h"

struct _ENetHost;
struct _ENetPeer;

namespace rooms {

// The game's connection to the room server. Non-blocking: call Service() once per frame
// on the main thread; every report below runs inside Service(), except the writer's own
// property reports, which run inside the write itself.
//
// While the app is paused (SetPaused(true)) the game stops calling Service(); a keep-alive
// thread then services the transport so the server keeps the player, holds everything that
// arrives, and ends the connection once the background time-out has passed. Reports of that
// time still run on the main thread, in the first Service() after the pause.
class Client {
  public:
    enum class State { Disconnected, Connecting, OnMaster, Joining, InRoom, Leaving };

    // The storage key of the remembered best region ("name host:port").
    static constexpr const char* kBestRegionKey = "roomsBestRegion";

    Client();
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // --- reports: each is a multicast signal, so several parts of the game can listen
    Signal<> onConnectedToMaster;  // after connecting and after every leave
    Signal<const RoomState&> onJoinedRoom;
    Signal<ErrorCode, const std::string&> onJoinRoomFailed;
    Signal<ErrorCode, const std::string&> onJoinRandomFailed;
    Signal<ErrorCode, const std::string&> onCreateRoomFailed;
    Signal<msg::MessageType, ErrorCode, const std::string&> onOperationFailed;
    Signal<> onLeftRoom;
    Signal<DisconnectCause, ErrorCode, const std::string&> onDisconnected;
    Signal<const RoomPlayer&> onPlayerEntered;
    Signal<const RoomPlayer&> onPlayerLeft;
    Signal<const RoomPlayer&> onPlayerInactive;
    Signal<std::int64_t> onMasterSwitched;  // the new master
    Signal<const ValueMap&> onRoomPropertiesChanged;
    Signal<const RoomPlayer&, const ValueMap&> onPlayerPropertiesChanged;
    Signal<const RoomState&> onRoomOptionsChanged;
    Signal<const msg::RemoteCallEvent&> onRemoteCall;
    Signal<const msg::ObjectCreated&> onInstantiate;
    Signal<const msg::ObjectDestroyed&> onDestroy;
    Signal<const msg::OwnershipChanged&> onOwnershipChanged;
    Signal<const msg::TransformEvent&> onTransform;
    // names, addresses
    Signal<const std::vector<std::string>&, const std::vector<std::string>&> onRegionList;

    // --- connection
    // Starts connecting; false when the address is bad or a connection is already up.
    bool Connect(const std::string& host, int port, const std::string& appVersion,
                 const std::string& playerId, const std::string& token);
    // Connects to the remembered best region; without one, connects to the server at
    // listHost:listPort, measures every region of its list, remembers the best in the
    // storage and moves there. The arrival report comes once, from the final server.
    bool ConnectToBestRegion(const std::string& listHost, int listPort,
                             const std::string& appVersion, const std::string& playerId,
                             const std::string& token);
    void Disconnect();
    void Service();
    State GetState() const { return state_; }
    bool IsConnected() const { return state_ != State::Disconnected; }
    bool InRoom() const { return state_ == State::InRoom; }
    // Smoothed round trip of the client's pings in milliseconds (ENet's estimate until the
    // first answer).
    int RoundTripMs() const;
    const msg::Stats& Counts() const { return stats_; }
    // Asks for fresh counts; they arrive as Counts() during a later Service().
    bool RequestCounts();
    const std::string& Region() const { return region_; }
    const std::string& PlayerId() const { return playerId_; }
    void RequestRegions();
    // A dead link is noticed after this long without acknowledgement; 0 keeps ENet's default.
    void SetTransportTimeoutMs(int ms) { transportTimeoutMs_ = ms; }

    // --- best region
    void SetStorage(ClientStorage* storage) { storage_ = storage; }
    // The remembered region's name, if any.
    std::optional<std::string> BestRegion() const;
    // The next ConnectToBestRegion measures again.
    void ForgetBestRegion();
    void SetRegionMeasureTimeoutMs(int ms) { regionTimeoutMs_ = ms; }

    // One local room, no server: the server's room rules run inside the client for the one
    // local player, and answer as the server would.
    void SetOfflineMode(bool offline);
    bool OfflineMode() const { return offline_; }

    // Held messages are kept in order and delivered once running again.
    void SetMessageQueueRunning(bool running) { running_ = running; }
    bool MessageQueueRunning() const { return running_; }

    // While paused the connection lives this long; then it ends with BackgroundTimeout.
    void SetBackgroundTimeoutSeconds(double seconds) { backgroundTimeoutMs_ = seconds * 1000; }
    void SetPaused(bool paused);
    bool Paused() const { return paused_; }
    // Milliseconds clock of the background time-out on the main thread; tests replace it.
    std::function<std::int64_t()> clock;

    // --- rooms
    // The lobby used by operations that name none.
    void JoinLobby(const std::string& lobby) { lobby_ = lobby; }
    const std::string& Lobby() const { return lobby_; }
    bool CreateRoom(const std::string& name, const RoomOptions& options, bool joinIfExists);
    bool JoinRoom(const std::string& name);
    bool JoinRandomRoom(const std::string& lobby, const std::string& filter,
                        std::int64_t expectedMaxPlayers = 0);
    bool JoinRandomRoom(const std::string& filter) { return JoinRandomRoom(lobby_, filter); }
    bool LeaveRoom();
    const RoomState& Room() const { return room_; }
    std::int64_t LocalActor() const { return localActor_; }
    std::int64_t MasterClient() const { return InRoom() ? room_.master : 0; }
    // False from the moment this client asks to hand the role on: it must stop acting as
    // master before the switch is reported, or its writes would be refused on the way.
    bool IsMasterClient() const { return InRoom() && room_.master == localActor_ && !handingOver_; }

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
    // Thinned to the serialisation rate per object, so the game may call it every frame;
    // true also when a send was skipped for being too soon.
    bool SendTransform(std::int64_t viewId, const Vec3& position, const Quat& rotation);
    // Transform sends per second per object; 0 sends every call.
    void SetSerializationRate(int perSecond) { serializationRate_ = std::max(0, perSecond); }
    int SerializationRate() const { return serializationRate_; }
    // Every other request waits and goes out with the others waiting, from Service(), at most
    // this many times a second; 0 or less sends each at once (the default).
    void SetSendRate(int perSecond) { sendRate_ = std::max(0, perSecond); }
    int SendRate() const { return sendRate_; }

  private:
    enum class Discovery { None, FetchList, Measuring, Switching };
    class OfflineRoom;

    // A request encoded and waiting for the next send turn.
    struct PendingSend {
        int channel = 0;
        std::vector<std::uint8_t> bytes;
    };

    struct Incoming {
        msg::Message message;
        std::uint64_t generation = 0;
        bool disconnect = false;
        DisconnectCause cause = DisconnectCause::ConnectionLost;
        ErrorCode code = ErrorCode::Ok;
        std::string reason;
    };

    template <typename M>
    bool Request(const M& m);
    template <typename M>
    bool SendLocked(const M& m);
    // Sends what waits for its send turn, if the turn has come (or at once with force).
    void FlushPendingSendsLocked(bool force);
    void PushLocked(msg::Message m);
    void PumpLocked();
    bool ConnectPeerLocked(const std::string& host, int port);
    void EndLocked(DisconnectCause cause);
    void CheckBackgroundTimeout();
    void StopKeepAlive();
    void ServiceDiscovery();
    void FinishDiscovery(const std::optional<std::string>& best);
    void Dispatch(const msg::Message& m);
    void Finish(const Incoming& end);
    void ResetRoom();
    std::int64_t Now() const;

    // Guards the transport and the incoming queue, shared with the keep-alive thread.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::thread keepAlive_;
    bool stopKeepAlive_ = false;
    _ENetHost* host_ = nullptr;
    _ENetPeer* peer_ = nullptr;
    bool transportUp_ = false;
    std::optional<msg::Refused> refused_;
    std::int64_t connectSentMs_ = 0;
    std::atomic<int> rttMs_{-1};
    std::deque<Incoming> queue_;
    std::uint64_t generation_ = 0;

    State state_ = State::Disconnected;
    bool offline_ = false;
    bool running_ = true;
    bool arrivalPending_ = false;
    bool paused_ = false;
    std::int64_t pausedAtMs_ = 0;
    double backgroundTimeoutMs_ = 60000;
    int transportTimeoutMs_ = 0;
    std::int64_t lastPingMs_ = 0;
    std::string appVersion_;
    std::string playerId_;
    std::string token_;
    std::string region_;
    std::string address_;
    std::string lobby_;
    msg::Stats stats_;
    ValueMap localProperties_;
    RoomState room_;
    std::int64_t localActor_ = 0;
    bool handingOver_ = false;
    std::unique_ptr<OfflineRoom> offlineRoom_;
    int serializationRate_ = 0;
    int sendRate_ = 0;
    std::vector<PendingSend> pendingSends_;
    std::int64_t lastSendTurnMs_ = 0;
    std::map<std::int64_t, std::int64_t> lastTransformMs_;

    ClientStorage* storage_ = nullptr;
    Discovery discovery_ = Discovery::None;
    bool viaMemory_ = false;
    int regionTimeoutMs_ = 1000;
    RegionPinger pinger_;
};

}  // namespace rooms
