#pragma once
// Request counts, errors and latencies by route, written in the Prometheus text format.

#include <atomic>
#include <map>
#include <mutex>
#include <string>

namespace backend {

class Metrics {
  public:
    // One route's counters. Recording is lock-free: every request of every thread passes here.
    class Route {
      public:
        void Record(int status, double seconds);

      private:
        friend class Metrics;
        std::atomic<long long> requests_{0};
        std::atomic<long long> errors_{0};
        std::atomic<double> secondsSum_{0};
        std::atomic<long long> buckets_[6] = {};
    };

    // The counters of a route, made on first use; the reference stays valid for the lifetime of
    // this object, so handlers look their route up once.
    Route& For(const std::string& route);
    void Record(const std::string& route, int status, double seconds) {
        For(route).Record(status, seconds);
    }
    std::string Render();

  private:
    static constexpr double kBounds[6] = {0.001, 0.005, 0.01, 0.05, 0.25, 1.0};

    std::mutex mutex_;
    std::map<std::string, Route> routes_;
};

}  // namespace backend
