// The three process-wide fallback face tables (main face, Sub face, running-head face) that the
// DirectWrite layout reads, loaded from the font-fallback database for the window's current faces, with
// built-in defaults when the database holds no entry. Range 0 belongs to the key face, range k (1-9) to
// face k - 1; ranges are inclusive code points.
//
// The database lives in databases/ (which builds on this folder), so the loaders reach it through the
// entry loader that the main window installs (databases::LoadFontFallbackEntry).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/base/handles.h"
#include "settings/app_settings.h"

namespace settings {

inline constexpr int kFallbackFaceCount = 9;
inline constexpr int kFaceNameCapacity = 32;

// The 29 values of one row of fontFallbackTable, in column order.
struct FontFallbackEntry {
    int32_t validFrom00 = 0;
    int32_t validTo00 = 0;
    struct Slot {
        int32_t validFrom = 0;
        int32_t validTo = 0;
        char16_t fallbackFont[kFaceNameCapacity] = {};
    } slots[kFallbackFaceCount];
};

struct FallbackFaceTable {
    int32_t rangeStart[10];
    int32_t rangeEnd[10];
    char16_t faces[kFallbackFaceCount][kFaceNameCapacity];
};

enum class FallbackKind { kMain, kSub, kPole };

// The table of one kind (zero until the first load).
FallbackFaceTable& GetFallbackFaceTable(FallbackKind kind);

// Reads the row of keyFace into `entry` (written only when a row exists) and its row count into `rows`;
// returns 0 or the database's failure code, having shown its own error box.
using FontFallbackEntryLoader = int (*)(void* store, platform::WindowHandle owner,
                                        std::u16string_view databasePath, std::u16string_view keyFace,
                                        FontFallbackEntry& entry, int& rows);
void SetFontFallbackEntryLoader(FontFallbackEntryLoader loader);

void LoadMainFontFallback(AppSettings& app, platform::WindowHandle owner); // FaceNameMain
void LoadSubFontFallback(AppSettings& app, platform::WindowHandle owner);  // FaceNameSub
void LoadPoleFontFallback(AppSettings& app, platform::WindowHandle owner); // FaceNamePole

} // namespace settings
