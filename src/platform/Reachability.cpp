#include "platform/Reachability.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace platform {
namespace {

struct State {
    std::mutex mutex;
    std::optional<bool> override;
    std::string host;
    std::uint16_t port = 0;
    std::chrono::milliseconds timeout = Reachability::kDefaultProbeTimeout;
};

State& Shared() {
    static State state;
    return state;
}

bool ConnectOne(const addrinfo& address, std::chrono::milliseconds timeout) {
    const int fd =
        socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC, address.ai_protocol);
    if (fd < 0)
        return false;
    bool connected = false;
    const int flags = fcntl(fd, F_GETFL, 0);
    if (flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0) {
        if (connect(fd, address.ai_addr, address.ai_addrlen) == 0) {
            connected = true;
        } else if (errno == EINPROGRESS) {
            pollfd waiting{fd, POLLOUT, 0};
            if (poll(&waiting, 1, static_cast<int>(timeout.count())) == 1) {
                int socketError = 0;
                socklen_t length = sizeof socketError;
                connected = getsockopt(fd, SOL_SOCKET, SO_ERROR, &socketError, &length) == 0 &&
                            socketError == 0;
            }
        }
    }
    close(fd);
    return connected;
}

}  // namespace

bool Reachability::IsReachable() {
    std::string host;
    std::uint16_t port = 0;
    std::chrono::milliseconds timeout{};
    {
        State& state = Shared();
        std::lock_guard lock(state.mutex);
        if (state.override)
            return *state.override;
        host = state.host;
        port = state.port;
        timeout = state.timeout;
    }
    if (!host.empty())
        return CanConnect(host, port, timeout);
    return HasNonLoopbackInterface();
}

void Reachability::SetOverride(std::optional<bool> reachable) {
    State& state = Shared();
    std::lock_guard lock(state.mutex);
    state.override = reachable;
}

std::optional<bool> Reachability::Override() {
    State& state = Shared();
    std::lock_guard lock(state.mutex);
    return state.override;
}

void Reachability::SetProbeTarget(std::string host, std::uint16_t port,
                                  std::chrono::milliseconds timeout) {
    State& state = Shared();
    std::lock_guard lock(state.mutex);
    state.host = std::move(host);
    state.port = port;
    state.timeout = timeout;
}

bool Reachability::CanConnect(const std::string& host, std::uint16_t port,
                              std::chrono::milliseconds timeout) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr)
        return false;
    bool connected = false;
    for (const addrinfo* address = found; address != nullptr && !connected;
         address = address->ai_next)
        connected = ConnectOne(*address, timeout);
    freeaddrinfo(found);
    return connected;
}

bool Reachability::HasNonLoopbackInterface() {
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return false;
    bool found = false;
    for (const ifaddrs* entry = interfaces; entry != nullptr && !found; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr)
            continue;
        const int family = entry->ifa_addr->sa_family;
        const bool up = (entry->ifa_flags & IFF_UP) != 0 && (entry->ifa_flags & IFF_RUNNING) != 0;
        const bool loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        found = up && !loopback && (family == AF_INET || family == AF_INET6);
    }
    freeifaddrs(interfaces);
    return found;
}

}  // namespace platform
