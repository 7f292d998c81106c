// SystemTime: a broken-down time stamp, stored in records and databases as 8 little-endian 16-bit fields.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

#pragma pack(push, 2)
struct SystemTime {
    uint16_t wYear;
    uint16_t wMonth;     // 1 = January
    uint16_t wDayOfWeek; // 0 = Sunday
    uint16_t wDay;
    uint16_t wHour;
    uint16_t wMinute;
    uint16_t wSecond;
    uint16_t wMilliseconds;
};
#pragma pack(pop)
static_assert(sizeof(SystemTime) == 16);
static_assert(offsetof(SystemTime, wDay) == 6);
static_assert(offsetof(SystemTime, wMilliseconds) == 14);

// The current time in the local time zone and in UTC.
SystemTime GetLocalTime();
SystemTime GetSystemTime();
// Broken-down time of a POSIX time (seconds and milliseconds), local or UTC.
SystemTime SystemTimeFromUnix(int64_t seconds, int milliseconds, bool local);

} // namespace platform
