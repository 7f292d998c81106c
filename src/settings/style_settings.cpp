/*
 * Moves the style fields between the window's settings and a fixed-size record that is stored byte
 * for byte, one file per style name. A single field list drives both directions, so a field added
 * there is saved and loaded alike. Loading runs in a fixed order: check the name, read the record,
 * terminate its texts, apply it with defaults for older stamps, replace values out of range, then
 * fill in the dash font. The window's settings stay untouched until a whole record has been read.
 * Failures come back as a return code with the reason in lastError.
 */
#include "settings/style_settings.h"

#include <cstring>
#include <type_traits>

#include "platform/base/last_error.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "platform/profile/ini_file.h"
#include "settings/app_settings.h"
#include "settings/paths.h"
#include "settings/setting_ranges.h"

namespace settings {
namespace {

// The fields a style carries, by the name they have in both records.
#define REKTA_STYLE_FIELDS(X)                                                                                \
    X(PageSizeSel)                                                                                           \
    X(PageUnit) X(PageSizeX) X(PageSizeY) X(PageMargineLeft) X(PageMargineTop) X(PageMargineRight) X(        \
        PageMargineBottom) X(writingDirection) X(PageWay) X(Pattern) X(PageNumberPosition) X(IntervalX)      \
        X(IntervalY) X(PageNumber) X(Charset) X(FaceNameMain) X(FaceNameRuler) X(FaceNamePageN) X(           \
            FaceNameSub) X(FaceNamePole) X(FaceNameDotmark) X(FaceNameOdorizi) X(FontSizeMain)               \
            X(FontSizeRuler) X(FontSizePageN) X(FontSizePole) X(Font2Rate) X(Font3Rate) X(Font4Rate) X(      \
                Font5Rate) X(FaceMainBold) X(FaceSubBold) X(FacePoleBold) X(FaceDotmarkBold)                 \
                X(FaceOdoriziBold) X(Kerning) X(KerningScope) X(Spacing) X(AntiAliasing) X(AntiAliasingSub)  \
                    X(AntiAliasingPole) X(AntiAliasingOdorizi) X(UnitI) X(UnitG) X(Indent) X(LPos) X(RPos)   \
                        X(BeforeL) X(AfterL) X(Feed) X(TabWidth) X(FeedType) X(StyleRun) X(UnitT) X(         \
                            RulerTop) X(RulerLeft) X(Return) X(Tab) X(PageFrame) X(AreaSeparator) X(Aozora)  \
                            X(Wordwrap) X(KinsokuCheck) X(KinsokuT) X(KinsokuH) X(KinsokuB) X(Yokofont) X(   \
                                Cache) X(Separate) X(Rubi) X(Dotmark) X(Linemark)                            \
                                X(RubiCentering) X(RubiAdjust) X(                                            \
                                    DotmarkAdjust) X(LinemarkAdjust) X(DpiX) X(DpiY) X(DpiPreset) X(Title)   \
                                    X(Picture) X(Hashira) X(AozoraComment) X(IgnoredNote) X(                 \
                                        HashiraHoseiX) X(HashiraHoseiY) X(MouseWheel) X(VScrollBar)          \
                                        X(TPageNumber) X(Ligature) X(                                        \
                                            PrintMode) X(FaceNameDash) X(FaceDashBold) X(AntiAliasingDash)   \
                                            X(DashReplace) X(NumOfPage)                                      \
                                                X(NormalColor) X(MargineSwap) X(PagenumAdjustX) X(           \
                                                    PagenumAdjustY) X(DisableWarichu) X(TotalPageNumber)     \
                                                    X(TeihonOff) X(DisableCaption) X(AutoAdjustment) X(      \
                                                        Oikomigumi) X(NumOfDigits) X(NumOfLines)             \
                                                        X(FullScreenMode) X(AozoraCover) X(                  \
                                                            DisableHyperlink) X(AutoTate)                    \
                                                            X(AutoTateChars) X(HeadingPriority) X(TitleFlag) \
                                                                X(DWriteFlag) X(ColorFont) X(RenderingMode)  \
                                                                    X(Gamma) X(EnhancedContrast)             \
                                                                        X(ClearTypeLevel) X(PixelGeometry)   \
                                                                            X(PictScaling) X(TateReplace)    \
                                                                                X(reserved)

// Texts are copied up to their terminator and always end with one; other arrays byte for byte.
template <size_t N> void CopyField(char16_t (&dst)[N], const char16_t (&src)[N]) {
    platform::CopyToFixed(dst, platform::FixedView(src));
}
// For char16_t arrays the overload above is more specialized and wins; this one takes the other
// arrays. T and N are deduced from both sides, so a field whose type or length differs between the
// two records does not compile.
template <typename T, size_t N> void CopyField(T (&dst)[N], const T (&src)[N]) {
    std::memcpy(dst, src, sizeof dst);
}
template <typename T> void CopyField(T& dst, const T& src) {
    dst = src;
}

} // namespace

void MakeStyleSettings(const WindowSettings& ws, StyleSettings& style) {
    // WriteStyleFile stores the record as raw bytes, padding included. Clearing it first keeps
    // stray memory out of whatever the field copies do not write.
    std::memset(&style, 0, sizeof style);
    style.versionStamp = kVersionStamp;
#define X(f) CopyField(style.f, ws.f);
    REKTA_STYLE_FIELDS(X)
#undef X
}

// Copies every field first and then overwrites those that a record with an older stamp does not
// supply; the other way round the copy would undo the defaults. The tests are cumulative, not
// exclusive: a stamp of 1030200 keeps its own AutoTate but takes every default from
// HeadingPriority downwards.
void ApplyStyleSettings(const StyleSettings& style, WindowSettings& ws) {
#define X(f) CopyField(ws.f, style.f);
    REKTA_STYLE_FIELDS(X)
#undef X
    const int32_t stamp = style.versionStamp;
    // Checked whatever the stamp is: 0 to 3 stay, while 4 or -1 become 0.
    if (ws.PrintMode > 3 || ws.PrintMode < 0) ws.PrintMode = 0;
    if (stamp < 1010100) ws.NormalColor = DefaultColorTable();
    if (stamp < 1020201) {
        ws.AutoAdjustment = 0;
        ws.NumOfDigits = 33;
        ws.NumOfLines = 16;
    }
    if (stamp < 1030101) {
        ws.AutoTate = 1;
        ws.AutoTateChars = 2;
    }
    if (stamp < 1030300) ws.HeadingPriority = ws.TitleFlag = 0;
    if (stamp < 1030400) ws.PictScaling = 0;
    if (stamp < 1030500) ws.TateReplace = 0;
    // The rendering values are replaced as a group, so a record below this stamp cannot mix its
    // own bytes with some of these defaults.
    if (stamp < 2000000) {
        ws.DWriteFlag = 0;
        ws.RenderingMode = 5;
        ws.Gamma = 1.8f;
        ws.EnhancedContrast = 0.5f;
        ws.ClearTypeLevel = 1.0f;
        ws.PixelGeometry = 1;
    }
    if (stamp < 2010100) ws.ColorFont = 0;
    if (stamp < 2020100) ws.Oikomigumi = 0;
    if (stamp < 2020200) ws.Ligature = 0;
    if (stamp < 2020400) ws.AozoraComment = ws.IgnoredNote = 0;
    // Changes one entry and leaves the record's other colours alone. It has to follow the
    // replacement of the whole table above, which would otherwise overwrite this blue for stamps
    // below 1010100.
    if (stamp < 2060300) ws.NormalColor.Hyperlink = ColorRgb{0, 0, 255};
}

bool IsValidStyleName(std::u16string_view name) {
    // The size must stay below the capacity, which leaves room for a terminator. Both separators
    // are refused so that the name stays a single file name inside the style folder. The explicit
    // length 3 keeps the null character in the search set; without it the view would end before
    // that character.
    return name.size() < kStyleNameCapacity &&
           name.find_first_of(std::u16string_view(u"/\\\0", 3)) == std::u16string_view::npos;
}

// Does not check the name itself, so callers run IsValidStyleName first. The name "novel" gives
// the style folder followed by "/novel.syl".
std::u16string StyleFilePath(const AppSettings& app, std::u16string_view name) {
    return MakeStyleFolderPath(false, app) + u"/" + std::u16string(name) + u".syl";
}

int ReadStyleFile(AppSettings& app, std::u16string_view name, uint32_t& lastError) {
    if (!IsValidStyleName(name)) {
        lastError = platform::kErrorInvalidName;
        return kStyleFileOpenError;
    }
    // Cleared so that a code left by an earlier call is not reported below, above all for a short
    // file, where the read itself succeeded.
    platform::SetLastError(platform::kErrorSuccess);
    // Reads no more than one record, so a longer file is accepted and its tail ignored; a shorter
    // one is refused below before anything is applied.
    auto bytes = platform::ReadFilePrefix(StyleFilePath(app, name), sizeof(StyleSettings));
    if (!bytes) {
        lastError = platform::GetLastError();
        return kStyleFileOpenError;
    }
    if (bytes->size() < sizeof(StyleSettings)) {
        lastError = platform::GetLastError();
        return kStyleFileReadError;
    }
    StyleSettings style;
    std::memcpy(&style, bytes->data(), sizeof style);
    // A file may fill a text field to its last character, so the texts are terminated before any
    // of them is copied into the window's settings.
    TerminateTexts(style);
    WindowSettings& ws = app.windowSettings;
    ApplyStyleSettings(style, ws);
    // Has to follow the apply, because lengths are measured in the units the style brings along. A
    // PageSizeX of 500 passes in centimetres, but in inches it is 1270 cm, above the limit of
    // 1000, and is replaced by its default.
    SanitizeWindowSettings(ws);
    // A style without a dash font takes the main font's face, weight and smoothing. This runs
    // after the apply so that the main font is the one just loaded, and it switches DashReplace
    // off even if the record had it on.
    if (ws.FaceNameDash[0] == 0) {
        CopyField(ws.FaceNameDash, ws.FaceNameMain);
        ws.FaceDashBold = ws.FaceMainBold;
        ws.AntiAliasingDash = ws.AntiAliasing;
        ws.DashReplace = 0;
    }
    lastError = platform::kErrorSuccess;
    return 0;
}

// Writes the record as it is handed over, stamp included. The stamp decides which defaults a later
// load puts in, so the record should come from MakeStyleSettings, which sets it.
int WriteStyleFile(const AppSettings& app, std::u16string_view name, const StyleSettings& style,
                   uint32_t& lastError) {
    if (!IsValidStyleName(name)) {
        lastError = platform::kErrorInvalidName;
        return kStyleFileOpenError;
    }
    // A view of the caller's record, not a copy; its length is the full record size that
    // ReadStyleFile demands.
    std::string_view bytes(reinterpret_cast<const char*>(&style), sizeof style);
    if (!platform::ReplaceFileLocked(StyleFilePath(app, name), bytes)) {
        lastError = platform::GetLastError();
        return kStyleFileOpenError;
    }
    lastError = platform::kErrorSuccess;
    return 0;
}

} // namespace settings
