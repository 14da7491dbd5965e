#include "services/backend/server/api/Metrics.h"

#include <sstream>

namespace backend {

void Metrics::Record(const std::string& route, int status, double seconds) {
    std::lock_guard lock(mutex_);
    auto& entry = routes_[route];
    ++entry.requests;
    if (status >= 400)
        ++entry.errors;
    entry.secondsSum += seconds;
    for (int i = 0; i < 6; ++i)
        if (seconds <= kBounds[i])
            ++entry.buckets[i];
}

std::string Metrics::Render() {
    std::lock_guard lock(mutex_);
    std::ostringstream out;
    out << "# TYPE zephurra_backend_requests_total counter\n";
    for (const auto& [route, entry] : routes_)
        out << "zephurra_backend_requests_total{route=\"" << route << "\"} " << entry.requests
            << '\n';
    out << "# TYPE zephurra_backend_errors_total counter\n";
    for (const auto& [route, entry] : routes_)
        out << "zephurra_backend_errors_total{route=\"" << route << "\"} " << entry.errors << '\n';
    out << "# TYPE zephurra_backend_request_seconds histogram\n";
    for (const auto& [route, entry] : routes_) {
        for (int i = 0; i < 6; ++i)
            out << "zephurra_backend_request_seconds_bucket{route=\"" << route << "\",le=\""
                << kBounds[i] << "\"} " << entry.buckets[i] << '\n';
        out << "zephurra_backend_request_seconds_bucket{route=\"" << route << "\",le=\"+Inf\"} "
            << entry.requests << '\n';
        out << "zephurra_backend_request_seconds_sum{route=\"" << route << "\"} "
            << entry.secondsSum << '\n';
        out << "zephurra_backend_request_seconds_count{route=\"" << route << "\"} "
            << entry.requests << '\n';
    }
    return out.str();
}

}  // namespace backend
