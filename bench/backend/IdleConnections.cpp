/*
 * Opens many loopback connections, takes each through one /healthz exchange and then holds the
 * descriptors without further traffic. Open spreads the work over a few threads that share the
 * descriptor list and first error under a mutex; StillOpen and Close walk that list later without
 * a lock. RaiseDescriptorLimit is separate and has to run before Open if the count exceeds the
 * current limit.
 */
#include "IdleConnections.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

namespace backend {
namespace {

constexpr char kRequest[] = "GET /healthz HTTP/1.1\r\nHost: bench\r\n\r\n";
// Bounds each wait for data, not the whole answer.
constexpr int kAnswerMs = 10000;

// One connection that has had one answer, or -1 and the reason.
int OpenOne(int port, std::string& failure) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        failure = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        failure = std::string("connect: ") + std::strerror(errno);
        close(fd);
        return -1;
    }
    // The -1 leaves out the string's terminating zero. MSG_NOSIGNAL makes a closed peer an error
    // here instead of a SIGPIPE that would end the process.
    if (send(fd, kRequest, sizeof kRequest - 1, MSG_NOSIGNAL) != sizeof kRequest - 1) {
        failure = "send failed";
        close(fd);
        return -1;
    }
    // The /healthz answer is small; the first read that ends the headers has it.
    std::string answer;
    // The headers may arrive in pieces, so bytes are gathered until the blank line shows up.
    while (answer.find("\r\n\r\n") == std::string::npos) {
        pollfd waiting{fd, POLLIN, 0};
        char buffer[512];
        const auto n = poll(&waiting, 1, kAnswerMs) > 0 ? recv(fd, buffer, sizeof buffer, 0) : -1;
        if (n <= 0) {
            failure = "no answer on an idle connection";
            close(fd);
            return -1;
        }
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    if (answer.rfind("HTTP/1.1 200", 0) != 0) {
        failure = "idle connection answered: " + answer.substr(0, answer.find('\r'));
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

IdleConnections::~IdleConnections() {
    Close();
}

std::string IdleConnections::Open(int port, std::size_t count) {
    constexpr std::size_t kOpeners = 4;
    std::mutex mutex;
    std::string failure;
    std::vector<std::thread> openers;
    for (std::size_t t = 0; t < kOpeners; ++t)
        openers.emplace_back([&, t] {
            // Openers take interleaved indices: for count 10, opener 0 takes 0, 4 and 8, and
            // opener 3 takes 3 and 7.
            for (std::size_t i = t; i < count; i += kOpeners) {
                std::string why;
                const int fd = OpenOne(port, why);
                std::lock_guard lock(mutex);
                if (fd < 0) {
                    if (failure.empty())
                        failure = why;
                    // This opener gives up while the others carry on; what was opened stays in
                    // fds_ until Close.
                    return;
                }
                fds_.push_back(fd);
            }
        });
    for (auto& opener : openers)
        opener.join();
    return failure;
}

std::size_t IdleConnections::StillOpen() const {
    std::size_t open = 0;
    for (const int fd : fds_) {
        char byte;
        // Peeking without blocking leaves any data in place. "Would block" means open and quiet,
        // while zero means the server closed it.
        const auto n = recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
        open += n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    return open;
}

void IdleConnections::Close() {
    for (const int fd : fds_) {
        // Lingering for zero seconds makes close send a reset instead of the normal shutdown.
        const linger reset{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        close(fd);
    }
    fds_.clear();
}

std::size_t RaiseDescriptorLimit(std::size_t wanted) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    if (limit.rlim_cur < wanted) {
        limit.rlim_cur = std::min<rlim_t>(wanted, limit.rlim_max);
        setrlimit(RLIMIT_NOFILE, &limit);
        // Read again because setrlimit may have been refused; the caller gets the limit actually
        // in force.
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    return limit.rlim_cur;
}

}  // namespace backend
