// The lengths and numbers of a settings block that a page can hold. A settings file or a style may carry
// any value (1e308, -1e9, NaN, a window at 2^31); where the settings are loaded every value outside its
// range is replaced by its default, so that the file keeps what it holds and the layout's integer
// arithmetic only ever sees sane values.
#pragma once

#include "settings/window_settings.h"

namespace settings {

// Lengths above this (in any unit) do not fit on a page.
inline constexpr double kMaxLengthCm = 1000.0;
// Window positions and sizes beyond this many pixels are off every screen.
inline constexpr int32_t kMaxWindowPixels = 1 << 20;
// Letter spacing in pixels beyond this leaves one character per line at most.
inline constexpr int32_t kMaxLetterSpacing = 1 << 15;

// Replaces every out-of-range length, font size, size rate and offset in percent (at most 1000), custom
// resolution, letter spacing and window geometry value by its default, and every other number of the
// block that is not finite.
// Returns the number of values replaced.
int SanitizeWindowSettings(WindowSettings& ws);

} // namespace settings
