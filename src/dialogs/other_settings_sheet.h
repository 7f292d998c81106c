// The property sheet "その他設定": the settings every viewer window shares (external programs, options,
// selection mode, search options), the colour-emoji face, and the font-fallback table, which its page
// writes to the database at once. The pages edit the record below; only the opener takes it back.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/handles.h"
#include "platform/gfx/gdi.h"
#include "settings/shared_settings.h"

namespace settings {
struct AppSettings;
}
namespace databases {
struct FontFallbackStore;
}

namespace dialogs {

struct OtherSettingsSheetData {
    settings::SharedSettings shared{};
    std::u16string imageFolder;     // the background images' folder, ending in '/'
    int16_t autoRemoveCountBad = 0; // the history count is not a number of at least 0
    int16_t maxExtractBad = 0;
    platform::WindowHandle ownerWindow = 0; // font enumeration runs on its device context
    std::u16string fallbackDbPath;
    std::u16string mainFace; // [Font] FaceNameMain without a leading "@"
    platform::WindowHandle keyFaceCombo = 0;
    std::array<platform::WindowHandle, 9> fallbackFaceCombos{};
    databases::FontFallbackStore* fallbackStore = nullptr;
    int32_t keyFaceIndex = 0;
    uint8_t fallbackChanged = 0; // the fallback page registered or deleted an entry
    platform::WindowHandle colorFontCombo = 0;
    char16_t emojiFont[32] = {};
    int32_t colorFontIndex = 0;
};

// The record a page of the sheet was made with (kept from WM_INITDIALOG on), or null.
OtherSettingsSheetData* OtherSettingsOf(platform::WindowHandle page);
OtherSettingsSheetData* KeepOtherSettings(platform::WindowHandle page, intptr_t lParam);
// A warning box "RektaViewer" over the page, then the focus on the control with its text selected.
void WarnAndFocus(platform::WindowHandle page, std::u16string_view text, int32_t focus);

intptr_t OtherOptionsPageProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam);
intptr_t ExternalProgramsPageProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam);
intptr_t SelectionModePageProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam);
intptr_t FindOptionsPageProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam);
intptr_t ColorFontPageProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam);

// Enumeration callbacks (the record as value): every face once, without "$" and "@" faces, into the
// colour-font list, or into the key list and the nine fallback lists. Always go on.
int FontEnumAddFaceOnce(const platform::gfx::EnumLogFontExW* font, const platform::gfx::TextMetricW* metrics,
                        uint32_t fontType, intptr_t lParam);
int FontEnumAddFaceToCombos(const platform::gfx::EnumLogFontExW* font, const platform::gfx::TextMetricW* metrics,
                            uint32_t fontType, intptr_t lParam);

// A failed check of a page: the message and the control that gets the focus.
struct PageRefusal {
    std::u16string_view message;
    int32_t focus;
};
// The checks of pages 1078 and 1086 on the record, first failure only.
std::optional<PageRefusal> CheckExternalPrograms(const settings::SharedSettings& s);
std::optional<PageRefusal> CheckSelectionMode(const OtherSettingsSheetData& d);

// The background images of a folder as the options page lists them: files (not folders) of fewer than 32
// characters ending in PNG, GIF, BMP, JPG or JPEG in either case.
bool IsListedBackgroundImage(std::u16string_view name);

// What a confirmed sheet changed: 0 none of the edited fields, 1 settings, 2 also a search option.
int OtherSettingsResult(const settings::SharedSettings& before, const settings::SharedSettings& after);

// Runs the sheet on a copy of the shared settings and the emoji face. After OK with a change the copy is
// taken back and [OtherSetting] written; a changed EmojiFont is stored, written, reloads the fallback
// tables and adds 10. The result 0, 1, 2, 11 or 12; fallbackChanged tells whether the fallback page wrote
// the database (whatever the result).
int ShowOtherSettingsSheet(settings::AppSettings& app, platform::WindowHandle owner, uint8_t& fallbackChanged);

} // namespace dialogs
