/*
 * Turns POSIX seconds into calendar fields through the C library; the two clock readers share one
 * path and differ only in the time zone they ask for.
 */
#include "platform/base/system_time.h"

#include <ctime>

namespace platform {

SystemTime SystemTimeFromUnix(int64_t seconds, int milliseconds, bool local) {
    time_t t = static_cast<time_t>(seconds);
    struct tm tm {};
    if (local)
        localtime_r(&t, &tm);
    else
        gmtime_r(&t, &tm);
    SystemTime st{};
    // struct tm counts years from 1900 and months from 0, so January 2024 arrives as 124 and 0.
    st.wYear = static_cast<uint16_t>(tm.tm_year + 1900);
    st.wMonth = static_cast<uint16_t>(tm.tm_mon + 1);
    st.wDayOfWeek = static_cast<uint16_t>(tm.tm_wday);
    st.wDay = static_cast<uint16_t>(tm.tm_mday);
    st.wHour = static_cast<uint16_t>(tm.tm_hour);
    st.wMinute = static_cast<uint16_t>(tm.tm_min);
    st.wSecond = static_cast<uint16_t>(tm.tm_sec);
    st.wMilliseconds = static_cast<uint16_t>(milliseconds);
    return st;
}

namespace {
SystemTime Now(bool local) {
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    // Nanoseconds are cut, not rounded, so the milliseconds stay within 0 to 999.
    return SystemTimeFromUnix(ts.tv_sec, static_cast<int>(ts.tv_nsec / 1000000), local);
}
} // namespace

SystemTime GetLocalTime() {
    return Now(true);
}
SystemTime GetSystemTime() {
    return Now(false);
}

} // namespace platform
