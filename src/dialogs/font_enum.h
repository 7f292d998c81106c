// The face lists of the settings dialogs: every face of the device context, of every character set,
// whose script is the [Font] Charset filter ("全て": every script), each face once, without the faces
// beginning with "$" or "@".
#pragma once

#include <string_view>

#include "platform/gfx/gdi.h"
#include "platform/ui/ui_types.h"

namespace dialogs {

struct FontEnumTarget {
    platform::WindowHandle combo = platform::kNoWindow;
    std::u16string_view charset; // a script name, or "全て"
};

// The callback of EnumFontFamiliesExW; lParam is a FontEnumTarget. Always 1 (go on).
int FontEnumAddFaceForScript(const platform::gfx::EnumLogFontExW* font, const platform::gfx::TextMetricW* metrics,
                             uint32_t fontType, intptr_t lParam);
// Enumerates every face of every character set of the device context into the combo box.
void FillFaceList(platform::gfx::HDC dc, platform::WindowHandle combo, std::u16string_view charset);

} // namespace dialogs
