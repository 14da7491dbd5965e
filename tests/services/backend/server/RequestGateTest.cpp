#include "services/backend/server/api/RequestGate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace backend {
namespace {

// Many threads pass the gate again and again: never more inside than the limit, and every
// one of them gets through (a lost wake-up would hang the test).
TEST(BackendRequestGateTest, BoundsTheRequestsInsideAndLetsEveryoneThrough) {
    for (const std::size_t limit : {1u, 3u}) {
        RequestGate gate(limit);
        std::atomic<int> inside{0};
        std::atomic<int> most{0};
        std::atomic<int> passed{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([&] {
                for (int i = 0; i < 200; ++i) {
                    const auto pass = gate.Enter();
                    const int now = ++inside;
                    int seen = most.load();
                    while (now > seen && !most.compare_exchange_weak(seen, now)) {
                    }
                    std::this_thread::yield();
                    --inside;
                    ++passed;
                }
            });
        }
        for (auto& thread : threads)
            thread.join();
        EXPECT_EQ(passed.load(), 8 * 200) << "limit " << limit;
        EXPECT_LE(most.load(), static_cast<int>(limit)) << "limit " << limit;
        EXPECT_GE(most.load(), 1);
    }
}

}  // namespace
}  // namespace backend
