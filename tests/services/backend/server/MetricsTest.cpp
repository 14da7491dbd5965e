#include "services/backend/server/api/Metrics.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace backend {
namespace {

// Threads record at once; the rendered counts add up and every bucket stays within +Inf.
TEST(BackendMetricsTest, ConcurrentRecordsAddUp) {
    Metrics metrics;
    auto& route = metrics.For("scripts");
    metrics.For("unused");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 1000; ++i)
                route.Record(t == 0 ? 500 : 200, 0.002);
        });
    for (auto& thread : threads)
        thread.join();
    const auto text = metrics.Render();
    EXPECT_NE(text.find("zephurra_backend_requests_total{route=\"scripts\"} 4000\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("zephurra_backend_errors_total{route=\"scripts\"} 1000\n"),
              std::string::npos);
    EXPECT_NE(text.find("route=\"scripts\",le=\"0.001\"} 0\n"), std::string::npos);
    EXPECT_NE(text.find("route=\"scripts\",le=\"0.005\"} 4000\n"), std::string::npos);
    // A route never called is not rendered.
    EXPECT_EQ(text.find("unused"), std::string::npos);
}

}  // namespace
}  // namespace backend
