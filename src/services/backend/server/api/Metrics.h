#pragma once
// Request counts, errors and latencies by route, written in the Prometheus text format.

#include <map>
#include <mutex>
#include <string>

namespace backend {

class Metrics {
  public:
    void Record(const std::string& route, int status, double seconds);
    std::string Render();

  private:
    struct Route {
        long long requests = 0;
        long long errors = 0;
        double secondsSum = 0;
        long long buckets[6] = {};
    };
    static constexpr double kBounds[6] = {0.001, 0.005, 0.01, 0.05, 0.25, 1.0};

    std::mutex mutex_;
    std::map<std::string, Route> routes_;
};

}  // namespace backend
