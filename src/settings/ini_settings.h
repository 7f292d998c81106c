// Loading the settings blocks and the context's single fields from the viewer's INI file, and the
// writers that store groups of keys back (each writer stores only its keys; see ini_writers.cpp).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/handles.h"
#include "settings/app_settings.h"

namespace settings {

// The value of a key, or nothing when the file, the section or the key is missing.
using IniLookup =
    std::function<std::optional<std::u16string>(std::u16string_view section, std::u16string_view key)>;

// Fills both blocks from the lookup; the scrapbook window reads its marked keys from the Scrap sections.
// A length or number outside what a page can hold gets its default (setting_ranges.h); the paper size and
// the writing direction are derived as the page view expects.
void LoadBlocks(const IniLookup& lookup, bool scrapbook, WindowSettings& ws, SharedSettings& ss);
// Fills the context's single INI fields (link pattern, emoji face, dialog geometry, select mode, groups,
// link texts).
void LoadContextFields(const IniLookup& lookup, bool scrapbook, AppSettings& app);
// Reads every key from the context's INI file into it; a missing file gives the defaults.
void LoadSettingsFromIni(AppSettings& app);

// The [Setting] keys of the dialog geometry (AdjustBookmarkDlgPosX .. AdjustFolderColumn24), stored order.
const std::vector<std::u16string>& DialogGeometryKeyNames();

// Applies the paper rules: spread and screen clear the sizes, custom orders them by orientation,
// A3-A5 come from the paper table (custom sizes are the ones already in the block).
void DerivePaperSize(WindowSettings& ws);

} // namespace settings
