/*
 * Fills a combo box with the names of the installed fonts, for one script or for all of them,
 * through a GDI enumeration that calls back for each font found.
 */
#include "dialogs/font_enum.h"

#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/window.h"

namespace dialogs {

namespace ui = platform::ui;

int FontEnumAddFaceForScript(const platform::gfx::EnumLogFontExW* font, const platform::gfx::TextMetricW*,
                             uint32_t, intptr_t lParam) {
    const auto* target = reinterpret_cast<const FontEnumTarget*>(lParam);
    // Each path returns 1, as 0 would end the enumeration.
    if (!font || !target) return 1;
    const std::u16string face(font->elfLogFont.lfFaceName);
    if (face.empty() || face[0] == u'$' || face[0] == u'@') return 1;
    if (target->charset != u"全て" && target->charset != std::u16string_view(font->elfScript)) return 1;
    // A face is reported once for each script it supports, so it is added only when a search of
    // the whole list, started at -1, does not find it.
    if (ui::SendMessage(target->combo, ui::CB_FINDSTRINGEXACT, uintptr_t(-1), reinterpret_cast<intptr_t>(face.c_str())) ==
        ui::CB_ERR)
        ui::SendMessage(target->combo, ui::CB_ADDSTRING, 0, reinterpret_cast<intptr_t>(face.c_str()));
    return 1;
}

void FillFaceList(platform::gfx::HDC dc, ui::WindowHandle combo, std::u16string_view charset) {
    platform::LogFontW filter{};
    filter.lfCharSet = 1; // DEFAULT_CHARSET: every script
    FontEnumTarget target{combo, charset};
    platform::gfx::EnumFontFamiliesExW(dc, &filter, FontEnumAddFaceForScript, reinterpret_cast<intptr_t>(&target));
}

} // namespace dialogs
