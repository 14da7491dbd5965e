#pragma once
// The game's date-time: an instant on the system clock. Wall-clock fields exist only at the
// edges (defaults such as 1970-01-01 00:00:00 local, "MMdd" day names), through CivilTime.

#include <chrono>

namespace zephurra {

using DateTime = std::chrono::system_clock::time_point;

struct CivilTime {
    int year = 1970;
    int month = 1;  // 1-12
    int day = 1;    // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;

    bool operator==(const CivilTime&) const = default;

    // The fields of an instant, seconds truncated (toward the past).
    static CivilTime Utc(DateTime instant);
    static CivilTime Local(DateTime instant);

    DateTime ToUtc() const;
    // In the device's time zone; a time skipped by a clock change resolves as mktime does.
    DateTime ToLocal() const;
};

}  // namespace zephurra
