/*
 * Answers version tests from a default of 10.0 that an environment variable can replace, read
 * afresh at each call.
 */
#include "platform/base/version.h"

#include <cstdlib>

namespace platform {

void ReportedWindowsVersion(int& major, int& minor) {
    major = 10;
    minor = 0;
    const char* env = std::getenv("REKTA_WINVER");
    if (!env || !*env) return;
    char* end = nullptr;
    long ma = std::strtol(env, &end, 10);
    if (end == env || ma < 0 || ma > 100) return;
    long mi = 0;
    if (*end == '.') {
        const char* p = end + 1;
        mi = std::strtol(p, &end, 10);
        // A bad minor part costs only itself: "6.x" gives 6.0, whereas "x.1" leaves 10.0 in place.
        if (end == p || mi < 0 || mi > 100) mi = 0;
    }
    major = static_cast<int>(ma);
    minor = static_cast<int>(mi);
}

bool IsWindowsVersionOrGreater(int major, int minor) {
    int ma = 0, mi = 0;
    ReportedWindowsVersion(ma, mi);
    return ma > major || (ma == major && mi >= minor);
}

} // namespace platform
