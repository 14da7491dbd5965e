/*
 * Drives the reachability check against real loopback sockets. Probe connects to the target while
 * the caller waits and refreshes the kept answer; IsReachable returns that answer and leaves
 * renewing it to the background. The override and the probe target are process-wide, so the
 * fixture clears both after each test.
 */
#include "platform/Reachability.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

// A listening loopback socket on a free port.
class Listener {
  public:
    explicit Listener(int backlog = 4) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The port is still zero here, which lets the kernel choose a free one; getsockname then
        // reads back which it was.
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fd_, backlog);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~Listener() { Close(); }
    void Close() {
        if (fd_ >= 0)
            close(fd_);
        // Marks the socket as gone, so the destructor does not close it again after a test has
        // closed it early.
        fd_ = -1;
    }
    std::uint16_t port() const { return port_; }

    // Starts a connection to this listener and returns its socket without waiting for it.
    int ConnectWithoutWaiting() const {
        // A non-blocking connect returns at once and the kernel carries on with the handshake. The
        // caller owns the socket and has to close it.
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port_);
        connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        return fd;
    }

  private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

class ReachabilityTest : public ::testing::Test {
  protected:
    void TearDown() override {
        platform::Reachability::SetOverride(std::nullopt);
        platform::Reachability::SetProbeTarget("", 0);
    }
};

// Polls the cached answer until it equals `expected`, as a frame loop would.
bool SettlesTo(bool expected) {
    // Five seconds is only the limit for a failing run; a passing one returns at the first
    // matching poll.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        if (platform::Reachability::IsReachable() == expected)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

TEST_F(ReachabilityTest, ProbeTargetAnswersWhetherItAcceptsAConnection) {
    Listener listener;
    platform::Reachability::SetProbeTarget("127.0.0.1", listener.port());
    EXPECT_TRUE(platform::Reachability::Probe());
    // Reads the answer the probe just stored, so the result does not depend on background timing.
    EXPECT_TRUE(platform::Reachability::IsReachable());
    listener.Close();
    EXPECT_FALSE(platform::Reachability::Probe());
    EXPECT_FALSE(platform::Reachability::IsReachable());
    // Names under .invalid are reserved and never resolve, so this covers a failed lookup rather
    // than a refused connection.
    EXPECT_FALSE(platform::Reachability::CanConnect("no-such-host.invalid", 80,
                                                    std::chrono::milliseconds(200)));
}

TEST_F(ReachabilityTest, TheBackgroundProbeFollowsTheTarget) {
    Listener listener;
    platform::Reachability::SetProbeTarget("127.0.0.1", listener.port());
    // Puts true in the kept answer first, so the false awaited below has to come from a later
    // refresh.
    ASSERT_TRUE(platform::Reachability::Probe());
    listener.Close();
    // The kept answer is refreshed in the background once it is older than the refresh
    // interval; this machine's interfaces would say true.
    EXPECT_TRUE(SettlesTo(false));
}

TEST_F(ReachabilityTest, ATargetThatDropsConnectionsDoesNotStallTheCaller) {
    // A listener that never accepts: once its queue is full, further handshakes are dropped
    // and a connection attempt waits for its whole time-out.
    Listener full(0);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i)
        fillers.push_back(full.ConnectWithoutWaiting());
    // Gives the handshakes time to fill the queue before anything is measured.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto timeout = std::chrono::milliseconds(800);
    const auto probeStart = std::chrono::steady_clock::now();
    // Proves the set-up before relying on it: the attempt must fail and take at least 400 of its
    // 800 ms. A quick refusal would let the frame loop pass without testing anything.
    ASSERT_FALSE(platform::Reachability::CanConnect("127.0.0.1", full.port(), timeout));
    ASSERT_GE(std::chrono::steady_clock::now() - probeStart, timeout / 2)
        << "the fixture must make a probe wait";

    platform::Reachability::SetProbeTarget("127.0.0.1", full.port(), timeout);
    // Twenty calls about 10 ms apart fall while a probe may be waiting. Each must return within 50
    // ms, far below the 800 ms a blocking call would take.
    for (int frame = 0; frame < 20; ++frame) {
        const auto start = std::chrono::steady_clock::now();
        platform::Reachability::IsReachable();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(platform::Reachability::Probe());
    EXPECT_FALSE(platform::Reachability::IsReachable());
    // The fillers stay open until the last probe is done, since they are what keeps the queue
    // full.
    for (int fd : fillers)
        close(fd);
}

TEST_F(ReachabilityTest, OverrideWinsOverTheCheck) {
    Listener listener;
    platform::Reachability::SetProbeTarget("127.0.0.1", listener.port());
    // The override is set against the facts both times: false while the listener accepts, and true
    // further down once it is closed.
    platform::Reachability::SetOverride(false);
    EXPECT_FALSE(platform::Reachability::IsReachable());
    EXPECT_EQ(platform::Reachability::Override(), false);
    platform::Reachability::SetOverride(std::nullopt);
    EXPECT_TRUE(platform::Reachability::Probe());
    EXPECT_TRUE(platform::Reachability::IsReachable());
    listener.Close();
    platform::Reachability::SetOverride(true);
    EXPECT_TRUE(platform::Reachability::IsReachable());
}

TEST_F(ReachabilityTest, WithoutATargetTheInterfacesDecide) {
    EXPECT_EQ(platform::Reachability::IsReachable(),
              platform::Reachability::HasNonLoopbackInterface());
}

}  // namespace
