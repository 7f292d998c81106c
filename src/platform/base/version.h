// Operating-system version test. We report Windows 10.0 so that the newest drawing paths run; the
// environment variable REKTA_WINVER ("6.3", "6.1", ...) pretends an older version so that the older
// paths stay testable.
#pragma once

namespace platform {

// True when the reported version (major.minor) is at least major.minor.
bool IsWindowsVersionOrGreater(int major, int minor);
// The version IsWindowsVersionOrGreater compares against.
void ReportedWindowsVersion(int& major, int& minor);

} // namespace platform
