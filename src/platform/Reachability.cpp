/*
 * Answers whether the network can be reached from a remembered probe result, which one background
 * thread refreshes. IsReachable takes the prober's mutex, reads the override, target and last
 * result, and at most queues a request; the thread copies the target, connects with the mutex
 * released and stores the outcome through Keep. A generation number, raised with each change of
 * target, ties a result to the target it was measured against. Without a target, or before the
 * first result, the interface list decides.
 */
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
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

struct Target {
    std::string host;
    std::uint16_t port = 0;
    std::chrono::milliseconds timeout = Reachability::kDefaultProbeTimeout;
};

// One background prober for the process. Its thread starts with the first request and is
// joined at exit; a probe in flight then finishes within its time-out.
class Prober {
  public:
    ~Prober() {
        {
            // Set under the mutex so that Loop cannot miss it between testing its condition and
            // going to sleep. The scope ends before the join, because Loop needs the mutex to wake
            // and return.
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        if (worker.joinable())
            worker.join();
    }

    // Called with the mutex held. A probe already in flight normally answers the request;
    // after a change of target it does not, and one more is queued.
    void Request(bool evenIfProbing = false) {
        // A request still pending needs no second one: Loop copies the target only when it takes
        // the request up, so it will see the newest.
        if (requested || (probing && !evenIfProbing))
            return;
        requested = true;
        if (!worker.joinable())
            worker = std::thread([this] { Loop(); });
        wake.notify_all();
    }

    // Keeps a result only if the target did not change while it was being probed.
    void Keep(std::uint64_t probedGeneration, bool reachable) {
        if (probedGeneration != generation)
            return;
        last = reachable;
        lastAt = Clock::now();
    }

    // Guards the state below, private flags included. Callers lock it themselves before they touch
    // a field or call Request or Keep.
    std::mutex mutex;
    std::optional<bool> override;
    Target target;
    std::uint64_t generation = 0;
    std::optional<bool> last;
    // Has a meaning only while last holds a value.
    Clock::time_point lastAt;

  private:
    void Loop() {
        std::unique_lock lock(mutex);
        while (true) {
            wake.wait(lock, [this] { return stopping || requested; });
            if (stopping)
                return;
            // Cleared before the connect, not after, so a request that arrives during the probe
            // survives and causes another round.
            requested = false;
            probing = true;
            const Target probed = target;
            const std::uint64_t probedGeneration = generation;
            lock.unlock();
            const bool reachable =
                Reachability::CanConnect(probed.host, probed.port, probed.timeout);
            lock.lock();
            probing = false;
            Keep(probedGeneration, reachable);
        }
    }

    std::condition_variable wake;
    std::thread worker;
    bool requested = false;
    bool probing = false;
    bool stopping = false;
};

Prober& Shared() {
    static Prober prober;
    return prober;
}

// Connects without blocking, so that poll can bound the wait by the time-out. The descriptor is
// closed on success too, as only the outcome matters.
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
            // poll also reports a refused connection as ready, so SO_ERROR has to tell success
            // from failure.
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
    Prober& prober = Shared();
    {
        std::lock_guard lock(prober.mutex);
        if (prober.override)
            return *prober.override;
        if (!prober.target.host.empty()) {
            // A result 999 ms old is returned as it is; at 1000 ms it is still returned, but a new
            // probe is queued first.
            if (!prober.last || Clock::now() - prober.lastAt >= kRefreshInterval)
                prober.Request();
            if (prober.last)
                return *prober.last;
        }
    }
    return HasNonLoopbackInterface();
}

bool Reachability::Probe() {
    Prober& prober = Shared();
    Target target;
    std::uint64_t generation = 0;
    {
        // Target and generation are copied under one lock so that they belong together; the
        // connect then runs without it. The override is not consulted here.
        std::lock_guard lock(prober.mutex);
        target = prober.target;
        generation = prober.generation;
    }
    if (target.host.empty())
        return HasNonLoopbackInterface();
    const bool reachable = CanConnect(target.host, target.port, target.timeout);
    std::lock_guard lock(prober.mutex);
    prober.Keep(generation, reachable);
    return reachable;
}

void Reachability::SetOverride(std::optional<bool> reachable) {
    Prober& prober = Shared();
    std::lock_guard lock(prober.mutex);
    prober.override = reachable;
}

std::optional<bool> Reachability::Override() {
    Prober& prober = Shared();
    std::lock_guard lock(prober.mutex);
    return prober.override;
}

void Reachability::SetProbeTarget(std::string host, std::uint16_t port,
                                  std::chrono::milliseconds timeout) {
    Prober& prober = Shared();
    std::lock_guard lock(prober.mutex);
    prober.target = Target{std::move(host), port, timeout};
    ++prober.generation;
    // With the old result gone, IsReachable falls back to the interface check. The request is
    // forced because Keep will drop the result of a probe still running for the previous target.
    prober.last.reset();
    if (!prober.target.host.empty())
        prober.Request(true);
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
    // The time-out is handed to each address in turn, and the first one that connects ends the
    // loop.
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
        // getifaddrs may list an interface without an address, so this test must come before the
        // family is read.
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
