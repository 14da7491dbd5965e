/*
 * Refills a key's bucket from the time since its last call, so no timer is needed, and takes one
 * token per allowed call. The key's hash picks the shard, whose lock covers both steps.
 */
#include "services/backend/server/api/RateLimiter.h"

#include <algorithm>
#include <functional>

namespace backend {

bool RateLimiter::Allow(const std::string& key) {
    if (rate_ <= 0)
        return true;
    const auto now = std::chrono::steady_clock::now();
    auto& shard = shards_[std::hash<std::string>{}(key) % kShards];
    std::lock_guard lock(shard.mutex);
    auto& buckets = shard.buckets;
    // Full buckets carry no information, so a large table sheds them.
    if (buckets.size() > kShardKeys) {
        for (auto it = buckets.begin(); it != buckets.end();) {
            const double age = std::chrono::duration<double>(now - it->second.last).count();
            it = it->second.tokens + age * rate_ >= burst_ ? buckets.erase(it) : std::next(it);
        }
    }
    // A new key starts full, so shedding a full bucket loses nothing.
    auto [it, fresh] = buckets.try_emplace(key, Bucket{burst_, now});
    auto& bucket = it->second;
    if (!fresh) {
        const double elapsed = std::chrono::duration<double>(now - bucket.last).count();
        bucket.tokens = std::min(burst_, bucket.tokens + elapsed * rate_);
        bucket.last = now;
    }
    // At rate 2 and burst 5, 0.5 tokens grow to 1 in 0.25 s and the call passes.
    if (bucket.tokens < 1)
        return false;
    bucket.tokens -= 1;
    return true;
}

}  // namespace backend
