#pragma once
// FrameTimes: the duration of each measured frame, and its nearest-rank percentiles.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace zephurra::bench {

class FrameTimes {
  public:
    void Add(double micros) { micros_.push_back(micros); }
    std::size_t count() const { return micros_.size(); }

    // The smallest time that at least p percent of the frames do not exceed; 0 with no frames.
    double Percentile(double p) const {
        if (micros_.empty())
            return 0;
        std::vector<double> sorted = micros_;
        std::sort(sorted.begin(), sorted.end());
        const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * sorted.size()));
        return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
    }
    double Max() const {
        return micros_.empty() ? 0 : *std::max_element(micros_.begin(), micros_.end());
    }

  private:
    std::vector<double> micros_;
};

}  // namespace zephurra::bench
