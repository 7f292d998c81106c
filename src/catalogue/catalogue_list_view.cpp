/*
 * Paints the catalogue list with GDI and answers the mouse over it, all from one
 * CatalogueListModel whose column and row positions are unscrolled, so drawing and hit testing
 * both subtract the scroll position. Fonts have to be created and then measured before drawing,
 * because text is placed by the measured metrics. DrawCatalogueList opens the database, paints the
 * rows that meet the update area into a bitmap through DrawCatalogueRow and copies the result to
 * the window. DrawCatalogueRow stores the widths it measured in the row, and TrackCatalogueHover
 * later finds the links with them. Relayout and requery note a row id first and scroll back to
 * that row afterwards.
 */
#include "catalogue/catalogue_list_view.h"

#include <algorithm>
#include <cmath>

#include "catalogue/bookshelf_table.h"
#include "catalogue/catalogue_database.h"
#include "catalogue/catalogue_queries.h"
#include "fonts/font_set.h"
#include "platform/base/strings.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "settings/scale_context.h"

namespace catalogue {

namespace {

constexpr char16_t kOpenMark[] = u" ⊖ ";
constexpr char16_t kClosedMark[] = u" ⊕ ";
constexpr char16_t kBox[] = u" □ ";
constexpr char16_t kTick[] = u" ✓";
constexpr char16_t kCopyrightInForce[] = u"著作権存続";

// Clearing the handle lets a record be emptied twice, as when a rebuild is followed by the
// destructor, without deleting the same GDI object again.
void DeleteFont(gfx::HFONT& f) {
    if (f) gfx::DeleteObject(f);
    f = nullptr;
}

void DeleteFonts(CatalogueListFont& f) {
    DeleteFont(f.mainFont);
    DeleteFont(f.underlineFont);
    DeleteFont(f.readingFont);
    DeleteFont(f.markFont);
}

// Measures with whatever font is selected in dc, so the caller must select the font before asking.
int32_t Width(gfx::HDC dc, std::u16string_view text) {
    if (text.empty()) return 0;
    gfx::Size size{};
    gfx::GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
}

// Leaves the DC's font as it was, so a caller can measure in one font in the middle of drawing
// with another.
int32_t WidthIn(gfx::HDC dc, gfx::HFONT font, std::u16string_view text) {
    gfx::HGDIOBJ old = gfx::SelectObject(dc, font);
    const int32_t w = Width(dc, text);
    gfx::SelectObject(dc, old);
    return w;
}

void Text(gfx::HDC dc, int32_t x, int32_t y, std::u16string_view text) {
    if (!text.empty()) gfx::ExtTextOutW(dc, x, y, 0, nullptr, text.data(), uint32_t(text.size()), nullptr);
}

// The clip rectangle applies to this one call and works together with any clip region already set
// on the DC, so row clipping stays in force.
void ClippedText(gfx::HDC dc, int32_t x, int32_t y, const gfx::Rect& clip, std::u16string_view text) {
    if (!text.empty())
        gfx::ExtTextOutW(dc, x, y, gfx::ETO_CLIPPED, &clip, text.data(), uint32_t(text.size()), nullptr);
}

void RightAlignedText(gfx::HDC dc, int32_t right, int32_t y, std::u16string_view text) {
    Text(dc, right - Width(dc, text), y, text);
}

// SelectClipRgn works on a copy of the region, which is why the handle can be deleted at once. The
// clip stays on the DC until a caller selects a null region.
void SetClip(gfx::HDC dc, const gfx::Rect& r) {
    gfx::HRGN region = gfx::CreateRectRgnIndirect(&r);
    gfx::SelectClipRgn(dc, region);
    gfx::DeleteObject(region);
}

// Top y of the two texts stacked in one list line: the small reading above and the main text below
// it.
struct LineTops {
    int32_t reading, text;
};

// The reading starts below its own leading and the text directly under the reading. With leading
// 1, ascent 8 and descent 2, a line at 100 puts the reading at 101 and the text at 111. The space
// is reserved even when no reading is drawn, so texts line up across rows.
LineTops TopsOf(const CatalogueListFont& f, int32_t lineTop) {
    return {lineTop + f.readingLeading, lineTop + f.readingLeading + f.readingDescent + f.readingAscent};
}

// Without a context a default-constructed settings object is used; it is static, so the returned
// reference stays valid.
const CatalogueSettings& SettingsOf(const CatalogueListModel& m) {
    static const CatalogueSettings defaults;
    return m.context ? m.context->settings : defaults;
}

void SetRect4(int32_t r[4], int32_t left, int32_t top, int32_t right, int32_t bottom) {
    r[0] = left;
    r[1] = top;
    r[2] = right;
    r[3] = bottom;
}

// An all-zero rectangle is how the model says that no particular update area was asked for.
bool IsZero4(const int32_t r[4]) {
    return r[0] == 0 && r[1] == 0 && r[2] == 0 && r[3] == 0;
}

// True within 5 pixels either side of a divider. A divider at 300 with scrollX 100 is drawn at 200
// and reacts from 195 to 205. The loop starts at 1 because columnX[0] is the left edge of the
// first column and cannot be dragged.
bool NearDivider(const CatalogueListModel& m, int32_t x, int32_t scrollX) {
    for (int i = 1; i <= 9; ++i)
        if (x >= m.columnX[i] - scrollX - 5 && x <= m.columnX[i] - scrollX + 5) return true;
    return false;
}

} // namespace

// The record owns its four font handles, so a plain copy of it would lead to the same handles
// being deleted twice.
CatalogueListFont::~CatalogueListFont() {
    DeleteFonts(*this);
}

gfx::COLORREF CatalogueBandColour(const CatalogueContext& context) {
    return IsIndexWindow(context) ? gfx::RGB(255, 239, 191) : gfx::RGB(239, 255, 191);
}

std::u16string_view CatalogueColumnCaption(const CatalogueContext& context, int column) {
    static constexpr std::u16string_view kCaptions[9] = {u"作家名",     u"公開中",     u"作品名",
                                                         u"著作権表示", u"文字遣い種別", u"公開日",
                                                         u"作品ＩＤ",   u"概算ページ数", u"ランキング"};
    // Only the caption of column 1 depends on the window kind; a column outside 0 to 8 gives an
    // empty view, which the drawing helpers skip.
    if (column == 1 && !IsIndexWindow(context)) return u"蔵書数";
    return column >= 0 && column < 9 ? kCaptions[column] : std::u16string_view{};
}

std::u16string FormatPageCount(int32_t count) {
    const std::u16string digits = platform::ToU16(int64_t{count});
    const bool negative = !digits.empty() && digits[0] == u'-';
    std::u16string out;
    const size_t start = negative ? 1 : 0;
    const size_t n = digits.size() - start;
    for (size_t i = 0; i < n; ++i) {
        // A comma goes in where the number of digits still to come is a multiple of three. For
        // 1234567, n is 7, so commas fall before i = 1 (6 left) and i = 4 (3 left), giving
        // 1,234,567. The i > 0 test stops a leading comma for 123456, and the sign is kept out of
        // the count.
        if (i > 0 && (n - i) % 3 == 0) out.push_back(u',');
        out.push_back(digits[start + i]);
    }
    return negative ? u"-" + out : out;
}

std::vector<ReadingPiece> SplitReading(int32_t mainWidth, int32_t firstReadingWidth, std::u16string_view first,
                                       std::u16string_view second) {
    if (second.empty()) return {{0, std::u16string(first)}};
    // With mainWidth 40 and a first reading 55 wide, a second piece at 40 would overprint the
    // first, so both are joined into one run with a space. With a first reading of 30 the second
    // piece starts at 40, over the second part of the text.
    if (mainWidth < firstReadingWidth) return {{0, std::u16string(first) + u" " + std::u16string(second)}};
    return {{0, std::u16string(first)}, {mainWidth, std::u16string(second)}};
}

// Has to agree with TopsOf: the reading's three metrics come first and then those of the main
// line, so the text placed by TopsOf fits within this height.
int32_t CatalogueLineHeight(const CatalogueListFont& f) {
    return f.readingLeading + f.readingDescent + f.readingAscent + f.lineLeading + f.lineDescent + f.lineAscent;
}

namespace {

// The four fonts from the record's description: the text font, the marks in "メイリオ", the underlined
// font and the reading font at readingRate percent of the text height.
void CreateFonts(CatalogueListFont& f, uint8_t markQuality) {
    // lf refers to the record's own logFont, which is altered for each font in turn. Every changed
    // field must be put back, since later rebuilds start from this same structure.
    platform::LogFontW& lf = f.logFont;
    f.mainFont = gfx::CreateFontIndirectW(&lf);
    char16_t face[32];
    std::copy(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), face);
    const uint8_t quality = lf.lfQuality;
    platform::CopyToFixed(lf.lfFaceName, u"メイリオ");
    lf.lfQuality = markQuality;
    f.markFont = gfx::CreateFontIndirectW(&lf);
    std::copy(std::begin(face), std::end(face), lf.lfFaceName);
    lf.lfQuality = quality;
    lf.lfUnderline = 1;
    f.underlineFont = gfx::CreateFontIndirectW(&lf);
    lf.lfUnderline = 0;
    const int32_t height = lf.lfHeight, weight = lf.lfWeight;
    lf.lfQuality = gfx::CLEARTYPE_QUALITY;
    lf.lfWeight = gfx::FW_NORMAL;
    // The cast drops the fraction: a height of -14 at 60 percent gives -8.4 and so -8. The sign is
    // kept, so a negative height stays a character height for GDI.
    lf.lfHeight = static_cast<int32_t>(height * f.readingRate / 100.0);
    f.readingFont = gfx::CreateFontIndirectW(&lf);
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfQuality = quality;
}

} // namespace

int32_t AddCatalogueListFont(CatalogueListModel& model, const platform::LogFontW& templateFont,
                             int16_t qualitySetting, double readingRate, bool bold) {
    // The record lives on the heap behind a unique_ptr, so model.font stays valid when the fonts
    // vector grows and moves its elements.
    model.fonts.push_back(std::make_unique<CatalogueListFont>());
    CatalogueListFont& f = *model.fonts.back();
    model.font = &f;
    f.pointSize = 10.5;
    // A rate of zero or less falls back to 60 percent, which keeps the reading font from getting a
    // zero height.
    f.readingRate = readingRate > 0 ? readingRate : 60.0;
    f.logFont = templateFont;
    f.logFont.lfWeight = bold ? gfx::FW_BOLD : templateFont.lfWeight;
    f.bold = bold ? 1 : 0;
    f.qualitySetting = qualitySetting;
    f.logFont.lfQuality = fonts::QualityOfOption(qualitySetting);
    // The marks keep the text font's quality here; a rebuild gives them ClearType.
    CreateFonts(f, f.logFont.lfQuality);
    return f.logFont.lfHeight;
}

// Changes only the description. The existing font handles stay in use until
// RebuildCatalogueListFonts runs, and the metrics until MeasureCatalogueListFonts runs after that.
void SetCatalogueListFontFace(CatalogueListFont& font, const CatalogueSettings& s) {
    platform::CopyToFixed(font.logFont.lfFaceName, s.faceNameMain);
    font.pointSize = s.fontSizeMain;
    font.qualitySetting = s.antiAliasing;
    font.bold = s.faceMainBold;
}

// Deletes the old fonts first, so none of them may still be selected in a DC. The metrics in the
// record are not touched here; measure again before laying out or drawing.
void RebuildCatalogueListFonts(CatalogueListFont& font, double dpiY) {
    DeleteFonts(font);
    // Converts points to pixels; the minus sign asks GDI for a character height instead of a cell
    // height. 10.5 points at 96 dpi is 10.5 * 96 / 72 = 14, stored as -14.
    font.logFont.lfHeight = -settings::RoundHalfAwayFromZero(font.pointSize * dpiY / 72.0);
    font.logFont.lfWeight = font.bold ? gfx::FW_BOLD : gfx::FW_NORMAL;
    font.logFont.lfQuality = fonts::QualityOfOption(font.qualitySetting);
    CreateFonts(font, gfx::CLEARTYPE_QUALITY);
}

// Needs a current font whose handles exist, and does nothing without a font or a DC. The
// underlined font is not measured.
void MeasureCatalogueListFonts(CatalogueListModel& model, gfx::HDC dc) {
    if (!model.font || !dc) return;
    CatalogueListFont& f = *model.font;
    gfx::TextMetricW main{}, mark{}, reading{};
    gfx::HGDIOBJ old = gfx::SelectObject(dc, f.mainFont);
    gfx::GetTextMetricsW(dc, &main);
    gfx::SelectObject(dc, f.markFont);
    gfx::GetTextMetricsW(dc, &mark);
    gfx::SelectObject(dc, f.readingFont);
    gfx::GetTextMetricsW(dc, &reading);
    gfx::SelectObject(dc, old);
    f.mainAscent = main.tmAscent;
    f.mainDescent = main.tmDescent;
    f.mainLeading = main.tmExternalLeading;
    f.mainAverageWidth = main.tmAveCharWidth;
    // Text and marks share a line, so the taller of the two fonts decides its height. All three
    // metrics are taken from the same font, and on a tie the main font wins.
    const gfx::TextMetricW& line =
        main.tmAscent + main.tmDescent + main.tmExternalLeading >= mark.tmAscent + mark.tmDescent + mark.tmExternalLeading
            ? main
            : mark;
    f.lineAscent = line.tmAscent;
    f.lineDescent = line.tmDescent;
    f.lineLeading = line.tmExternalLeading;
    f.readingAscent = reading.tmAscent;
    f.readingDescent = reading.tmDescent;
    f.readingLeading = reading.tmExternalLeading;
    f.readingAverageWidth = reading.tmAveCharWidth;
    model.lineHeight = CatalogueLineHeight(f);
    // Only an unset header height is filled in here; after a font change RelayoutForFontChange
    // replaces it.
    if (model.headerHeight == 0) model.headerHeight = f.mainAscent + f.mainDescent;
}

void DrawCatalogueHeader(CatalogueListModel& m, gfx::HDC dc, const int32_t scroll[2]) {
    if (!m.font || !m.context) return;
    gfx::SetTextAlign(dc, gfx::TA_LEFT | gfx::TA_TOP);
    gfx::HGDIOBJ oldFont = gfx::SelectObject(dc, m.font->mainFont);
    // The band stays put vertically: only the horizontal scroll is applied to the header, so
    // captions follow their columns while the rows scroll beneath.
    const gfx::Rect band{m.listLeft + m.leftInset, m.listTop, m.listRight - m.rightInset, m.listTop + m.headerHeight};
    gfx::HBRUSH brush = gfx::CreateSolidBrush(CatalogueBandColour(*m.context));
    gfx::FillRect(dc, &band, brush);
    gfx::HPEN pen = gfx::CreatePen(gfx::PS_SOLID, 1, kCatalogueLineColour);
    gfx::HGDIOBJ oldPen = gfx::SelectObject(dc, pen);
    gfx::MoveToEx(dc, band.left, band.bottom - 1, nullptr);
    gfx::LineTo(dc, band.right, band.bottom - 1);
    const int32_t sx = scroll[0];
    for (int i = 1; i <= 9; ++i) {
        gfx::MoveToEx(dc, m.columnX[i] - sx, band.top, nullptr);
        gfx::LineTo(dc, m.columnX[i] - sx, band.bottom - 1);
    }
    gfx::SetBkMode(dc, gfx::TRANSPARENT);
    gfx::SetTextColor(dc, gfx::RGB(0, 0, 0));
    for (int i = 0; i < 9; ++i) {
        // Each caption is cut to the part of its column that lies inside the band. A column from 0
        // to 200 with sx 250 ends at -50, so its clip is empty and it is skipped.
        const gfx::Rect clip{std::max(band.left, m.columnX[i] - sx), band.top,
                             std::min(band.right, m.columnX[i + 1] - sx), band.bottom};
        if (clip.right <= clip.left) continue;
        SetClip(dc, clip);
        Text(dc, m.columnX[i] - sx + 8, band.top, CatalogueColumnCaption(*m.context, i));
        gfx::SelectClipRgn(dc, nullptr);
    }
    gfx::SetBkMode(dc, gfx::OPAQUE);
    // The old pen and font go back before the deletes, because GDI objects must not be deleted
    // while selected in a DC.
    gfx::SelectObject(dc, oldPen);
    gfx::SelectObject(dc, oldFont);
    gfx::DeleteObject(pen);
    gfx::DeleteObject(brush);
    gfx::SelectClipRgn(dc, nullptr);
}

void DrawCatalogueFooter(CatalogueListModel& m, gfx::HDC dc) {
    if (!m.context) return;
    // The footer begins below the row area by the height of the horizontal scroll bar, and that
    // strip in between is not painted here.
    const int32_t top = m.listBottom - m.bottomInset + GetListHScrollHeight(m);
    const gfx::Rect band{m.listLeft, top, m.listRight, m.listBottom};
    gfx::HBRUSH brush = gfx::CreateSolidBrush(CatalogueBandColour(*m.context));
    gfx::FillRect(dc, &band, brush);
    gfx::HPEN pen = gfx::CreatePen(gfx::PS_SOLID, 1, kCatalogueLineColour);
    gfx::HGDIOBJ oldPen = gfx::SelectObject(dc, pen);
    gfx::MoveToEx(dc, band.left, band.top, nullptr);
    gfx::LineTo(dc, band.right, band.top);
    gfx::SelectObject(dc, oldPen);
    gfx::DeleteObject(pen);
    gfx::DeleteObject(brush);
}

// Draws one row, which may hold an author line, a work line or both, into a DC already clipped by
// the caller. band must be the full, unclipped row, because the split between the two lines is
// taken from its height. The measured widths are written back to the row for TrackCatalogueHover,
// so a row has to be drawn before its links can be hit.
void DrawCatalogueRow(CatalogueRow& row, gfx::HDC dc, const int32_t scroll[2], const gfx::Rect& band,
                      const CatalogueSettings& settings, const CatalogueListFont& font, gfx::HBRUSH stripe,
                      int32_t workCount, bool onShelf, const int32_t columnX[10]) {
    const int32_t sx = scroll[0];
    gfx::HBRUSH white = reinterpret_cast<gfx::HBRUSH>(gfx::GetStockObject(gfx::WHITE_BRUSH));
    const int32_t half = (band.bottom - band.top) / 2;
    gfx::HGDIOBJ oldFont = gfx::SelectObject(dc, font.markFont);
    gfx::SetBkMode(dc, gfx::TRANSPARENT);
    // An author row with both name parts empty draws no author line, and its stored author widths
    // stay as they were.
    const bool authorLine = row.authorRow && !(row.authorNameS.empty() && row.authorNameF.empty());
    if (authorLine) {
        // An expanded author row gives its upper half to the author and the lower half to the
        // work. A closed one uses the whole band.
        const gfx::Rect line{band.left, band.top, band.right, row.expanded ? band.top + half : band.bottom};
        gfx::FillRect(dc, &line, (row.stripe & 1) ? stripe : white);
        const LineTops tops = TopsOf(font, line.top);
        const std::u16string_view mark = row.expanded ? kOpenMark : kClosedMark;
        // Mark and box are measured while the mark font is still selected; after the switch to the
        // text font the widths would no longer match what was drawn.
        row.markWidth = static_cast<int16_t>(Width(dc, mark));
        row.authorBoxWidth = static_cast<int16_t>(Width(dc, kBox));
        gfx::SetTextColor(dc, kCatalogueGreyText);
        Text(dc, columnX[0] - sx, tops.text, mark);
        Text(dc, columnX[0] + row.markWidth - sx, tops.text, kBox);
        if (row.authorChecked) {
            gfx::SetTextColor(dc, kCatalogueRed);
            Text(dc, columnX[0] + row.markWidth - sx, tops.text - 1, kTick);
        }
        const int32_t x = columnX[0] + row.markWidth + row.authorBoxWidth - sx;
        if (settings.rubyAuthor) {
            // The surname and the separating space in the main font give the offset at which the
            // second part of the name starts, and so where its reading belongs.
            const int32_t nameWidth = WidthIn(dc, font.mainFont, row.authorNameS) + WidthIn(dc, font.mainFont, u" ");
            gfx::SelectObject(dc, font.readingFont);
            gfx::SetTextColor(dc, kCatalogueGreyText);
            for (const ReadingPiece& p :
                 SplitReading(nameWidth, Width(dc, row.authorNameSR), row.authorNameSR, row.authorNameFR))
                Text(dc, x + p.dx, tops.reading, p.text);
        }
        gfx::SelectObject(dc, row.authorHover ? font.underlineFont : font.mainFont);
        gfx::SetTextColor(dc, row.authorHover ? kCatalogueLinkColour : gfx::RGB(0, 0, 0));
        const std::u16string name = row.authorNameS + u" " + row.authorNameF;
        row.authorNameWidth = static_cast<int16_t>(Width(dc, name));
        Text(dc, x, tops.text, name);
        gfx::SelectObject(dc, font.mainFont);
        gfx::SetTextColor(dc, gfx::RGB(0, 0, 0));
        // The count sits at column 1 unless the name runs past it. With column 1 at 150, x at 60
        // and a name 120 wide, it moves to 180 and is not overprinted.
        Text(dc, std::max(columnX[1] - sx, x + row.authorNameWidth), tops.text,
             u" " + platform::ToU16(int64_t{workCount}));
        if (row.copyRightA == u"あり") {
            gfx::SetTextColor(dc, kCatalogueRed);
            Text(dc, columnX[3] + 8 - sx, tops.text, kCopyrightInForce);
        }
    }
    if (row.expanded) {
        gfx::SelectObject(dc, font.markFont);
        const gfx::Rect line{band.left, row.authorRow ? band.top + half : band.top, band.right, band.bottom};
        // In a row with two lines the work line takes the opposite stripe of the author line above
        // it, so the banding alternates by line. A row with only a work line uses its own stripe.
        const bool odd = row.authorRow ? !(row.stripe & 1) : (row.stripe & 1);
        gfx::FillRect(dc, &line, odd ? stripe : white);
        const LineTops tops = TopsOf(font, line.top);
        const gfx::Rect titleClip{columnX[2] - sx, line.top, columnX[3] - 1 - sx, line.bottom};
        row.workBoxWidth = static_cast<int16_t>(Width(dc, kBox));
        // The checkbox appears only for a work with at least one URL, yet the title keeps the
        // box's indent either way, so titles stay aligned.
        if (!row.zipUrl.empty() || !row.htmlUrl.empty()) {
            gfx::SetTextColor(dc, gfx::RGB(0, 0, 0));
            Text(dc, columnX[2] - sx, tops.text, kBox);
            if (row.workChecked) {
                gfx::SetTextColor(dc, kCatalogueRed);
                Text(dc, columnX[2] - sx, tops.text - 1, kTick);
            }
        }
        const int32_t x = columnX[2] + row.workBoxWidth - sx;
        const std::u16string title =
            row.productNameSub.empty() ? row.productName : row.productName + u"　" + row.productNameSub;
        if (!title.empty()) {
            gfx::SelectObject(dc, row.titleHover ? font.underlineFont : font.mainFont);
            // Hover takes precedence over the shelf colour, so a link under the mouse looks the
            // same whether or not the work is on the shelf.
            gfx::SetTextColor(dc, row.titleHover ? kCatalogueLinkColour
                                  : onShelf      ? kCatalogueOnShelfColour
                                                 : gfx::RGB(0, 0, 0));
            // The field has 16 bits; the cap keeps a very wide title from wrapping to a negative
            // width, which would make its link impossible to hit.
            row.titleWidth = static_cast<int16_t>(std::min<int32_t>(Width(dc, title), INT16_MAX));
            ClippedText(dc, x, tops.text, titleClip, title);
        } else {
            row.titleWidth = 0;
        }
        if (settings.rubyProduct) {
            gfx::SetTextColor(dc, kCatalogueGreyText);
            // Without a second reading the offset is never used, since SplitReading then returns
            // the first part alone, so the measuring is skipped.
            const int32_t mainWidth =
                row.productNameSubR.empty() ? 0 : WidthIn(dc, font.mainFont, row.productName + u"　");
            gfx::SelectObject(dc, font.readingFont);
            for (const ReadingPiece& p :
                 SplitReading(mainWidth, Width(dc, row.productNameKana), row.productNameKana, row.productNameSubR))
                ClippedText(dc, x + p.dx, tops.reading, titleClip, p.text);
        }
        gfx::SelectObject(dc, font.mainFont);
        if (row.copyRight == u"あり") {
            gfx::SetTextColor(dc, kCatalogueRed);
            Text(dc, columnX[3] + 8 - sx, tops.text, kCopyrightInForce);
        }
        gfx::SetTextColor(dc, gfx::RGB(0, 0, 0));
        Text(dc, columnX[4] + 8 - sx, tops.text, row.kanaType);
        Text(dc, columnX[5] - sx, tops.text, row.updDate);
        // Numbers are aligned to the left edge of the following column, which is the right edge of
        // their own; columnX therefore needs a tenth entry for the rank.
        RightAlignedText(dc, columnX[7] - sx, tops.text, platform::ToU16(int64_t{row.productId}));
        RightAlignedText(dc, columnX[8] - sx, tops.text, FormatPageCount(row.pageCount));
        // A rank of zero or below leaves the cell blank.
        if (row.rank > 0)
            RightAlignedText(dc, columnX[9] - sx, tops.text, platform::ToU16(int64_t{row.rank}));
    }
    gfx::SetBkMode(dc, gfx::OPAQUE);
    gfx::SelectObject(dc, oldFont);
}

// Draws off screen and copies only a completed picture. A false return means the window still
// shows what it showed before; true also covers the cases where there was nothing to paint.
bool DrawCatalogueList(CatalogueListModel& m, platform::WindowHandle window, gfx::HDC dc, const int32_t scroll[2]) {
    if (!m.font || !dc) return false;
    const CatalogueSettings settings = SettingsOf(m);
    gfx::Rect area{m.listLeft + m.leftInset, m.listTop + m.headerHeight, m.listRight - m.rightInset,
                   m.listBottom - m.bottomInset};
    if (!IsZero4(m.updateRect)) {
        const gfx::Rect u{m.updateRect[0], m.updateRect[1], m.updateRect[2], m.updateRect[3]};
        // The update area is used once: it is cleared before any early return, so the next call
        // paints the full row area unless a new one is set.
        SetRect4(m.updateRect, 0, 0, 0, 0);
        if (u.bottom < area.top || u.top > area.bottom) return true;
        area = {std::max(area.left, u.left), std::max(area.top, u.top), std::min(area.right, u.right),
                std::min(area.bottom, u.bottom)};
    }
    if (area.right <= area.left || area.bottom <= area.top) return true;
    // Owns a memory DC only when the model supplies none, and releases it on return, after the
    // bitmap has been taken out of it.
    gfx::UniqueDC ownDc;
    gfx::HDC mem = m.memoryDc;
    if (!mem) {
        ownDc.reset(gfx::CreateCompatibleDC(dc));
        mem = ownDc.get();
    }
    gfx::HBRUSH stripe = gfx::CreateSolidBrush(kCatalogueStripeColour);
    // Sized from the right and bottom edges because rows are drawn at window coordinates, which
    // lets the final copy use the same left and top for source and target. The lower bound of 1
    // keeps the dimensions positive.
    gfx::HBITMAP bitmap = gfx::CreateCompatibleBitmap(dc, std::max(1, m.listRight), std::max(1, m.listBottom));
    gfx::HGDIOBJ oldBitmap = gfx::SelectObject(mem, bitmap);
    gfx::HGDIOBJ oldBrush = gfx::SelectObject(mem, gfx::GetStockObject(gfx::NULL_BRUSH));
    const gfx::Rect all{0, 0, m.listRight - m.listLeft, m.listBottom - m.listTop};
    gfx::FillRect(mem, &all, reinterpret_cast<gfx::HBRUSH>(gfx::GetStockObject(gfx::WHITE_BRUSH)));
    gfx::SetTextAlign(mem, gfx::TA_LEFT | gfx::TA_TOP);
    bool copy = true;
    const int32_t sy = scroll[1];
    if (!m.rowIndex.empty() && m.firstRow) {
        if (OpenCatalogueDatabase(m, window) == 0) {
            const size_t first = FirstVisibleIndex(m, m.listTop + m.headerHeight, sy);
            for (CatalogueRow* r = m.rowIndex[first].second; r; r = r->next) {
                // A row that is neither an author row nor expanded is hidden and takes no part in
                // painting.
                if (!r->authorRow && !r->expanded) continue;
                // band keeps the row's full height even when only a sliver needs painting, as
                // DrawCatalogueRow halves it; the clip below does the limiting. A row from 90 to
                // 130 in an area starting at 100 still splits at 110.
                const gfx::Rect band{area.left, r->top - sy, area.right, r->bottom - sy};
                if (band.top > area.bottom) break;
                const gfx::Rect clip{band.left, std::max(band.top, area.top), band.right,
                                     std::min(band.bottom, area.bottom)};
                if (clip.bottom <= clip.top) continue;
                SetClip(mem, clip);
                int32_t workCount = 0;
                if (r->authorRow) QueryAuthorIdRange(m, window, r->authorId, workCount);
                bool onShelf = false;
                // A failing lookup abandons the whole picture: the clip is removed, and copy =
                // false keeps the half-drawn bitmap off the window. The cleanup below still runs.
                if (r->expanded && HasBook(m, window, r->productId, onShelf) != 0) {
                    gfx::SelectClipRgn(mem, nullptr);
                    copy = false;
                    break;
                }
                DrawCatalogueRow(*r, mem, scroll, band, settings, *m.font, stripe, workCount, onShelf, m.columnX);
                gfx::SelectClipRgn(mem, nullptr);
            }
        } else {
            copy = false;
        }
    } else {
        gfx::HGDIOBJ old = gfx::SelectObject(mem, m.font->mainFont);
        gfx::SetBkMode(mem, gfx::TRANSPARENT);
        gfx::SetTextColor(mem, gfx::RGB(0, 0, 0));
        const LineTops tops = TopsOf(*m.font, m.listTop + m.headerHeight);
        Text(mem, 10 - scroll[0], tops.text, u"該当データ無し");
        gfx::SetBkMode(mem, gfx::OPAQUE);
        gfx::SelectObject(mem, old);
        OpenCatalogueDatabase(m, window);
    }
    if (copy) gfx::BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, mem, area.left,
                          area.top, gfx::SRCCOPY);
    // The bitmap must be swapped out of the memory DC before it can be deleted, and a DC borrowed
    // from the model goes back with its own objects selected.
    gfx::SelectObject(mem, oldBrush);
    gfx::SelectObject(mem, oldBitmap);
    gfx::DeleteObject(bitmap);
    gfx::DeleteObject(stripe);
    CloseCatalogueDatabase(m);
    return copy;
}

// Moves the hover state to the link under the mouse, or drags a divider, and reports in redraw
// what to repaint. The old hover is cleared before anything else, so at most one row is marked
// through hoverRow. That pointer is followed on the next call, so it must not outlive its row.
int TrackCatalogueHover(CatalogueListModel& m, gfx::Point mouse, const int32_t scroll[2], int32_t redraw[4]) {
    SetRect4(redraw, 0, 0, 0, 0);
    const int32_t sx = scroll[0], sy = scroll[1];
    const int32_t left = m.listLeft + m.leftInset, right = m.listRight - m.rightInset;
    bool hadOld = false;
    if (m.hoverRow) {
        CatalogueRow* old = m.hoverRow;
        old->authorHover = old->titleHover = 0;
        m.hoverRow = nullptr;
        SetRect4(redraw, left, old->top - sy, right, old->bottom - sy);
        hadOld = true;
    }
    if (m.columnDrag) {
        const int32_t x = mouse.x + sx;
        const int k = m.dragDivider;
        // A move that would leave the column left of the divider narrower than 50 pixels is
        // ignored, and the divider stays at its last accepted place.
        if (k >= 1 && k <= 9 && x >= m.columnX[k - 1] + 50) {
            const int32_t delta = x - m.columnX[k];
            // Dividers further right shift by the same amount, so only the dragged column changes
            // width. Moving divider 2 from 300 to 320 takes divider 3 from 400 to 420.
            for (int i = k + 1; i <= 9; ++i)
                m.columnX[i] += delta;
            m.columnX[k] = x;
        }
        SetRect4(redraw, left, m.listTop, right, m.listBottom - m.bottomInset);
        return 0;
    }
    if (mouse.y >= 0 && mouse.y <= m.headerHeight) return NearDivider(m, mouse.x, sx) ? 0 : 2;
    if (mouse.y >= m.listBottom - m.bottomInset && mouse.y <= m.listBottom) return 2;
    if (mouse.x >= m.listRight - m.rightInset && mouse.x <= m.listRight) return 2;
    if (m.rowIndex.empty()) return 2;
    for (CatalogueRow* r = m.rowIndex[FirstVisibleIndex(m, mouse.y, sy)].second; r; r = r->next) {
        if (!r->authorRow && !r->expanded) continue;
        const int32_t top = r->top - sy, bottom = r->bottom - sy;
        // Rows run downwards, so once a row starts below the mouse no later one can contain it.
        if (top > mouse.y || top > m.listBottom - m.bottomInset) return 2;
        if (bottom <= mouse.y) continue;
        // Must match the halving in DrawCatalogueRow. In an expanded author row from 100 to 140, y
        // = 119 hits the author and y = 120 the work.
        const bool workLine = !r->authorRow || (r->expanded && mouse.y >= top + (bottom - top) / 2);
        int32_t linkLeft = 0, linkWidth = 0;
        if (workLine) {
            if (!r->expanded || (r->zipUrl.empty() && r->htmlUrl.empty())) return 2;
            // Rebuilds the x at which the title was drawn from the widths stored by the last
            // paint; the author link below does the same with mark and box.
            linkLeft = m.columnX[2] + r->workBoxWidth - sx;
            linkWidth = r->titleWidth;
        } else {
            linkLeft = m.columnX[0] + r->markWidth + r->authorBoxWidth - sx;
            linkWidth = r->authorNameWidth;
        }
        if (mouse.x < linkLeft || mouse.x >= linkLeft + linkWidth) return 2;
        (workLine ? r->titleHover : r->authorHover) = 1;
        m.hoverRow = r;
        // Old and new row both span the full width, so stretching top and bottom covers both,
        // along with any rows between them.
        if (hadOld) {
            redraw[1] = std::min(redraw[1], top);
            redraw[3] = std::max(redraw[3], bottom);
        } else {
            SetRect4(redraw, left, top, right, bottom);
        }
        return 1;
    }
    return 2;
}

// Tests the same header, footer and right-hand strips as TrackCatalogueHover, but never changes
// the model. During a drag it is false everywhere, so the divider cursor is not replaced by the
// arrow.
bool IsArrowCursorArea(const CatalogueListModel& m, gfx::Point mouse, const int32_t scroll[2]) {
    if (m.columnDrag) return false;
    if (mouse.y >= 0 && mouse.y <= m.headerHeight) return !NearDivider(m, mouse.x, scroll[0]);
    if (mouse.y >= m.listBottom - m.bottomInset && mouse.y <= m.listBottom) return true;
    return mouse.x >= m.listRight - m.rightInset && mouse.x <= m.listRight;
}

int64_t CatalogueAnchorRowId(const CatalogueListModel& m, int32_t scrollY) {
    for (const CatalogueRow* r = m.firstRow; r; r = r->next)
        if (r->top - scrollY >= m.listTop + m.headerHeight) return r->rowId;
    return 0;
}

int32_t ScrollToAnchorRow(const CatalogueListModel& m, int64_t rowId) {
    if (rowId == 0) return 0;
    for (const CatalogueRow* r = m.firstRow; r; r = r->next)
        if (r->rowId == rowId) return std::max(0, r->top - m.headerHeight - m.listTop);
    return 0;
}

// Expects the new fonts to be measured already, since the header height comes from their metrics.
// The anchor is taken while the old layout still stands and looked up once the rows have new
// positions.
void RelayoutForFontChange(CatalogueListModel& m, platform::WindowHandle, int32_t scroll[2]) {
    const int64_t anchor = CatalogueAnchorRowId(m, scroll[1]);
    if (m.font) m.headerHeight = m.font->mainAscent + m.font->mainDescent;
    LayoutCatalogueRows(m);
    scroll[1] = ScrollToAnchorRow(m, anchor);
}

namespace {

// Shared frame of the three requeries: note the anchor, open the database, load the category
// flags, run the query, restore the view and close the database. The query runs only if both
// preparations return 0.
template <typename Query>
int Requery(CatalogueListModel& m, platform::WindowHandle w, int32_t scroll[2], Query query) {
    // An id is kept and not a row pointer, because the row is searched for again in the list as it
    // stands after the query. If it is no longer there, the view goes to the top.
    const int64_t anchor = CatalogueAnchorRowId(m, scroll[1]);
    int rc = OpenCatalogueDatabase(m, w);
    if (rc == 0) rc = LoadCategoryFlags(m, w);
    if (rc) {
        CloseCatalogueDatabase(m);
        if (m.context) m.context->busy = 0;
        // SendMessage returns only after the window has handled the close, so the database is
        // closed and busy cleared beforehand, and the model is not touched afterwards.
        if (w) platform::ui::SendMessage(w, platform::ui::WM_CLOSE, 0, 0);
        return rc;
    }
    rc = query();
    scroll[1] = ScrollToAnchorRow(m, anchor);
    CloseCatalogueDatabase(m);
    return rc;
}

} // namespace

int RequeryCatalogueList(CatalogueListModel& m, platform::WindowHandle w, int32_t scroll[2],
                         CatalogueQueryState& state) {
    // The lambda captures by reference, which holds because Requery calls it before returning and
    // does not keep it.
    return Requery(m, w, scroll, [&] { return QueryCatalogueList(m, w, state, -1, false); });
}

int RequeryCatalogueByCategory(CatalogueListModel& m, platform::WindowHandle w, int32_t scroll[2],
                               CatalogueQueryState& state) {
    return Requery(m, w, scroll, [&] { return QueryCatalogueByCategory(m, w, state, false); });
}

int RequeryNewWorks(CatalogueListModel& m, platform::WindowHandle w, int32_t scroll[2], CatalogueQueryState& state) {
    return Requery(m, w, scroll, [&] { return QueryNewWorks(m, w, state, false); });
}

} // namespace catalogue
