// The face and size lists of the settings pages: faces from the font enumeration filtered by the window's
// script, and the short size lists with their reading and selection rules. The search and catalogue
// programs fill their face lists with the same callback.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/base/handles.h"
#include "platform/gfx/gdi.h"

namespace dialogs {

struct SettingsDialogBlock;

// Callback of EnumFontFamiliesExW with the block as its value: adds each face once to the block's
// fontCombo, leaving out "$" faces and faces of another script than the block's [Font] `Charset`
// ("全て": every script), with the "@" test following the block's main face: only "@" faces when it is
// one, only the others when not. (Faces of the script without "@" faces: FontEnumAddFaceForScript of
// font_enum.h.)
int FontEnumAddFaceByOrientation(const platform::gfx::EnumLogFontExW* font,
                                 const platform::gfx::TextMetricW* metrics, uint32_t fontType,
                                 intptr_t lParam);

// Fills a face list of a page with every face of the script through the owner window's device context
// and selects `face` in it (the first entry when the list lacks it); byOrientation: the faces of the main
// face's writing direction (FontEnumAddFaceByOrientation).
void FillFaceList(platform::WindowHandle page, int32_t comboId, SettingsDialogBlock& block,
                  std::u16string_view face, bool byOrientation = false);

// "5" to "18" with "10.5", the ruler and page-number sizes.
extern const std::span<const char16_t* const> kShortFontSizes;
// "7" to "72" with "7.5", "10.5", "13.5" and "16.5", the running-head sizes.
extern const std::span<const char16_t* const> kLongFontSizes;
// The text qualities of a font, stored as their index.
extern const std::span<const char16_t* const> kFontQualities;

// Fills a list with texts and selects the entry of the index (none when out of range).
void FillIndexList(platform::WindowHandle page, int32_t comboId, std::span<const char16_t* const> texts,
                   int index);

// Fills a size list and selects a size in it: the entry of exactly the size's text when the list has
// one ("10.5", "7.5"), otherwise the first entry that begins with the size as a whole number.
void FillSizeList(platform::WindowHandle page, int32_t comboId, std::span<const char16_t* const> sizes,
                  double size);
int32_t FindSizeEntry(std::span<const char16_t* const> sizes, double size);
// The size of a size list's text (at most 5 units): a fractional entry keeps its fraction, any other
// text is its leading whole number.
double ReadSizeText(std::u16string_view text);

} // namespace dialogs
