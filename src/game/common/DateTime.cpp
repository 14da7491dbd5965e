/*
 * Converts between instants and calendar fields, using the chrono calendar for UTC and the C
 * library for local time. Both directions work in whole seconds. When the C library can't convert,
 * the local functions fall back to their UTC counterparts.
 */
#include "game/common/DateTime.h"

#include <ctime>

namespace zephurra {
namespace {

using Seconds = std::chrono::sys_seconds;

// Floor, not a cast: half a second before the epoch becomes -1, where a cast would give 0.
Seconds FloorSeconds(DateTime instant) {
    return std::chrono::floor<std::chrono::seconds>(instant);
}

}  // namespace

CivilTime CivilTime::Utc(DateTime instant) {
    const Seconds seconds = FloorSeconds(instant);
    // Floored too, so the time of day is never negative: second -1 lies in day -1, at 23:59:59.
    const auto days = std::chrono::floor<std::chrono::days>(seconds);
    const std::chrono::year_month_day date{days};
    const std::chrono::hh_mm_ss time{seconds - days};
    return {static_cast<int>(date.year()),
            static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day())),
            static_cast<int>(time.hours().count()),
            static_cast<int>(time.minutes().count()),
            static_cast<int>(time.seconds().count())};
}

CivilTime CivilTime::Local(DateTime instant) {
    const std::time_t seconds = FloorSeconds(instant).time_since_epoch().count();
    std::tm fields{};
    if (localtime_r(&seconds, &fields) == nullptr)
        return Utc(instant);
    // tm counts years from 1900 and months from 0; ToLocal undoes both.
    return {fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,
            fields.tm_hour,        fields.tm_min,     fields.tm_sec};
}

DateTime CivilTime::ToUtc() const {
    // Day counts past the month's end roll over, as they do for local times.
    const std::chrono::sys_days days =
        std::chrono::sys_days(std::chrono::year{year} / month / 1) + std::chrono::days(day - 1);
    return DateTime(days + std::chrono::hours(hour) + std::chrono::minutes(minute) +
                    std::chrono::seconds(second));
}

DateTime CivilTime::ToLocal() const {
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // Lets mktime work out whether summer time applies; 0 would claim standard time and shift
    // summer dates.
    fields.tm_isdst = -1;
    // -1 is also a valid result (one second before the epoch); a failure leaves tm_wday alone.
    fields.tm_wday = -1;
    const std::time_t seconds = std::mktime(&fields);
    if (fields.tm_wday < 0)
        return ToUtc();
    return DateTime(std::chrono::seconds(seconds));
}

}  // namespace zephurra
