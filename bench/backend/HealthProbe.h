#pragma once
// Asks GET /healthz every few milliseconds on its own keep-alive connection while a load runs,
// and keeps each answer's latency: how long someone else waits for the server under that load.

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace backend {

class HealthProbe {
  public:
    explicit HealthProbe(std::string url) : url_(std::move(url)) {}
    ~HealthProbe() { Finish(); }

    void Begin();
    // Stops asking; {"count", "failed", "p50Ms", "p99Ms", "maxMs"}.
    nlohmann::json Finish();

  private:
    std::string url_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::vector<float> latenciesMs_;
    std::size_t failed_ = 0;
};

}  // namespace backend
