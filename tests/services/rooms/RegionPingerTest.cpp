/*
 * Pings three regions at once: a live room server, a socket that never answers, and an address
 * without a port. Service is called repeatedly until each has a result, and the live one must then
 * be the best.
 */
#include "services/rooms/client/RegionPinger.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "rooms/RoomServerProcess.h"

namespace rooms::test {
namespace {

TEST(RoomsRegionPinger, MeasuresLiveRegionsAndGivesUpOnSilentOnes) {
    RoomServerProcess live({"--dev-auth"});
    ASSERT_TRUE(live.Started());
    // A bound socket that never answers stands for an unreachable region.
    const int silent = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(silent, 0);
    // The zeroed port lets the system pick a free one at bind. getsockname then reads back which
    // it was, in network byte order.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int silentPort = ntohs(address.sin_port);
    RegionPinger pinger;
    // Names and addresses are paired by position, and the results keep that order. An unusable
    // address does not make Start fail; its region ends up unreachable.
    ASSERT_TRUE(pinger.Start({"silent", "here", "bad"},
                             {"127.0.0.1:" + std::to_string(silentPort),
                              "127.0.0.1:" + std::to_string(live.Port()), "nowhere"},
                             300));
    // The three seconds are a backstop well above the 300 ms given to the pinger, so a pinger that
    // never finishes fails the test instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!pinger.Done() && std::chrono::steady_clock::now() < deadline) {
        pinger.Service();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(pinger.Done());
    const auto& results = pinger.Results();
    ASSERT_EQ(results.size(), 3u);
    EXPECT_FALSE(results[0].reachable);
    EXPECT_TRUE(results[1].reachable);
    EXPECT_LT(results[1].roundTripMs, 300);
    EXPECT_FALSE(results[2].reachable);
    EXPECT_EQ(pinger.Best(), std::optional<std::string>("here"));
    close(silent);
}

}  // namespace
}  // namespace rooms::test
