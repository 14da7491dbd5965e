/*
 * Takes a player from sign-in details to a room, and back home when that fails. Init subscribes
 * the handlers and fills in the address, so it has to run before connect. From there the client's
 * reports drive the flow: OnConnectedToMaster calls JoinOrCreate, which sends one room request
 * chosen by GameManager::friendMatch, and a failed search comes back to it with a wider rankRange.
 * Other failures go through RoomRequestFailed to OnDisconnected, the common end that shows the
 * waiting DisconnectMessage and resets the match.
 */
#include "game/match/NetworkManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "engine/core/Log.h"
#include "game/common/DateTime.h"
#include "game/common/LanguageHelper.h"
#include "game/match/FriendMatchPhase.h"
#include "game/match/GameManager.h"
#include "game/progression/DataManager.h"
#include "game/storage/LocalDataManager.h"
#include "game/ui/ViewManager.h"

namespace zephurra {
namespace {

constexpr int kSlowPingMs = 100;  // measure the regions again next time
// Only a ping above this ends the attempt: 250 still goes on, 251 does not.
constexpr int kTooSlowPingMs = 250;
// The last width of the rating search; when it finds nothing, a new room is created.
constexpr int kWidestRange = 1000;
constexpr const char* kFriendRoomPrefix = "FRIEND";

struct Address {
    std::string host;
    int port = 0;
};

// Splits at the last colon, so the host itself may contain colons. "host:5055" gives host and
// 5055, while ":5055", "host:", "host:50x" and "host:70000" give nothing.
std::optional<Address> ParseAddress(const std::string& text) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return std::nullopt;
    int port = 0;
    const char* first = text.data() + colon + 1;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, port);
    if (error != std::errc() || end != last || first == last || port < 1 || port > 65535)
        return std::nullopt;
    return Address{text.substr(0, colon), port};
}

// The rating cut toward zero. Out-of-range ratings are clamped rather than converted (that
// conversion is undefined), and a rating that is not a number counts as 0.
std::int32_t RatingCut(double rating) {
    // NaN would fail both limit checks below and reach the cast, so it is caught first.
    if (std::isnan(rating))
        return 0;
    // 1499.9 becomes 1499 and -3.7 becomes -3.
    const double cut = std::trunc(rating);
    if (cut >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (cut <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(cut);
}

std::string FriendRoomName() {
    return kFriendRoomPrefix + GameManager::friendMatchRoomName;
}

ViewManager* Views() {
    return ViewManager::instance();
}

void ShowOkDialog(const std::string& message) {
    if (ViewManager* views = Views())
        views->ShowMessageDialog(message, nullptr, "OK", "", true);
}

// A friend room's own dialog says why creating or entering it failed.
bool FriendDialogSaysWhy() {
    return GameManager::friendMatch == FriendMatchPhase::CREATE_ROOM ||
           GameManager::friendMatch == FriendMatchPhase::ENTER_ROOM;
}

// The service's reason is shown when the connection ends, as other refusals are shown,
// unless a message is already waiting.
void TellAtTheEnd(const std::string& reason) {
    if (reason.empty() || !NetworkManager::DisconnectMessage.empty())
        return;
    NetworkManager::DisconnectMessage =
        LanguageHelper::GetText(TextType::MessageErrorOccurred) + "\n" + reason;
}

}  // namespace

// Keeps the room client's remembered best region in the device's save store.
class NetworkManager::RegionStorage : public rooms::ClientStorage {
  public:
    std::optional<std::string> Get(const std::string& key) const override {
        return LocalDataManager::Store().Get<std::string>(key);
    }
    void Set(const std::string& key, const std::string& value) override {
        LocalDataManager::Store().SetString(key, value);
    }
    void Forget(const std::string& key) override { LocalDataManager::Store().DeleteKey(key); }
};

// Both room creation and the random search use this name, so players are matched only under the
// same SERVER_VERSION.
std::string NetworkManager::LobbyName() {
    return "Lobby" + SERVER_VERSION;
}

// Builds the search for waiting rooms of this mode whose C2 lies near the rating. Mode 0, rating
// 1520.7 and range 50 give "C0 = 0 AND C1 = 0 AND C2 >= 1470 AND C2 < 1570"; the upper end is
// exclusive, and a rating of 30 gets a lower end of 0.
std::string NetworkManager::MatchmakingFilter(GameMode mode, double rating, int range) {
    // Held in 64 bits because RatingCut may return the largest 32-bit value, and adding the range
    // to that would overflow.
    const std::int64_t r = RatingCut(rating);
    const std::int64_t lo = std::max<std::int64_t>(0, r - range);
    const std::int64_t hi = r + range;
    return fmt::format("C0 = {} AND C1 = 0 AND C2 >= {} AND C2 < {}", static_cast<int>(mode), lo,
                       hi);
}

// Changes the stage every five minutes in a cycle of three: minutes 0-4 give 1, 5-9 give 2, 10-14
// give 3, and 15 starts again at 1.
int NetworkManager::StageIdForMinute(int minute) {
    return minute / 5 % 3 + 1;
}

// Up to 15 significant digits without trailing zeros, so 1500.0 is sent as "1500".
std::string NetworkManager::DoubleText(double value) {
    return fmt::format("{:.15G}", value);
}

// Returns an empty string both when the property is absent and when it does not hold text.
std::string NetworkManager::NickName(const rooms::RoomPlayer& player) {
    const auto it = player.properties.find(kNickNameKey);
    const std::string* name = it != player.properties.end() ? it->second.AsString() : nullptr;
    return name != nullptr ? *name : std::string();
}

std::string NetworkManager::LocalNickName() {
    return DataManager::DisplayName.value_or("");
}

NetworkManager::NetworkManager() = default;
// RegionStorage is defined in this file, so the destructor is placed here, where the full type is
// known.
NetworkManager::~NetworkManager() = default;

void NetworkManager::SetRoomCredentials(std::string playerId, std::string token) {
    playerId_ = std::move(playerId);
    token_ = std::move(token);
}

void NetworkManager::Init() {
    // An address set beforehand wins, then a non-empty environment variable, then the built-in
    // default.
    if (roomsAddress.empty()) {
        const char* fromEnvironment = std::getenv(kRoomsAddressVariable);
        roomsAddress = fromEnvironment != nullptr && *fromEnvironment != '\0'
                           ? fromEnvironment
                           : kDefaultRoomsAddress;
    }
    regionStorage_ = std::make_unique<RegionStorage>();
    // The client gets a bare pointer while this object keeps ownership, so OnDestroy has to detach
    // it.
    client_->SetStorage(regionStorage_.get());

    // Dropping earlier subscriptions keeps a second Init from handling each report twice.
    reports_.RemoveAll();
    reports_.Add(client_->onConnectedToMaster, [this] { OnConnectedToMaster(); });
    reports_.Add(client_->onJoinedRoom, [this](const rooms::RoomState&) { OnJoinedRoom(); });
    reports_.Add(client_->onJoinRoomFailed,
                 [this](rooms::ErrorCode, const std::string& reason) { OnJoinRoomFailed(reason); });
    reports_.Add(client_->onJoinRandomFailed,
                 [this](rooms::ErrorCode code, const std::string& reason) {
                     OnJoinRandomFailed(code, reason);
                 });
    reports_.Add(client_->onCreateRoomFailed, [this](rooms::ErrorCode, const std::string& reason) {
        OnCreateRoomFailed(reason);
    });
    reports_.Add(client_->onDisconnected,
                 [this](rooms::DisconnectCause cause, rooms::ErrorCode, const std::string& reason) {
                     OnDisconnected(cause, reason);
                 });
}

void NetworkManager::Start() {
    sendRate = 16;
    sendRateOnSerialize = 16;
    // Requests leave together in send turns; transforms are thinned per object.
    client_->SetSendRate(sendRate);
    client_->SetSerializationRate(sendRateOnSerialize);
}

// Has to keep running after a disconnect too, because the end of the connection is reported from
// this call.
void NetworkManager::Update() {
    client_->Service();
}

void NetworkManager::OnApplicationPause(bool paused) {
    client_->SetPaused(paused);
}

void NetworkManager::OnDestroy() {
    // The managers these reports reach may already be gone.
    reports_.RemoveAll();
    // Comes after RemoveAll, so this disconnect does not reach OnDisconnected.
    client_->Disconnect();
    client_->SetStorage(nullptr);
}

// A pingSource, when set, replaces the measured time everywhere, including the speed limits in
// JoinOrCreate and OnConnectedToMaster.
int NetworkManager::ping() const {
    return pingSource ? pingSource() : client_->RoundTripMs();
}

void NetworkManager::connect() {
    // TellAtTheEnd keeps the first message it finds, so one left from an earlier attempt would
    // hide the new reason.
    DisconnectMessage.clear();
    client_->SetBackgroundTimeoutSeconds(10);
    if (ViewManager* views = Views())
        views->ShowLoading(true);
    const std::optional<Address> address = ParseAddress(roomsAddress);
    // A malformed address and a refused start share this branch. If the client is still connected,
    // OnDisconnected is not called here, because its report will come from that connection.
    if (!address || !client_->ConnectToBestRegion(address->host, address->port, SERVER_VERSION,
                                                  playerId_, token_)) {
        engine::Log::Error("connect: cannot connect to the room service at " + roomsAddress);
        // Nothing will report an end for a connection that never started.
        if (!client_->IsConnected())
            OnDisconnected(rooms::DisconnectCause::ConnectFailed, "no connection started");
    }
}

void NetworkManager::Disconnect(bool backToHome) {
    if (NetworkManager* self = instance(); self != nullptr && self->client_->IsConnected())
        self->client_->Disconnect();
    // The home view is requested at once, without waiting for the disconnect report, and even when
    // there was no connection to end.
    if (backToHome) {
        if (ViewManager* views = Views())
            views->changeView(VIEW::HomeView);
    }
}

void NetworkManager::LaeveRoom() {
    if (NetworkManager* self = instance(); self != nullptr && !self->client_->LeaveRoom())
        engine::Log::Warning("LaeveRoom: not in a room");
}

// Sends the whole PlayerCustomProps map. Only the ping goes as a number; rank, level and both
// rating values go as text, so readers have to parse them.
void NetworkManager::updatePlayerProperties() {
    PlayerCustomProps["pn"] = rooms::Value(ping());
    PlayerCustomProps["rn"] = rooms::Value(std::to_string(DataManager::rank()));
    PlayerCustomProps["lv"] = rooms::Value(std::to_string(DataManager::lv));
    PlayerCustomProps["r"] = rooms::Value(DoubleText(DataManager::glickoPlayer.Rating));
    PlayerCustomProps["d"] = rooms::Value(DoubleText(DataManager::glickoPlayer.RatingDeviation));
    // An empty name leaves the key alone, so a name stored earlier stays in the map.
    if (const std::string name = LocalNickName(); !name.empty())
        PlayerCustomProps[kNickNameKey] = rooms::Value(name);
    if (!client_->SetLocalPlayerProperties(PlayerCustomProps))
        engine::Log::Warning("updatePlayerProperties: not connected");
}

void NetworkManager::CreateRoom(const std::string& roomName, bool createOrJoin) {
    // localMinuteSource, when set, takes the place of the device clock in choosing the stage.
    const int minute = localMinuteSource
                           ? localMinuteSource()
                           : CivilTime::Local(std::chrono::system_clock::now()).minute;
    sg = StageIdForMinute(minute);
    // The same cut as in MatchmakingFilter, so a room's C2 and a searcher's range are compared on
    // equal terms.
    const std::int32_t c2 = RatingCut(DataManager::glickoPlayer.Rating);

    rooms::RoomOptions options;
    options.maxPlayers = kMaxPlayers;
    options.playerTtlMs = 0;
    options.emptyRoomTtlMs = 0;
    // Friend rooms are hidden and entered by name; only rooms from the open search are visible.
    options.visible = GameManager::friendMatch == FriendMatchPhase::NO;
    options.open = true;
    options.customProperties = {
        {"C0", rooms::Value(static_cast<int>(searchGameMode))},
        {"C1", rooms::Value(0)},
        {"C2", rooms::Value(c2)},
        {"sg", rooms::Value(sg)},
        {"s0", rooms::Value(0)},
        {"s1", rooms::Value(0)},
    };
    // The three keys that MatchmakingFilter tests; keep the two in step.
    options.lobbyKeys = {"C0", "C1", "C2"};
    options.lobby = LobbyName();

    engine::Log::Info(fmt::format("CreateRoom stage={} C2={}", sg, c2));
    if (!client_->CreateRoom(roomName, options, createOrJoin))
        RequestNotSent("CreateRoom");
}

// Runs after each connection and again for each widening of the search, so the ping is checked and
// the player properties are sent anew every time.
void NetworkManager::JoinOrCreate() {
    if (ping() > kTooSlowPingMs) {
        // Set before Disconnect, so that OnDisconnected finds the message and shows it.
        DisconnectMessage = LanguageHelper::GetText(TextType::MessageSlowConnection);
        Disconnect(true);
        return;
    }
    updatePlayerProperties();
    switch (GameManager::friendMatch) {
        case FriendMatchPhase::CREATE_ROOM:
            CreateRoom(FriendRoomName(), false);
            break;
        case FriendMatchPhase::ENTER_ROOM:
            if (!client_->JoinRoom(FriendRoomName()))
                RequestNotSent("JoinRoom");
            break;
        case FriendMatchPhase::IN_ROOM:
            // Passes true for createOrJoin, unlike CREATE_ROOM: a player coming back may find the
            // room already made by another member, and that must not count as a failure.
            CreateRoom(FriendRoomName(), true);
            break;
        case FriendMatchPhase::NO: {
            const std::string filter =
                MatchmakingFilter(searchGameMode, DataManager::glickoPlayer.Rating, rankRange);
            engine::Log::Info("JoinRandomRoom " + filter);
            if (!client_->JoinRandomRoom(LobbyName(), filter))
                RequestNotSent("JoinRandomRoom");
            break;
        }
    }
}

void NetworkManager::OnConnectedToMaster() {
    const rooms::msg::Stats& counts = client_->Counts();
    const int pingMs = ping();
    engine::Log::Info(fmt::format(
        "OnConnectedToMaster ping={} userId={} region={} rooms={} players={} inRooms={} "
        "onMaster={}",
        pingMs, playerId_, client_->Region(), counts.rooms, counts.players, counts.playersInRooms,
        counts.playersOnMaster));
    // Drops the region from the field, the local data and the client. The present connection
    // carries on, so a ping from 100 to 250 still leads to a room.
    if (pingMs >= kSlowPingMs) {
        regionStr.clear();
        LocalDataManager::roomRegion("");
        client_->ForgetBestRegion();
    }
    // Every new connection starts the search narrow again, whatever width the last one reached.
    rankRange = 50;
    JoinOrCreate();
}

void NetworkManager::OnJoinedRoom() {
    // Offline, the room gets its starting properties here, with the debug stage and without C2,
    // which only the search filter uses.
    if (client_->OfflineMode()) {
        client_->SetRoomProperties({{"C0", rooms::Value(static_cast<int>(searchGameMode))},
                                    {"C1", rooms::Value(0)},
                                    {"s0", rooms::Value(0)},
                                    {"s1", rooms::Value(0)},
                                    {"sg", rooms::Value(DEBUG_STAGE_ID)}});
    }
    engine::Log::Info("OnJoinedRoom " + client_->Room().name);
    // From here on a lost connection leads to the home view instead of the "unable to create" or
    // "unable to enter" dialog, and the next JoinOrCreate takes the create-or-join path.
    if (GameManager::friendMatch != FriendMatchPhase::NO)
        GameManager::friendMatch = FriendMatchPhase::IN_ROOM;
}

void NetworkManager::OnJoinRoomFailed(const std::string& reason) {
    engine::Log::Info("OnJoinRoomFailed " + reason);
    if (!FriendDialogSaysWhy())
        TellAtTheEnd(reason);
    RoomRequestFailed(reason);
}

void NetworkManager::OnJoinRandomFailed(rooms::ErrorCode code, const std::string& reason) {
    engine::Log::Info(fmt::format("OnJoinRandomFailed rankRange={} {}", rankRange, reason));
    // A refused filter or a full server is no reason to look wider or to open a room.
    if (code != rooms::ErrorCode::NoMatchingRoom) {
        TellAtTheEnd(reason);
        RoomRequestFailed(reason);
        return;
    }
    // Even the widest search found no room, so this player opens one, with an empty room name.
    if (rankRange >= kWidestRange) {
        CreateRoom("", false);
        return;
    }
    // The widths run 50, 100, 200, 400, 1000: 200 is not above 200 and still doubles, while 400
    // jumps to the widest. That makes five searches before a room is created.
    rankRange = rankRange > 200 ? kWidestRange : rankRange * 2;
    JoinOrCreate();
}

void NetworkManager::OnCreateRoomFailed(const std::string& reason) {
    engine::Log::Info("OnCreateRoomFailed " + reason);
    if (!FriendDialogSaysWhy())
        TellAtTheEnd(reason);
    RoomRequestFailed(reason);
}

// Ends the attempt through exactly one route to OnDisconnected: by the client's report while
// connected, or by a direct call otherwise. Doing both would show the dialogs and reset the match
// twice.
void NetworkManager::RoomRequestFailed(const std::string& reason) {
    if (client_->IsConnected()) {
        // The end of the connection is reported in the next service call.
        client_->Disconnect();
        return;
    }
    // Nothing is left to report an end.
    OnDisconnected(rooms::DisconnectCause::ClientDisconnect, reason);
}

// For requests the client declined to send; it ends the attempt here instead of waiting for an
// answer to a request that never left.
void NetworkManager::RequestNotSent(const std::string& operation) {
    const std::string reason = operation + ": not on the master server";
    engine::Log::Warning(reason);
    RoomRequestFailed(reason);
}

void NetworkManager::OnDisconnected(rooms::DisconnectCause cause, const std::string& reason) {
    engine::Log::Info("OnDisconnected " + reason);
    // The server's own word on why it ended the connection ("server full", a bad token).
    if (cause == rooms::DisconnectCause::Refused)
        TellAtTheEnd(reason);
    ViewManager* views = Views();
    if (views != nullptr)
        views->ShowLoading(false);
    // In CONTINUE the result screen stays up, so neither the view change nor the friend room
    // dialogs apply.
    if (GameManager::currenGameState() != GameState::CONTINUE) {
        if (GameManager::friendMatch == FriendMatchPhase::CREATE_ROOM) {
            ShowOkDialog(LanguageHelper::GetText(TextType::MessageUnableCreateRoom));
        } else if (GameManager::friendMatch == FriendMatchPhase::ENTER_ROOM) {
            ShowOkDialog(LanguageHelper::GetText(TextType::MessageUnableEnterRoom));
        } else if (views != nullptr) {
            views->changeView(VIEW::HomeView);
        }
    }
    // Shown in any state, CONTINUE included, and then cleared so that the next disconnect does not
    // repeat it.
    if (!DisconnectMessage.empty()) {
        ShowOkDialog(DisconnectMessage);
        DisconnectMessage.clear();
    }
    // Comes last because the branches above still read the match state and the friend phase.
    if (GameManager* game = GameManager::instance())
        game->Reset();
}

}  // namespace zephurra
