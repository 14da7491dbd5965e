#pragma once
// Token buckets by key (a player id or a client address). Thread-safe.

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

    double rate_;
    double burst_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace backend
