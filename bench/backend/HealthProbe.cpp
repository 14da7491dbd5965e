/*
 * Samples the server's /healthz latency on a background thread between Begin and Finish. The
 * samples and the failure count carry no lock: the probe thread alone touches them until Finish
 * has set the stop flag and joined it, and the summary is computed after that.
 */
#include "HealthProbe.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>

namespace backend {

void HealthProbe::Begin() {
    stop_ = false;
    latenciesMs_.clear();
    failed_ = 0;
    thread_ = std::thread([this] {
        using Clock = std::chrono::steady_clock;
        httplib::Client client(url_);
        client.set_keep_alive(true);
        client.set_tcp_nodelay(true);
        client.set_read_timeout(10, 0);
        while (!stop_) {
            const auto started = Clock::now();
            const auto answer = client.Get("/healthz");
            if (answer && answer->status == 200)
                latenciesMs_.push_back(
                    std::chrono::duration<float, std::milli>(Clock::now() - started).count());
            else
                ++failed_;
            // The pause follows the answer, so a slow server gets fewer samples rather than
            // overlapping requests.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
}

nlohmann::json HealthProbe::Finish() {
    // Without a running thread the result is null JSON, which also lets the destructor call this
    // after an explicit Finish.
    if (!thread_.joinable())
        return {};
    stop_ = true;
    thread_.join();
    std::sort(latenciesMs_.begin(), latenciesMs_.end());
    // Picks from the sorted samples by index: with 10 samples 0.5 gives index 5 and 0.99 gives
    // index 9, and the min keeps the index inside the vector.
    const auto at = [&](double share) {
        return latenciesMs_.empty() ? 0.0
                                    : static_cast<double>(latenciesMs_[std::min(
                                          latenciesMs_.size() - 1,
                                          static_cast<std::size_t>(
                                              share * static_cast<double>(latenciesMs_.size())))]);
    };
    return {{"count", latenciesMs_.size()},
            {"failed", failed_},
            {"p50Ms", at(0.5)},
            {"p99Ms", at(0.99)},
            {"maxMs", latenciesMs_.empty() ? 0.0 : static_cast<double>(latenciesMs_.back())}};
}

}  // namespace backend
