/*
 * Times a connection handshake to every usable address through one ENet host and keeps the results
 * after the host is gone. Start opens the connections, Service collects their events, and pending_
 * counts the peers still unanswered. peers_ and results_ share their indices with the input lists;
 * a null peer means that entry is finished or never started.
 */
#include "services/rooms/client/RegionPinger.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "services/rooms/protocol/Messages.h"

namespace rooms {

RegionPinger::RegionPinger() {
    // A function-local static, so ENet is initialised once per process however many pingers exist.
    static const bool initialised = enet_initialize() == 0;
    (void)initialised;
    clock = []() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
}

RegionPinger::~RegionPinger() {
    Close();
}

void RegionPinger::Cancel() {
    pending_ = 0;
    Close();
}

void RegionPinger::Close() {
    for (ENetPeer* peer : peers_) {
        if (peer != nullptr) {
            enet_peer_disconnect_now(peer, 0);
        }
    }
    // The host owns the peers' memory, so the pointers are dropped before it is destroyed.
    peers_.clear();
    if (host_ != nullptr) {
        enet_host_flush(host_);
        enet_host_destroy(host_);
        host_ = nullptr;
    }
}

bool RegionPinger::Start(const std::vector<std::string>& names,
                         const std::vector<std::string>& addresses, int timeoutMs) {
    Close();
    results_.clear();
    pending_ = 0;
    const std::size_t count = std::min(names.size(), addresses.size());
    if (count == 0) {
        return false;
    }
    host_ = enet_host_create(nullptr, count, msg::kChannelCount, 0, 0);
    if (host_ == nullptr) {
        return false;
    }
    startedMs_ = clock();
    deadlineMs_ = startedMs_ + timeoutMs;
    for (std::size_t i = 0; i < count; ++i) {
        Measurement m;
        m.name = names[i];
        m.address = addresses[i];
        ENetPeer* peer = nullptr;
        const std::size_t colon = m.address.rfind(':');
        ENetAddress address{};
        if (colon != std::string::npos &&
            enet_address_set_host(&address, m.address.substr(0, colon).c_str()) == 0) {
            // atoi gives 0 for text that is no number, so "host:abc" fails the range check just as
            // "host:70000" does.
            const int port = std::atoi(m.address.c_str() + colon + 1);
            if (port > 0 && port < 65536) {
                address.port = static_cast<enet_uint16>(port);
                peer = enet_host_connect(host_, &address, msg::kChannelCount, 0);
            }
        }
        if (peer != nullptr) {
            // The index travels in the peer's user data, so Service can find the entry from an
            // event.
            peer->data = reinterpret_cast<void*>(i);
            ++pending_;
        }
        // Pushed even when null: an entry with a bad address stays in the results as unreachable
        // and keeps the indices aligned.
        peers_.push_back(peer);
        results_.push_back(std::move(m));
    }
    return pending_ > 0;
}

void RegionPinger::Service() {
    if (host_ == nullptr || pending_ == 0) {
        return;
    }
    ENetEvent event;
    while (pending_ > 0 && enet_host_service(host_, &event, 0) > 0) {
        const auto index = reinterpret_cast<std::size_t>(event.peer->data);
        if (index >= peers_.size() || peers_[index] == nullptr) {
            continue;
        }
        if (event.type == ENET_EVENT_TYPE_CONNECT) {
            results_[index].reachable = true;
            // Counted up to the Service call that sees the event: started at 1000 and seen at 1045
            // gives 45.
            results_[index].roundTripMs = static_cast<int>(clock() - startedMs_);
        } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            enet_packet_destroy(event.packet);
            continue;
        }
        // Measured (or refused): this peer is done either way.
        if (event.type != ENET_EVENT_TYPE_DISCONNECT) {
            // This raises no disconnect event, so the peer is counted down only once. After a
            // disconnect event the connection has already ended.
            enet_peer_disconnect_now(peers_[index], 0);
        }
        peers_[index] = nullptr;
        --pending_;
    }
    // Checked after the events are drained, so an answer already waiting still counts at the
    // deadline.
    if (pending_ > 0 && clock() >= deadlineMs_) {
        for (ENetPeer*& peer : peers_) {
            if (peer != nullptr) {
                enet_peer_reset(peer);
                peer = nullptr;
            }
        }
        pending_ = 0;
    }
    if (pending_ == 0) {
        Close();
    }
}

std::optional<std::string> RegionPinger::Best() const {
    const Measurement* best = nullptr;
    for (const Measurement& m : results_) {
        // Unreachable entries hold a round trip of 0 and would win without the first test. On a
        // tie the earlier entry stays.
        if (m.reachable && (best == nullptr || m.roundTripMs < best->roundTripMs)) {
            best = &m;
        }
    }
    if (best == nullptr) {
        return std::nullopt;
    }
    return best->name;
}

}  // namespace rooms
