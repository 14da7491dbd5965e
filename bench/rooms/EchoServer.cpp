/*
 * Runs an ENet host that puts peers into groups as they connect and relays packets within a group.
 * Start must succeed before Run, which drives the host on the calling thread and passes events to
 * the handlers, so groups_ needs no lock. A peer's data pointer leads from an event to its group,
 * and channel 0 is the reliable one.
 */
#include "EchoServer.h"

#include <algorithm>
#include <chrono>

#include "RawPacket.h"

namespace rooms::bench {

namespace {

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Peers carry their group number + 1 in their data pointer; 0 means none yet.
std::uintptr_t GroupTag(const ENetPeer* peer) {
    return reinterpret_cast<std::uintptr_t>(peer->data);
}

}  // namespace

// The group size is raised to at least 1 because OnConnect divides by it.
EchoServer::EchoServer(std::string bind, int port, int groupSize, std::size_t maxPeers,
                       int socketBufferBytes)
    : bind_(std::move(bind)),
      port_(port),
      groupSize_(std::max(1, groupSize)),
      maxPeers_(maxPeers),
      socketBufferBytes_(socketBufferBytes) {}

EchoServer::~EchoServer() {
    if (host_ != nullptr) {
        enet_host_destroy(host_);
    }
}

std::string EchoServer::Start() {
    if (enet_initialize() != 0) {
        return "ENet could not be initialised";
    }
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, bind_.c_str()) != 0) {
        return "bad bind address " + bind_;
    }
    address.port = static_cast<enet_uint16>(port_);
    // Two channels are opened, and the zeros set no bandwidth limit in either direction.
    host_ = enet_host_create(&address, maxPeers_, 2, 0, 0);
    if (host_ == nullptr) {
        return "cannot bind " + bind_ + ":" + std::to_string(port_);
    }
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_RCVBUF, socketBufferBytes_);
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_SNDBUF, socketBufferBytes_);
    ENetAddress bound{};
    // The port is read back from the socket, so with port 0 BoundPort gives the one the system
    // chose.
    enet_socket_get_address(host_->socket, &bound);
    boundPort_ = bound.port;
    return {};
}

void EchoServer::Run(const std::atomic<bool>& stop, std::int64_t maxMs) {
    const std::int64_t deadline = NowMs() + maxMs;
    ENetEvent event;
    while (!stop.load() && NowMs() < deadline) {
        // This call waits for traffic; the inner loop then takes the events already queued without
        // waiting again.
        int status = enet_host_service(host_, &event, 5);
        while (status > 0) {
            switch (event.type) {
                case ENET_EVENT_TYPE_CONNECT:
                    OnConnect(event.peer);
                    break;
                case ENET_EVENT_TYPE_RECEIVE:
                    OnReceive(event.peer, *event.packet, event.channelID);
                    // A received packet belongs to the receiver. OnReceive copies its bytes into a
                    // new one, so it can go here.
                    enet_packet_destroy(event.packet);
                    break;
                case ENET_EVENT_TYPE_DISCONNECT:
                    OnDisconnect(event.peer);
                    break;
                case ENET_EVENT_TYPE_NONE:
                    break;
            }
            status = enet_host_check_events(host_, &event);
        }
    }
    // enet_peer_disconnect_now raises no disconnect event, so OnDisconnect does not change a group
    // while it is being walked.
    for (auto& group : groups_) {
        for (ENetPeer* peer : group) {
            enet_peer_disconnect_now(peer, 0);
        }
    }
    enet_host_flush(host_);
}

void EchoServer::OnConnect(ENetPeer* peer) {
    // With groupSize_ 4, arrivals 0 to 3 get group 0 and arrival 4 gets group 1. The counter never
    // goes down, so the place of a peer that left is not filled again.
    const std::uint32_t group = arrivals_++ / static_cast<std::uint32_t>(groupSize_);
    if (groups_.size() <= group) {
        groups_.resize(group + 1);
    }
    groups_[group].push_back(peer);
    peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(group) + 1);
    enet_peer_timeout(peer, 0, 5000, 15000);
    RawPacket welcome;
    welcome.kind = RawPacket::Welcome;
    // The sender field carries the group number in this message.
    welcome.sender = group;
    const auto bytes = welcome.Encode(RawPacket::kMinSize);
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    // ENet takes the packet over only when the send succeeds.
    if (enet_peer_send(peer, 0, packet) != 0) {
        enet_packet_destroy(packet);
    }
}

void EchoServer::OnReceive(ENetPeer* peer, const ENetPacket& in, int channel) {
    const std::uintptr_t tag = GroupTag(peer);
    if (tag == 0) {
        return;
    }
    const bool reliable = channel == 0;
    // One packet serves the whole group; ENet counts a reference for each queued send and frees it
    // after the last.
    ENetPacket* packet =
        enet_packet_create(in.data, in.dataLength, reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    for (ENetPeer* member : groups_[tag - 1]) {
        if (reliable || member != peer) {
            enet_peer_send(member, static_cast<enet_uint8>(channel), packet);
        }
    }
    // Nobody took the packet, as when an unreliable one comes from a peer alone in its group, so
    // it is freed here.
    if (packet->referenceCount == 0) {
        enet_packet_destroy(packet);
    }
}

void EchoServer::OnDisconnect(ENetPeer* peer) {
    const std::uintptr_t tag = GroupTag(peer);
    if (tag == 0) {
        return;
    }
    auto& group = groups_[tag - 1];
    // Only the peer is removed. An emptied group keeps its slot, because the tags of the other
    // peers are positions in groups_.
    group.erase(std::remove(group.begin(), group.end(), peer), group.end());
    peer->data = nullptr;
}

}  // namespace rooms::bench
