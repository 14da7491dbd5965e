#pragma once

#include <cstdint>

namespace rooms {

// Whether the loop carries one more player. It is told how long the datagrams it reads had
// waited in the socket for it (its turn's lag); at the end of each window (the loop's tick) the
// window's mean decides: at or over the limit the server is full, and it admits again once a
// window's mean is under half the limit, so one slow window does not flap it.
class AdmissionGate {
  public:
    // limitMs <= 0: always admits.
    explicit AdmissionGate(double limitMs) : limitUs_(limitMs * 1000) {}

    void Sample(std::int64_t waitedUs) {
        sumUs_ += waitedUs < 0 ? 0 : waitedUs;
        ++samples_;
    }
    // A window without samples read nothing, so nothing waited.
    void EndWindow() {
        lastMeanUs_ =
            samples_ > 0 ? static_cast<double>(sumUs_) / static_cast<double>(samples_) : 0;
        sumUs_ = 0;
        samples_ = 0;
        if (limitUs_ <= 0) {
            full_ = false;
        } else if (lastMeanUs_ >= limitUs_) {
            full_ = true;
        } else if (lastMeanUs_ < limitUs_ / 2) {
            full_ = false;
        }
    }
    bool Full() const { return full_; }
    double LastMeanMs() const { return lastMeanUs_ / 1000; }

  private:
    double limitUs_;
    std::int64_t sumUs_ = 0;
    std::int64_t samples_ = 0;
    double lastMeanUs_ = 0;
    bool full_ = false;
};

}  // namespace rooms
