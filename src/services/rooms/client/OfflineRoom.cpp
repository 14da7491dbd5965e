/*
 * Plays the server for one local peer: a request goes into the room rules, and whatever they send
 * comes back through the host callbacks into the client's own queue. Joins are rewritten as
 * creates on the way in, and askedJoin_ lets Send relabel the answer on the way out. This relies
 * on the rules answering before OnMessage returns.
 */
#include "services/rooms/client/OfflineRoom.h"

#include <chrono>
#include <type_traits>

namespace rooms {

namespace {

constexpr PeerId kLocalPeer = 1;
constexpr const char* kOfflineRoomName = "offline";

RulesConfig OfflineConfig() {
    RulesConfig config;
    config.region = "offline";
    return config;
}

// With joinIfExists set, the same request opens the room or re-enters it if it is still there.
msg::CreateRoom OwnRoom(const std::string& name, const std::string& lobby,
                        std::int64_t maxPlayers) {
    msg::CreateRoom create;
    create.name = name.empty() ? kOfflineRoomName : name;
    create.joinIfExists = true;
    create.maxPlayers = maxPlayers;
    create.visible = true;
    create.open = true;
    create.lobby = lobby;
    return create;
}

}  // namespace

Client::OfflineRoom::OfflineRoom(Client& client) : client_(client), rules_(OfflineConfig(), *this) {
    // Called from the body, when askedJoin_ (declared after rules_) is initialised too: Send reads
    // it if the rules answer at once.
    rules_.OnConnected(kLocalPeer);
}

void Client::OfflineRoom::Request(const msg::Message& message) {
    if (const auto* join = std::get_if<msg::JoinRoom>(&message)) {
        askedJoin_ = msg::MessageType::JoinRoom;
        rules_.OnMessage(kLocalPeer, OwnRoom(join->name, client_.lobby_, 0));
    } else if (const auto* random = std::get_if<msg::JoinRandom>(&message)) {
        askedJoin_ = msg::MessageType::JoinRandom;
        // Only the lobby and the player limit carry over; the filter has no other rooms to choose
        // from.
        rules_.OnMessage(kLocalPeer, OwnRoom({}, random->lobby, random->expectedMaxPlayers));
    } else if (const auto* create = std::get_if<msg::CreateRoom>(&message);
               create != nullptr && create->name.empty()) {
        msg::CreateRoom named = *create;
        named.name = kOfflineRoomName;
        rules_.OnMessage(kLocalPeer, named);
    } else {
        rules_.OnMessage(kLocalPeer, message);
    }
    // Later messages, such as those sent during Tick, must keep their own operation.
    askedJoin_.reset();
}

void Client::OfflineRoom::Send(PeerId, const msg::Message& message) {
    msg::Message copy = message;
    if (askedJoin_) {
        const auto asked = static_cast<std::int64_t>(*askedJoin_);
        // While a JoinRoom is pending, operation 10 (CreateRoom) becomes 11; a failure of any
        // other operation keeps its number.
        if (auto* joined = std::get_if<msg::JoinedRoom>(&copy)) {
            joined->operation = asked;
        } else if (auto* failed = std::get_if<msg::OperationFailed>(&copy);
                   failed != nullptr &&
                   failed->operation == static_cast<std::int64_t>(msg::MessageType::CreateRoom)) {
            failed->operation = asked;
        }
    }
    std::lock_guard lock(client_.mutex_);
    // A refusal ends the connection with its cause instead of being queued as a message.
    if (const auto* refused = std::get_if<msg::Refused>(&copy)) {
        client_.refused_ = *refused;
        client_.EndLocked(DisconnectCause::Refused);
        return;
    }
    client_.PushLocked(std::move(copy));
}

void Client::OfflineRoom::SendToMany(std::span<const PeerId> to, const msg::Message& message) {
    for (const PeerId peer : to) {
        Send(peer, message);
    }
}

std::int64_t Client::OfflineRoom::SteadyMs() {
    return client_.Now();
}

std::int64_t Client::OfflineRoom::WallClockMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace rooms
