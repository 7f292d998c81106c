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
// fontCombo, leaving out "$" and "@" faces and faces of another script than the block's [Font] `Charset`
// ("全て": every script). Always goes on.
int FontEnumAddFaceForScript(const platform::gfx::EnumLogFontExW* font,
                             const platform::gfx::TextMetricW* metrics, uint32_t fontType, intptr_t lParam);
// As FontEnumAddFaceForScript, for the faces of vertical writing: only the "@" faces are added.
int FontEnumAddVerticalFace(const platform::gfx::EnumLogFontExW* font,
                            const platform::gfx::TextMetricW* metrics, uint32_t fontType, intptr_t lParam);

// Fills a face list of a page with every face of the script through the owner window's device context
// and selects `face` in it (the first entry when the list lacks it).
void FillFaceList(platform::WindowHandle page, int32_t comboId, SettingsDialogBlock& block,
                  std::u16string_view face, bool verticalFaces = false);

// "5" to "18" with "10.5", the ruler and page-number sizes.
extern const std::span<const char16_t* const> kShortFontSizes;

// Fills a size list and selects a size in it: the entry of exactly the size's text when the list has
// one ("10.5", "7.5"), otherwise the first entry that begins with the size as a whole number.
void FillSizeList(platform::WindowHandle page, int32_t comboId, std::span<const char16_t* const> sizes,
                  double size);
int32_t FindSizeEntry(std::span<const char16_t* const> sizes, double size);
// The size of a size list's text (at most 5 units): a fractional entry keeps its fraction, any other
// text is its leading whole number.
double ReadSizeText(std::u16string_view text);

} // namespace dialogs
