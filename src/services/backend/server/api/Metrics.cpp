/*
 * Counts requests per route in atomics and renders them as text. For finds or makes a route's
 * counters under the mutex, and Record then updates them without it. Render holds the mutex so
 * that the map cannot grow, but recording goes on meanwhile, so it copies the numbers first and
 * prints from the copies.
 */
#include "services/backend/server/api/Metrics.h"

#include <sstream>
#include <vector>

namespace backend {

void Metrics::Route::Record(int status, double seconds) {
    // The total first and the buckets after it (released), and Render reads in the other order,
    // so a rendered bucket never exceeds its +Inf line.
    requests_.fetch_add(1, std::memory_order_relaxed);
    if (status >= 400)
        errors_.fetch_add(1, std::memory_order_relaxed);
    secondsSum_.fetch_add(seconds, std::memory_order_relaxed);
    // Buckets are cumulative, as the histogram format wants: 0.03 s counts in those for 0.05, 0.25
    // and 1, while 2 s counts in none and shows only in the total.
    for (int i = 0; i < 6; ++i)
        if (seconds <= kBounds[i])
            buckets_[i].fetch_add(1, std::memory_order_release);
}

Metrics::Route& Metrics::For(const std::string& route) {
    std::lock_guard lock(mutex_);
    // A missing route gets zeroed counters in place; map nodes do not move, so later insertions
    // leave the reference valid.
    return routes_[route];
}

std::string Metrics::Render() {
    std::lock_guard lock(mutex_);
    // Routes not called yet are left out, as if they had never been looked up.
    struct Snapshot {
        const std::string* route;
        long long requests;
        long long errors;
        double secondsSum;
        long long buckets[6];
    };
    std::vector<Snapshot> rows;
    for (const auto& [route, entry] : routes_) {
        Snapshot row{&route, 0, 0, 0, {}};
        // Acquire pairs with the release in Record: seeing a bucket's increment makes the earlier
        // increment of the total visible to the load below.
        for (int i = 0; i < 6; ++i)
            row.buckets[i] = entry.buckets_[i].load(std::memory_order_acquire);
        row.requests = entry.requests_.load();
        if (row.requests == 0)
            continue;
        row.errors = entry.errors_.load();
        row.secondsSum = entry.secondsSum_.load();
        rows.push_back(row);
    }
    std::ostringstream out;
    out << "# TYPE zephurra_backend_requests_total counter\n";
    for (const auto& row : rows)
        out << "zephurra_backend_requests_total{route=\"" << *row.route << "\"} " << row.requests
            << '\n';
    out << "# TYPE zephurra_backend_errors_total counter\n";
    for (const auto& row : rows)
        out << "zephurra_backend_errors_total{route=\"" << *row.route << "\"} " << row.errors
            << '\n';
    out << "# TYPE zephurra_backend_request_seconds histogram\n";
    for (const auto& row : rows) {
        for (int i = 0; i < 6; ++i)
            out << "zephurra_backend_request_seconds_bucket{route=\"" << *row.route << "\",le=\""
                << kBounds[i] << "\"} " << row.buckets[i] << '\n';
        // The +Inf bucket and the count below print the same copied total, so they agree even
        // while requests are recorded.
        out << "zephurra_backend_request_seconds_bucket{route=\"" << *row.route
            << "\",le=\"+Inf\"} " << row.requests << '\n';
        out << "zephurra_backend_request_seconds_sum{route=\"" << *row.route << "\"} "
            << row.secondsSum << '\n';
        out << "zephurra_backend_request_seconds_count{route=\"" << *row.route << "\"} "
            << row.requests << '\n';
    }
    return out.str();
}

}  // namespace backend
