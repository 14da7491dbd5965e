/*
 * Checks that a rate limiter counts each key on its own, refuses calls past the burst and lets a
 * drained key through again after a short wait.
 */
#include "services/backend/server/api/RateLimiter.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace backend {
namespace {

TEST(BackendRateLimiterTest, EachKeyHasItsOwnBucketThatRefills) {
    RateLimiter limiter(1000, 2);
    EXPECT_TRUE(limiter.Allow("p1"));
    EXPECT_TRUE(limiter.Allow("p1"));
    EXPECT_FALSE(limiter.Allow("p1"));
    // Keys land in different shards; none borrows from another.
    for (int i = 0; i < 64; ++i) {
        const auto key = "other" + std::to_string(i);
        EXPECT_TRUE(limiter.Allow(key)) << key;
        EXPECT_TRUE(limiter.Allow(key)) << key;
        EXPECT_FALSE(limiter.Allow(key)) << key;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(limiter.Allow("p1"));

    // With rate and burst both zero, ten quick calls all pass: zero means no limit.
    RateLimiter off(0, 0);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(off.Allow("p1"));
}

}  // namespace
}  // namespace backend
