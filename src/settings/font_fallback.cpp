/*
 * Fills one of three process-wide fallback tables with the stored entry for a key face, or with
 * built-in faces when there is none. The three public loaders differ only in the table, the face
 * name and the default list they pass to Load, which asks the installed loader function for the
 * entry. That function has to be installed before the first load, or the defaults are used.
 * GetFallbackFaceTable returns a reference, so whoever keeps it sees the result of later loads.
 */
#include "settings/font_fallback.h"

#include "platform/base/strings.h"
#include "platform/base/version.h"

namespace settings {

namespace {

constexpr int32_t kLastCodePoint = 0x10FFFF;
// Both default lists hold nullptr at this index; FillDefaults must branch on it, because the face
// comes from app.emojiFace instead.
constexpr int kEmojiSlot = 6;

constexpr const char16_t* kMainDefaults[kFallbackFaceCount] = {u"SimSun-ExtB",
                                                               u"SimSun",
                                                               u"Yu Gothic UI",
                                                               u"Microsoft JhengHei UI",
                                                               u"Microsoft YaHei UI",
                                                               u"Malgun Gothic",
                                                               nullptr,
                                                               u"Segoe UI Symbol",
                                                               u"Segoe UI"};
constexpr const char16_t* kSubDefaults[kFallbackFaceCount] = {
    u"MingLiU-ExtB", u"Microsoft JhengHei", u"Microsoft YaHei", u"SimSun", u"Yu Gothic UI", u"Malgun Gothic",
    nullptr,         u"Segoe UI Symbol",    u"Segoe UI"};

FontFallbackEntryLoader g_loader = nullptr;
// Indexed by the value of FallbackKind, so a new kind needs a larger array.
FallbackFaceTable g_tables[3] = {};

void FillDefaults(FallbackFaceTable& table, const char16_t* const (&faces)[kFallbackFaceCount],
                  const AppSettings& app) {
    for (int slot = 0; slot < kFallbackFaceCount; ++slot) {
        table.rangeStart[slot] = 0;
        table.rangeEnd[slot] = kLastCodePoint;
        if (slot == kEmojiSlot) {
            // Older systems have no colour emoji face: the slot keeps what it had.
            if (platform::IsWindowsVersionOrGreater(6, 3))
                platform::CopyToFixed(table.faces[slot], Text(app.emojiFace));
        } else {
            platform::CopyToFixed(table.faces[slot], faces[slot]);
        }
    }
    // Nine faces have ten ranges, as range 0 is the key face's. The loop set ranges 0 to 8; this
    // sets the last one, which belongs to face 8.
    table.rangeStart[9] = 0;
    table.rangeEnd[9] = kLastCodePoint;
}

void Load(AppSettings& app, platform::WindowHandle owner, FallbackKind kind, std::u16string_view keyFace,
          const char16_t* const (&defaults)[kFallbackFaceCount]) {
    FallbackFaceTable& table = g_tables[static_cast<int>(kind)];
    FontFallbackEntry entry;
    int rows = 0;
    int rc = g_loader
                 ? g_loader(app.fontFallbackStore, owner, Text(app.fontFallbackDbPath), keyFace, entry, rows)
                 : -1;
    // A successful query may still find no row, and entry is then all zeros, so the row count is
    // tested besides the return code. A missing loader arrives here as -1.
    if (rc != 0 || rows == 0) {
        FillDefaults(table, defaults, app);
        return;
    }
    // A stored entry is taken whole, empty faces included.
    table.rangeStart[0] = entry.validFrom00;
    table.rangeEnd[0] = entry.validTo00;
    // Face k takes range k + 1: slots[0] fills faces[0] and range 1, slots[8] fills faces[8] and
    // range 9.
    for (int k = 0; k < kFallbackFaceCount; ++k) {
        table.rangeStart[k + 1] = entry.slots[k].validFrom;
        table.rangeEnd[k + 1] = entry.slots[k].validTo;
        platform::CopyToFixed(table.faces[k], platform::FixedView(entry.slots[k].fallbackFont));
    }
}

} // namespace

FallbackFaceTable& GetFallbackFaceTable(FallbackKind kind) {
    return g_tables[static_cast<int>(kind)];
}

void SetFontFallbackEntryLoader(FontFallbackEntryLoader loader) {
    g_loader = loader;
}

void LoadMainFontFallback(AppSettings& app, platform::WindowHandle owner) {
    Load(app, owner, FallbackKind::kMain, Text(app.windowSettings.FaceNameMain), kMainDefaults);
}

void LoadSubFontFallback(AppSettings& app, platform::WindowHandle owner) {
    Load(app, owner, FallbackKind::kSub, Text(app.windowSettings.FaceNameSub), kSubDefaults);
}

void LoadPoleFontFallback(AppSettings& app, platform::WindowHandle owner) {
    // Shares the Sub defaults but fills its own table, so the two can differ once the database has
    // an entry for either face.
    Load(app, owner, FallbackKind::kPole, Text(app.windowSettings.FaceNamePole), kSubDefaults);
}

} // namespace settings
