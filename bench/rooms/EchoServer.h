#pragma once

#include <enet/enet.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace rooms::bench {

// The raw transport baseline: a bare ENet host with the room server's loop shape
// (one thread, 5 ms service waits, the same peer limit and socket buffers) that groups peers by
// arrival order and relays what one sends to its group the way a room would: unreliable to the
// others, reliable to everyone including the sender. What the room server costs on top of this is
// the protocol, the rooms and their checks.
class EchoServer {
  public:
    EchoServer(std::string bind, int port, int groupSize, std::size_t maxPeers,
               int socketBufferBytes);
    ~EchoServer();
    EchoServer(const EchoServer&) = delete;
    EchoServer& operator=(const EchoServer&) = delete;

    // Empty on success, otherwise why the socket could not be bound.
    std::string Start();
    int BoundPort() const { return boundPort_; }
    // Serves until stop is set or maxMs have passed.
    void Run(const std::atomic<bool>& stop, std::int64_t maxMs);

  private:
    void OnConnect(ENetPeer* peer);
    void OnReceive(ENetPeer* peer, const ENetPacket& packet, int channel);
    void OnDisconnect(ENetPeer* peer);

    std::string bind_;
    int port_;
    int groupSize_;
    std::size_t maxPeers_;
    int socketBufferBytes_;
    int boundPort_ = 0;
    ENetHost* host_ = nullptr;
    std::uint32_t arrivals_ = 0;
    std::vector<std::vector<ENetPeer*>> groups_;
};

}  // namespace rooms::bench
