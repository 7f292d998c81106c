/*
 * Converts page formats and font sets to the fixed records of a scrap and back. The Make functions
 * clear a record and fill it field by field. CheckScrapPageFormatRecord and
 * NormalizeScrapFontRecord correct a record in place, so they have to run before
 * ReadScrapPageFormatRecord or ScrapFontOptions for their corrections to reach the format or the
 * options. FontSetMatchesRecord compares an existing set with a record, and no state is kept
 * between calls.
 */
#include "pageview/scrapbook_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

#include "fonts/add_font_set.h"
#include "fonts/font_set.h"
#include "pageview/page_format.h"
#include "settings/ini_keys.h"
#include "settings/setting_ranges.h"

namespace pageview {

namespace {

// Overwrites the last unit, so a text that fills 32 units keeps 31, while a shorter terminated one
// reads as before.
template <size_t N> void Terminate(char16_t (&text)[N]) {
    text[N - 1] = u'\0';
}

// Stops at the first terminator, so leftover units behind it cannot make equal names differ.
// Without a terminator, all N units have to match.
template <size_t N> bool SameFace(const char16_t (&a)[N], const char16_t (&b)[N]) {
    for (size_t i = 0; i < N; ++i) {
        if (a[i] != b[i]) return false;
        if (a[i] == u'\0') return true;
    }
    return true;
}

// Copies the whole array, units behind the terminator included; the assertion rejects a face field
// of another capacity, which would overrun the target or fill only part of it.
template <size_t N, size_t M> void CopyFace(char16_t (&to)[N], const char16_t (&from)[M]) {
    static_assert(N == M);
    std::copy(std::begin(from), std::end(from), std::begin(to));
    Terminate(to);
}

} // namespace

void MakeScrapPageFormatRecord(const PageFormat& f, ScrapPageFormatRecord& r) {
    // Has to precede the assignments: byte fields such as reserved46 and reserved157 are not
    // assigned below and get their zeros here.
    std::memset(&r, 0, sizeof r);
    r.PageSizeSel = f.PageSizeSel;
    r.verticalFace = f.writingDirection;
    r.PageWay = f.PageWay;
    r.MargineSwap = f.MargineSwap;
    r.PageSizeX = f.PageSizeX;
    r.PageSizeY = f.PageSizeY;
    r.screenPageWidth = f.screenPageWidth;
    r.screenPageHeight = f.screenPageHeight;
    r.PageUnit = f.PageUnit;
    r.PrintMode = f.PrintMode;
    r.NumOfPage = f.NumOfPage;
    r.PageMargineLeft = f.PageMargineLeft;
    r.PageMargineTop = f.PageMargineTop;
    r.PageMargineRight = f.PageMargineRight;
    r.PageMargineBottom = f.PageMargineBottom;
    r.PagenumAdjustX = f.PagenumAdjustX;
    r.PagenumAdjustY = f.PagenumAdjustY;
    r.reserved1 = f.reserved1;
    r.reserved2 = f.reserved2;
    r.Pattern = f.Pattern;
    r.AutoAdjustment = f.AutoAdjustment;
    r.NumOfDigits = f.NumOfDigits;
    r.NumOfLines = f.NumOfLines;
    r.IntervalX = f.IntervalX;
    r.IntervalY = f.IntervalY;
    r.textAreaWidth = f.textAreaWidth;
    r.textAreaHeight = f.textAreaHeight;
    r.PageNumber = f.PageNumber;
    r.PageNumberPosition = f.PageNumberPosition;
    r.TotalPageNumber = f.TotalPageNumber;
    r.dpiX = f.dpiX;
    r.dpiY = f.dpiY;
    // The source sets the length of this copy, so documentTitle must not exceed the 512 units of
    // title. ReadScrapPageFormatRecord copies all 512 back and needs at least that much room.
    std::copy(f.documentTitle.begin(), f.documentTitle.end(), std::begin(r.title));
    Terminate(r.title);
    r.Aozora = f.Aozora;
    r.RubiAdjust = f.RubiAdjust;
    r.DotmarkAdjust = f.DotmarkAdjust;
    r.LinemarkAdjust = f.LinemarkAdjust;
}

// Only some of the integer fields are limited here. Lengths, rates and resolutions pass through
// unchanged, since their check works on the record beforehand.
void ReadScrapPageFormatRecord(const ScrapPageFormatRecord& r, uint8_t pageNumber, PageFormat& f) {
    f.PageSizeSel = r.PageSizeSel;
    f.writingDirection = r.verticalFace;
    f.PageWay = r.PageWay;
    f.MargineSwap = r.MargineSwap > 1 ? 0 : r.MargineSwap;
    f.PageSizeX = r.PageSizeX;
    f.PageSizeY = r.PageSizeY;
    f.screenPageWidth = r.screenPageWidth;
    f.screenPageHeight = r.screenPageHeight;
    f.PageUnit = r.PageUnit;
    // The limits compare unsigned, so a negative stored value is out of range too.
    f.PrintMode = static_cast<uint16_t>(r.PrintMode) > 3 ? 0 : r.PrintMode;
    // For example, -1 compares as 65535 and becomes 0, while 10 is kept.
    f.NumOfPage = static_cast<uint16_t>(r.NumOfPage) > 10 ? 0 : r.NumOfPage;
    f.PageMargineLeft = r.PageMargineLeft;
    f.PageMargineTop = r.PageMargineTop;
    f.PageMargineRight = r.PageMargineRight;
    f.PageMargineBottom = r.PageMargineBottom;
    f.PagenumAdjustX = r.PagenumAdjustX;
    f.PagenumAdjustY = r.PagenumAdjustY;
    f.reserved1 = r.reserved1;
    f.reserved2 = r.reserved2;
    f.Pattern = r.Pattern;
    f.AutoAdjustment = r.AutoAdjustment > 1 ? 0 : r.AutoAdjustment;
    f.NumOfDigits = r.NumOfDigits > 4096 ? 33 : r.NumOfDigits;
    f.NumOfLines = r.NumOfLines > 4096 ? 16 : r.NumOfLines;
    f.IntervalX = r.IntervalX;
    f.IntervalY = r.IntervalY;
    f.textAreaWidth = r.textAreaWidth;
    f.textAreaHeight = r.textAreaHeight;
    f.PageNumber = pageNumber;
    f.PageNumberPosition = r.PageNumberPosition;
    f.TotalPageNumber = r.TotalPageNumber > 1 ? 0 : r.TotalPageNumber;
    f.dpiX = r.dpiX;
    f.dpiY = r.dpiY;
    std::copy(std::begin(r.title), std::end(r.title), f.documentTitle.begin());
    f.documentTitle.back() = u'\0';
    f.Aozora = r.Aozora;
    f.RubiAdjust = r.RubiAdjust;
    f.DotmarkAdjust = r.DotmarkAdjust;
    f.LinemarkAdjust = r.LinemarkAdjust;
}

// The four lengths at the end have no entry in the table, so they are tested directly and fall
// back to 0 instead of an INI default. The isfinite test is needed because NaN would pass both
// comparisons and be kept.
void CheckScrapPageFormatRecord(ScrapPageFormatRecord& r) {
    // Scratch settings let the INI check do the work. They start from the defaults so that
    // settings without a counterpart in the record are filled too. PageUnit is set for the check
    // but not copied back.
    auto ws = std::make_unique<settings::WindowSettings>();
    settings::SetDefaults(*ws);
    ws->PageUnit = r.PageUnit;
    // The stored fields and the settings they were made from, in pairs.
    const std::pair<double*, double*> fields[] = {
        {&r.PageSizeX, &ws->PageSizeX},
        {&r.PageSizeY, &ws->PageSizeY},
        {&r.PageMargineLeft, &ws->PageMargineLeft},
        {&r.PageMargineTop, &ws->PageMargineTop},
        {&r.PageMargineRight, &ws->PageMargineRight},
        {&r.PageMargineBottom, &ws->PageMargineBottom},
        {&r.PagenumAdjustX, &ws->PagenumAdjustX},
        {&r.PagenumAdjustY, &ws->PagenumAdjustY},
        {&r.IntervalX, &ws->IntervalX},
        {&r.IntervalY, &ws->IntervalY},
        {&r.dpiX, &ws->DpiX},
        {&r.dpiY, &ws->DpiY},
        {&r.RubiAdjust, &ws->RubiAdjust},
        {&r.DotmarkAdjust, &ws->DotmarkAdjust},
        {&r.LinemarkAdjust, &ws->LinemarkAdjust},
    };
    // Both loops use the same table, so a pair added to it is checked and written back without
    // further code.
    for (const auto& [stored, setting] : fields)
        *setting = *stored;
    settings::SanitizeWindowSettings(*ws);
    for (const auto& [stored, setting] : fields)
        *stored = *setting;
    // The page of paper choice 6 and the text area are page lengths as well.
    for (double* v : {&r.screenPageWidth, &r.screenPageHeight, &r.textAreaWidth, &r.textAreaHeight})
        if (!std::isfinite(*v) || *v < 0 || *v > settings::kMaxLengthCm) *v = 0;
}

void MakeScrapFontRecord(const fonts::FontSet& s, ScrapFontRecord& r) {
    std::memset(&r, 0, sizeof r);
    r.versionStamp = kScrapFontStamp;
    CopyFace(r.Charset, s.Charset);
    r.logFont = s.logFont;
    Terminate(r.logFont.lfFaceName);
    CopyFace(r.FaceNameSub, s.FaceNameSub);
    r.AntiAliasingSub = s.AntiAliasingSub;
    CopyFace(r.FaceNameDotmark, s.FaceNameDotmark);
    CopyFace(r.FaceNameOdorizi, s.FaceNameOdorizi);
    r.AntiAliasingOdorizi = s.AntiAliasingOdorizi;
    r.metricUnit = s.metricUnit;
    r.Kerning = s.Kerning;
    r.KerningScope = s.KerningScope;
    r.Spacing = s.Spacing;
    r.AntiAliasing = s.AntiAliasing;
    r.FontSizeMain = s.FontSizeMain;
    r.Font2Rate = s.Font2Rate;
    r.Font3Rate = s.Font3Rate;
    r.Font4Rate = s.Font4Rate;
    r.Font5Rate = s.Font5Rate;
    r.FaceMainBold = s.FaceMainBold;
    r.FaceSubBold = s.FaceSubBold;
    r.FaceDotmarkBold = s.FaceDotmarkBold;
    r.FaceOdoriziBold = s.FaceOdoriziBold;
    CopyFace(r.FaceNameDash, s.FaceNameDash);
    r.FaceDashBold = s.FaceDashBold;
    r.Ligature = s.Ligature;
    r.AntiAliasingDash = s.AntiAliasingDash;
    // The mode is derived from the main face, where a leading "@" marks the vertical variant of a
    // Windows font: "@Name" gives vertical, "Name" horizontal.
    r.writingMode =
        s.logFont.lfFaceName[0] == u'@' ? fonts::kVerticalWritingMode : fonts::kHorizontalWritingMode;
    r.DWriteFlag = s.DWriteFlag;
    r.ColorFont = s.ColorFont;
}

void NormalizeScrapFontRecord(ScrapFontRecord& r, bool windows81) {
    // Terminators come first because the steps below read the main and dash faces and copy one
    // into the other.
    Terminate(r.Charset);
    Terminate(r.logFont.lfFaceName);
    Terminate(r.FaceNameSub);
    Terminate(r.FaceNameDotmark);
    Terminate(r.FaceNameOdorizi);
    Terminate(r.FaceNameDash);
    // Stamp 1999999 has both values worked out here; 2000000 and the 2061900 of
    // MakeScrapFontRecord keep what was stored.
    if (r.versionStamp < 2000000) {
        r.ColorFont = 0;
        r.writingMode =
            r.logFont.lfFaceName[0] == u'@' ? fonts::kVerticalWritingMode : fonts::kHorizontalWritingMode;
    }
    // Anti-aliasing and bold flag move together with the name, so a dash face that is present
    // keeps its own three values.
    if (r.FaceNameDash[0] == u'\0') {
        CopyFace(r.FaceNameDash, r.logFont.lfFaceName);
        r.AntiAliasingDash = r.AntiAliasing;
        r.FaceDashBold = r.FaceMainBold;
    }
    // Applies whatever the stamp is: the stored DWriteFlag is replaced on both paths, and a
    // ColorFont that is set survives only when windows81 is true.
    if (windows81) {
        r.DWriteFlag = 1;
    } else {
        r.DWriteFlag = r.ColorFont = 0;
    }
}

// Expects a normalised record, because the faces are passed as plain arrays whose text ends at the
// terminator. The main face, lfHeight, Charset, kerning and spacing are not among the options set
// here.
fonts::FontSetOptions ScrapFontOptions(const ScrapFontRecord& r) {
    fonts::FontSetOptions o;
    o.FaceNameSub = r.FaceNameSub;
    o.AntiAliasing = r.AntiAliasing;
    o.AntiAliasingSub = r.AntiAliasingSub;
    o.FaceNameDotmark = r.FaceNameDotmark;
    o.FaceNameOdorizi = r.FaceNameOdorizi;
    o.FaceNameDash = r.FaceNameDash;
    o.AntiAliasingOdorizi = r.AntiAliasingOdorizi;
    o.AntiAliasingDash = r.AntiAliasingDash;
    o.Font2Rate = r.Font2Rate;
    o.Font3Rate = r.Font3Rate;
    o.Font4Rate = r.Font4Rate;
    o.Font5Rate = r.Font5Rate;
    o.FaceMainBold = r.FaceMainBold;
    o.FaceSubBold = r.FaceSubBold;
    o.FaceDotmarkBold = r.FaceDotmarkBold;
    o.FaceOdoriziBold = r.FaceOdoriziBold;
    o.FaceDashBold = r.FaceDashBold;
    o.FontSizeMain = r.FontSizeMain;
    // Any stored value other than the vertical mode, 0 for instance, becomes horizontal.
    o.writingMode = r.writingMode == fonts::kVerticalWritingMode ? fonts::kVerticalWritingMode
                                                                 : fonts::kHorizontalWritingMode;
    o.DWriteFlag = r.DWriteFlag;
    o.ColorFont = r.ColorFont;
    o.Ligature = r.Ligature;
    return o;
}

// One difference is enough for false, and doubles are compared exactly, without tolerance. The
// resolution comes from the caller because the font record holds none. Charset, metricUnit and
// writingMode are not compared, but a leading "@" still tells two main faces apart.
bool FontSetMatchesRecord(const fonts::FontSet& s, const ScrapFontRecord& r, double dpiX, double dpiY) {
    return SameFace(s.logFont.lfFaceName, r.logFont.lfFaceName) && SameFace(s.FaceNameSub, r.FaceNameSub) &&
           SameFace(s.FaceNameDotmark, r.FaceNameDotmark) && SameFace(s.FaceNameOdorizi, r.FaceNameOdorizi) &&
           SameFace(s.FaceNameDash, r.FaceNameDash) && s.logFont.lfHeight == r.logFont.lfHeight &&
           s.FontSizeMain == r.FontSizeMain && s.AntiAliasing == r.AntiAliasing &&
           s.AntiAliasingSub == r.AntiAliasingSub && s.AntiAliasingOdorizi == r.AntiAliasingOdorizi &&
           s.AntiAliasingDash == r.AntiAliasingDash && s.Kerning == r.Kerning &&
           s.KerningScope == r.KerningScope && s.Spacing == r.Spacing && s.Font2Rate == r.Font2Rate &&
           s.Font3Rate == r.Font3Rate && s.Font4Rate == r.Font4Rate && s.Font5Rate == r.Font5Rate &&
           s.FaceMainBold == r.FaceMainBold && s.FaceSubBold == r.FaceSubBold &&
           s.FaceDotmarkBold == r.FaceDotmarkBold && s.FaceOdoriziBold == r.FaceOdoriziBold &&
           s.FaceDashBold == r.FaceDashBold && s.measuredDpiX == dpiX && s.measuredDpiY == dpiY &&
           s.DWriteFlag == r.DWriteFlag && s.ColorFont == r.ColorFont && s.Ligature == r.Ligature;
}

} // namespace pageview
