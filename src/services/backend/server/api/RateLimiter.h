#pragma once
// Token buckets by key (a player id or a client address). Thread-safe.

#include <array>
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace backend {

class RateLimiter {
  public:
    RateLimiter(double perSecond, double burst) : rate_(perSecond), burst_(burst) {}

    // false when the key has used up its allowance; a rate of 0 or less never limits.
    bool Allow(const std::string& key);

  private:
    struct Bucket {
        double tokens;
        std::chrono::steady_clock::time_point last;
    };
    // Keys are spread over shards with a lock each, so requests of different players or
    // addresses do not queue for one lock.
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, Bucket> buckets;
    };
    static constexpr std::size_t kShards = 16;
    // A shard sheds its full buckets beyond this many keys.
    static constexpr std::size_t kShardKeys = 100000 / kShards;

    double rate_;
    double burst_;
    std::array<Shard, kShards> shards_;
};

}  // namespace backend
