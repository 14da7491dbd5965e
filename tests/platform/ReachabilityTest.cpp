#include "platform/Reachability.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// A listening loopback socket on a free port.
class Listener {
  public:
    Listener() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fd_, 4);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~Listener() { Close(); }
    void Close() {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }
    std::uint16_t port() const { return port_; }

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

TEST_F(ReachabilityTest, ProbeTargetAnswersWhetherItAcceptsAConnection) {
    Listener listener;
    platform::Reachability::SetProbeTarget("127.0.0.1", listener.port());
    EXPECT_TRUE(platform::Reachability::IsReachable());
    listener.Close();
    EXPECT_FALSE(platform::Reachability::IsReachable());
    EXPECT_FALSE(platform::Reachability::CanConnect("no-such-host.invalid", 80,
                                                    std::chrono::milliseconds(200)));
}

TEST_F(ReachabilityTest, OverrideWinsOverTheCheck) {
    Listener listener;
    platform::Reachability::SetProbeTarget("127.0.0.1", listener.port());
    platform::Reachability::SetOverride(false);
    EXPECT_FALSE(platform::Reachability::IsReachable());
    EXPECT_EQ(platform::Reachability::Override(), false);
    platform::Reachability::SetOverride(std::nullopt);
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
