#pragma once

#include <enet/enet.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "services/rooms/protocol/Messages.h"

namespace rooms::test {

// A bare protocol client for the server tests: one ENet host with one peer, an
// inbox of decoded messages, and waits bounded in time.
class TestClient {
  public:
    TestClient();
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    bool ConnectTransport(int port);
    // Transport connect plus Connect; true when Connected arrives.
    bool Login(int port, const std::string& playerId, const std::string& token,
               const std::string& appVersion = "1.01");

    template <typename M>
    void Send(const M& m) {
        SendBytes(msg::Encode(m), M::kChannel);
    }
    void SendBytes(const std::vector<std::uint8_t>& bytes, int channel);

    // Services the connection for up to ms milliseconds.
    void Pump(int ms);

    // Waits for the first message of type M and removes it from the inbox.
    template <typename M>
    std::optional<M> Expect(int timeoutMs = 2000) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (true) {
            for (auto it = inbox_.begin(); it != inbox_.end(); ++it) {
                if (const M* m = std::get_if<M>(&*it)) {
                    M copy = *m;
                    inbox_.erase(it);
                    return copy;
                }
            }
            if (std::chrono::steady_clock::now() >= deadline || disconnected_) {
                return std::nullopt;
            }
            Pump(5);
        }
    }

    // Every message of type M received so far (kept in the inbox), in arrival order.
    template <typename M>
    std::vector<M> All() const {
        std::vector<M> out;
        for (const auto& item : inbox_) {
            if (const M* m = std::get_if<M>(&item)) {
                out.push_back(*m);
            }
        }
        return out;
    }

    // Waits until `count` messages of type M have arrived.
    template <typename M>
    std::vector<M> Collect(std::size_t count, int timeoutMs = 3000) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (All<M>().size() < count && std::chrono::steady_clock::now() < deadline &&
               !disconnected_) {
            Pump(5);
        }
        return All<M>();
    }

    bool WaitDisconnected(int timeoutMs);
    bool Disconnected() const { return disconnected_; }
    void Clear() { inbox_.clear(); }

  private:
    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
    bool disconnected_ = false;
    std::vector<msg::Message> inbox_;
};

}  // namespace rooms::test
