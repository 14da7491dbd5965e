/*
 * Drives one ENet connection to a server on loopback without any thread of its own. Nothing can be
 * sent before ConnectTransport has set the peer, and later traffic is read only while Pump runs.
 * Pump decodes packets into the inbox, where the waiting templates look for messages by type, and
 * a disconnect event sets the flag that ends those waits early.
 */
#include "TestClient.h"

namespace rooms::test {

TestClient::TestClient() {
    // The function-local static runs enet_initialize once per process, however many clients the
    // tests create.
    static const bool initialised = enet_initialize() == 0;
    (void)initialised;
    host_ = enet_host_create(nullptr, 1, msg::kChannelCount, 0, 0);
}

TestClient::~TestClient() {
    // Pump clears the peer when the server ends the link, so the notice goes out only on a link
    // still open.
    if (peer_ != nullptr && !disconnected_) {
        enet_peer_disconnect_now(peer_, 0);
    }
    if (host_ != nullptr) {
        enet_host_destroy(host_);
    }
}

bool TestClient::ConnectTransport(int port) {
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = static_cast<enet_uint16>(port);
    peer_ = enet_host_connect(host_, &address, msg::kChannelCount, 0);
    if (peer_ == nullptr) {
        return false;
    }
    ENetEvent event;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < deadline) {
        if (enet_host_service(host_, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_CONNECT) {
            return true;
        }
    }
    return false;
}

bool TestClient::Login(int port, const std::string& playerId, const std::string& token,
                       const std::string& appVersion) {
    if (!ConnectTransport(port)) {
        return false;
    }
    msg::Connect connect;
    connect.protocolVersion = msg::kProtocolVersion;
    connect.appVersion = appVersion;
    connect.playerId = playerId;
    connect.token = token;
    Send(connect);
    return Expect<msg::Connected>().has_value() && Expect<msg::Stats>().has_value();
}

void TestClient::SendBytes(const std::vector<std::uint8_t>& bytes, int channel) {
    if (peer_ == nullptr) {
        return;
    }
    const enet_uint32 flags = channel == msg::kReliableChannel ? ENET_PACKET_FLAG_RELIABLE : 0;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
    // ENet takes ownership of the packet only when the send succeeds, so a refused packet has to
    // be destroyed here.
    if (enet_peer_send(peer_, static_cast<enet_uint8>(channel), packet) != 0) {
        enet_packet_destroy(packet);
    }
    enet_host_flush(host_);
}

void TestClient::Pump(int ms) {
    ENetEvent event;
    int wait = ms;
    while (enet_host_service(host_, &event, static_cast<enet_uint32>(wait)) > 0) {
        // Only the first call blocks. Pump(5) waits up to 5 ms for one event, then takes whatever
        // else is ready without waiting.
        wait = 0;
        if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            auto decoded = msg::Decode(event.packet->data, event.packet->dataLength);
            if (decoded) {
                inbox_.push_back(decoded.Take());
            }
            enet_packet_destroy(event.packet);
        } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
            disconnected_ = true;
            // With the peer cleared, later SendBytes calls return without sending.
            peer_ = nullptr;
            return;
        }
    }
}

bool TestClient::WaitDisconnected(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!disconnected_ && std::chrono::steady_clock::now() < deadline) {
        Pump(5);
    }
    return disconnected_;
}

}  // namespace rooms::test
