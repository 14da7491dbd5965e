#pragma once
// NetworkManager: the game's link to the room service. It connects to the best region, puts the
// player into a room (a public one of the searched mode inside a widening rating window, or a
// friend room named by a password), publishes the player's own properties, creates rooms with
// the match's room properties, and turns failures and disconnects into the right screen or
// message. It owns the room client and services it once per frame.

#include <functional>
#include <memory>
#include <string>

#include "game/match/GameMode.h"
#include "game/match/SingletonComponent.h"
#include "game/network/NetworkSession.h"
#include "services/rooms/client/Client.h"

namespace zephurra {

class NetworkManager : public SingletonComponent<NetworkManager> {
  public:
    static inline const std::string SERVER_VERSION = "1.01";
    // Half-width of the rating window of the random join.
    static inline int rankRange = 50;
    static inline GameMode searchGameMode = GameMode::TEAM_MATCH;
    // Shown when the connection next ends, then emptied.
    static inline std::string DisconnectMessage;
    // Stage of the room made in offline mode.
    static inline int DEBUG_STAGE_ID = 3;

    static constexpr const char* kDefaultRoomsAddress = "127.0.0.1:5055";
    static constexpr const char* kRoomsAddressVariable = "ZEPHURRA_ROOMS_ADDRESS";
    static constexpr int kMaxPlayers = 6;

    // "Lobby" + SERVER_VERSION: players of other versions never meet.
    static std::string LobbyName();
    // The random join's filter for a mode, a rating (cut toward zero) and a half-width.
    static std::string MatchmakingFilter(GameMode mode, double rating, int range);
    // Stage 1, 2, 3 in turn, five minutes of the hour each.
    static int StageIdForMinute(int minute);
    // General decimal text of a double, up to 15 significant digits.
    static std::string DoubleText(double value);

    // The room service's name of a player, published with the player's properties under this
    // key when the player has a display name (none reads as the empty name).
    static constexpr const char* kNickNameKey = "nick";
    static std::string NickName(const rooms::RoomPlayer& player);
    // The local player's name: the profile's display name.
    static std::string LocalNickName();

    rooms::ValueMap PlayerCustomProps;
    std::string regionStr;
    // The stage of the room being created.
    int sg = 1;

    // What the room client sends per second, set at Start: send turns for requests, and
    // transform sends per object.
    int sendRate = 0;
    int sendRateOnSerialize = 0;

    // "host:port" of the room server (or of the region directory); "" reads the setting.
    std::string roomsAddress;
    // Who the player is to the room service; the backend sign-in hands these over.
    void SetRoomCredentials(std::string playerId, std::string token);
    // Round trip in milliseconds; defaults to the client's measurement.
    std::function<int()> pingSource;
    // Minute of the device's local clock; defaults to the system clock.
    std::function<int()> localMinuteSource;

    NetworkManager();
    ~NetworkManager() override;

    void Init() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    // The room client keeps the connection alive in the background for its time-out.
    void OnApplicationPause(bool paused) override;

    rooms::Client& client() { return *client_; }
    // The networked objects of the client's room (NetworkObjects reaches it).
    NetworkSession& session() { return *session_; }
    int ping() const;

    void connect();
    static void Disconnect(bool backToHome);
    static void LaeveRoom();
    void updatePlayerProperties();
    // An empty name lets the service choose one.
    void CreateRoom(const std::string& roomName, bool createOrJoin);
    void JoinOrCreate();

    // Reactions to the room service.
    void OnConnectedToMaster();
    void OnJoinedRoom();
    void OnJoinRoomFailed(const std::string& reason);
    // Only "no matching room" widens the window; any other refusal ends the search.
    void OnJoinRandomFailed(rooms::ErrorCode code, const std::string& reason);
    void OnCreateRoomFailed(const std::string& reason);
    // A refusal by the server ("server full", a bad token) is shown with its reason.
    void OnDisconnected(rooms::DisconnectCause cause = rooms::DisconnectCause::ClientDisconnect,
                        const std::string& reason = {});

  private:
    class RegionStorage;

    // A create or join the service refused, or the client could not send: the connection
    // ends, and its end tells the player.
    void RoomRequestFailed(const std::string& reason);
    // The client would not send the request (not on the master server).
    void RequestNotSent(const std::string& operation);

    std::unique_ptr<rooms::Client> client_ = std::make_unique<rooms::Client>();
    // Listens from the start, so no object of a room is missed; goes before the client.
    std::unique_ptr<NetworkSession> session_ = std::make_unique<NetworkSession>(*client_);
    std::unique_ptr<RegionStorage> regionStorage_;
    // After the client: removed before it goes.
    rooms::SignalScope reports_;
    std::string playerId_;
    std::string token_;
};

}  // namespace zephurra
