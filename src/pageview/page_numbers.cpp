/*
 * Decides what is written around a page's text and where, then draws it with GDI. PageMarginPixels
 * and TextAreaFrame reduce a page rectangle to its text frame, the placement functions turn a code
 * and the page's parity into an anchor point with an alignment, and DrawPlacedText paints there.
 * The fonts live in the view and must be created before drawing; without one the drawing functions
 * paint nothing. The margin swap rule is shared with page layout, so the frame used here matches
 * the one the text was laid out in.
 */
#include "pageview/page_numbers.h"

#include <algorithm>
#include <utility>

#include "fonts/font_set.h"
#include "pageview/page_format.h"
#include "pageview/page_frame.h"
#include "pageview/page_view.h"
#include "pageview/text_area_layout.h"
#include "platform/gfx/gdi.h"
#include "settings/color_rgb.h"
#include "settings/scale_context.h"
#include "settings/window_settings.h"

namespace pageview {

namespace gfx = platform::gfx;

namespace {

PlacedText At(int32_t x, int32_t y, uint32_t align) {
    return PlacedText{x, y, align, true};
}

// The flags name the corner of the text that the point stands for. Text above a frame hangs from
// its bottom edge and text below from its top, so no placement needs the text's height.
constexpr uint32_t kLeftTop = gfx::TA_LEFT | gfx::TA_TOP;
constexpr uint32_t kRightTop = gfx::TA_RIGHT | gfx::TA_TOP;
constexpr uint32_t kLeftBottom = gfx::TA_LEFT | gfx::TA_BOTTOM;
constexpr uint32_t kRightBottom = gfx::TA_RIGHT | gfx::TA_BOTTOM;

} // namespace

std::u16string GroupedDigits(int64_t n) {
    const bool negative = n < 0;
    // Negating in unsigned arithmetic also works for the smallest 64-bit value, whose positive
    // counterpart does not fit the signed type.
    uint64_t v = negative ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    std::u16string out;
    int digits = 0;
    do {
        // The digits come out lowest first, so a comma goes in front once three more are written:
        // 1234567 grows as 567, then 4,567, and ends as 1,234,567. The do loop gives 0 one digit.
        if (digits > 0 && digits % 3 == 0) out.insert(out.begin(), u',');
        out.insert(out.begin(), static_cast<char16_t>(u'0' + v % 10));
        v /= 10;
        ++digits;
    } while (v != 0);
    if (negative) out.insert(out.begin(), u'-');
    return out;
}

std::u16string PageNumberText(int32_t m, int32_t coverPages, bool withTotal, int32_t pageCount) {
    // With two cover pages, page 5 of 1202 reads "3 / 1,200". Cover pages come out below 1 and
    // give an empty text, which the caller takes as nothing to draw.
    const int64_t n = int64_t{m} - coverPages;
    if (n < 1) return {};
    std::u16string text = GroupedDigits(n);
    if (withTotal) text += u" / " + GroupedDigits(int64_t{pageCount} - coverPages);
    return text;
}

namespace {

// One body serves whole pixels and fractional positions. Codes 0 to 2 lie below the frame and 3 to
// 5 above it; 6 and 7 lie above and change sides with the page's parity. A positive h or v moves
// the number outwards, away from the frame.
template <class N> Placed<N> PlaceNumberAt(int16_t code, const platform::Rect& frame, N width, N h, N v,
                                           int32_t m) {
    auto at = [](N x, N y, uint32_t align) { return Placed<N>{x, y, align, true}; };
    const N left = static_cast<N>(frame.left), right = static_cast<N>(frame.right);
    const N top = static_cast<N>(frame.top), bottom = static_cast<N>(frame.bottom);
    // A frame from 100 to 500 and a width of 41 give 280 in whole pixels, where both halves are
    // cut, and 279.5 in float. The centred codes ignore h.
    const N centre = left + static_cast<N>(frame.right - frame.left) / 2 - width / 2;
    const bool odd = m % 2 != 0;
    switch (code) {
    case 0:
        return at(centre, bottom + v, kLeftTop);
    case 1:
        return at(left - h, bottom + v, kLeftTop);
    case 2:
        return at(right + h, bottom + v, kRightTop);
    case 3:
        return at(centre, top - v, kLeftBottom);
    case 4:
        return at(left - h, top - v, kLeftBottom);
    case 5:
        return at(right + h, top - v, kRightBottom);
    case 6:
        return odd ? at(right + h, top - v, kRightBottom) : at(left - h, top - v, kLeftBottom);
    case 7:
        return odd ? at(left - h, top - v, kLeftBottom) : at(right + h, top - v, kRightBottom);
    default:
        return {}; // no placement defined
    }
}

// Unlike h for page numbers, x moves a head inwards from the frame's side, while y still moves it
// away from the frame. Places 1 and 2 are above, 3 and 4 below; place 0 falls to the default and
// yields no placement.
template <class N> Placed<N> PlaceHeadAt(int place, const platform::Rect& frame, N x, N y) {
    auto at = [](N px, N py, uint32_t align) { return Placed<N>{px, py, align, true}; };
    const N left = static_cast<N>(frame.left), right = static_cast<N>(frame.right);
    const N top = static_cast<N>(frame.top), bottom = static_cast<N>(frame.bottom);
    switch (place) {
    case 1:
        return at(left + x, top - y, kLeftBottom);
    case 2:
        return at(right - x, top - y, kRightBottom);
    case 3:
        return at(left + x, bottom + y, kLeftTop);
    case 4:
        return at(right - x, bottom + y, kRightTop);
    default:
        return {};
    }
}

} // namespace

PlacedText PlacePageNumber(int16_t code, const platform::Rect& frame, int32_t width, int32_t h, int32_t v,
                           int32_t m) {
    return PlaceNumberAt<int32_t>(code, frame, width, h, v, m);
}

PlacedTextF PlacePageNumber(int16_t code, const platform::Rect& frame, float width, int32_t h, int32_t v,
                            int32_t m) {
    return PlaceNumberAt<float>(code, frame, width, static_cast<float>(h), static_cast<float>(v), m);
}

// Takes the page number's code but the whole page's rectangle. For codes 0 to 5 the mark goes to
// the right-hand corner at the edge opposite the number; for 6 and 7 it goes to the bottom corner
// on the number's side, so both change sides together.
PlacedText PlaceBookmarkMark(int16_t code, const platform::Rect& page, int32_t m) {
    const bool odd = m % 2 != 0;
    switch (code) {
    case 0:
    case 1:
    case 2:
        return At(page.right, page.top, kRightTop);
    case 3:
    case 4:
    case 5:
        return At(page.right, page.bottom, kRightBottom);
    case 6:
        return odd ? At(page.right, page.bottom, kRightBottom) : At(page.left, page.bottom, kLeftBottom);
    case 7:
        return odd ? At(page.left, page.bottom, kLeftBottom) : At(page.right, page.bottom, kRightBottom);
    default:
        return {};
    }
}

PlacedText PlaceRunningHead(int place, const platform::Rect& frame, int32_t x, int32_t y) {
    return PlaceHeadAt<int32_t>(place, frame, x, y);
}

PlacedTextF PlaceRunningHead(int place, const platform::Rect& frame, float x, float y) {
    return PlaceHeadAt<float>(place, frame, x, y);
}

HeadPlaces RunningHeadPlaces(int16_t printMode, int16_t pageSizeSel, bool vertical, int32_t m) {
    const bool even = m % 2 == 0;
    // Must come before the general mode 0 test, which would catch it. Here every page gets both
    // texts, one above and one below the frame; vertical writing mirrors the side.
    if (printMode == 0 && pageSizeSel == 6) return {vertical ? 1 : 2, vertical ? 3 : 4};
    // Even and odd pages carry one text each, the other slot being 0. Modes 1 to 3 exchange the
    // parities, and any other mode places nothing.
    if (printMode == 0) return even ? HeadPlaces{vertical ? 1 : 2, 0} : HeadPlaces{0, vertical ? 2 : 1};
    if (printMode >= 1 && printMode <= 3)
        return even ? HeadPlaces{0, vertical ? 2 : 1} : HeadPlaces{vertical ? 1 : 2, 0};
    return {};
}

int MarginSwapCodeOfPage(const PageFormat& f, int32_t m) {
    // Only even pages swap, so callers may pass any number of the right parity, as the page index
    // does with 1 or 2.
    if (!f.MargineSwap || m % 2 != 0) return kSwapNone;
    // Modes 1 and 0 read PageWay in opposite senses: the value that swaps top and bottom in one
    // swaps left and right in the other.
    if (f.PrintMode == 1) return f.PageWay == 0 ? kSwapTopBottom : kSwapLeftRight;
    if (f.PrintMode == 0) return f.PageWay == 1 ? kSwapTopBottom : kSwapLeftRight;
    return kSwapLeftRight;
}

// The result holds four margin widths, not the edges of a rectangle. On a left-right swap, margins
// of 30 left and 20 right come back as 20 and 30; the format itself is not changed.
platform::Rect PageMarginPixels(const PageFormat& f, const settings::ScaleContext& s, int32_t m) {
    PageMargins margins = EffectiveMargins(f);
    const int swap = MarginSwapCodeOfPage(f, m);
    if (swap == kSwapLeftRight) std::swap(margins.left, margins.right);
    if (swap == kSwapTopBottom) std::swap(margins.top, margins.bottom);
    return platform::Rect{
        LengthToPixelsX(s, f.PageUnit, margins.left), LengthToPixelsY(s, f.PageUnit, margins.top),
        LengthToPixelsX(s, f.PageUnit, margins.right), LengthToPixelsY(s, f.PageUnit, margins.bottom)};
}

// A page of 0, 0, 800, 1000 with margins 50, 60, 70, 80 gives 50, 60, 730, 920.
platform::Rect TextAreaFrame(const platform::Rect& page, const platform::Rect& margins) {
    return platform::Rect{page.left + margins.left, page.top + margins.top, page.right - margins.right,
                          page.bottom - margins.bottom};
}

platform::LogFontW PageTextLogFont(std::u16string_view face, double points, const settings::ScaleContext& s,
                                   int32_t weight, uint8_t quality) {
    platform::LogFontW font{};
    // A negative height asks GDI for the character height instead of the cell height. Twelve
    // points at 96 dots per inch give -16.
    font.lfHeight = -settings::RoundHalfAwayFromZero(points * s.conversionDpiY / 72.0);
    font.lfWeight = weight;
    font.lfCharSet = gfx::DEFAULT_CHARSET;
    font.lfQuality = quality;
    // The face name holds 32 units; copying at most 31 leaves the last zero from the
    // initialisation as terminator, so longer names are cut.
    const size_t n = std::min<size_t>(face.size(), 31);
    std::copy_n(face.begin(), n, font.lfFaceName);
    return font;
}

// The old font, layout, sink and source go before the scale is checked, so without a scale the
// view is left with none of them. The bookmark mark is drawn with this font too.
void CreatePageNumberFont(PageView& view, std::u16string_view face, double points) {
    view.pageNumberFont.reset();
    view.pageNumberLayout.Reset();
    view.pageNumberSink.Reset();
    view.pageNumberSource.Reset();
    if (!view.scale) return;
    const platform::LogFontW font =
        PageTextLogFont(face, points, *view.scale, gfx::FW_NORMAL, gfx::CLEARTYPE_QUALITY);
    view.pageNumberFont.reset(gfx::CreateFontIndirectW(&font));
}

// Follows the same order as CreatePageNumberFont, but weight and smoothing come from the caller;
// any nonzero bold selects the bold weight.
void CreateRunningHeadFont(PageView& view, std::u16string_view face, double points, int16_t quality,
                           uint8_t bold) {
    view.runningHeadFont.reset();
    view.runningHeadLayout.Reset();
    view.runningHeadSink.Reset();
    view.runningHeadSource.Reset();
    if (!view.scale) return;
    const platform::LogFontW font = PageTextLogFont(
        face, points, *view.scale, bold ? gfx::FW_BOLD : gfx::FW_NORMAL, fonts::QualityOfOption(quality));
    view.runningHeadFont.reset(gfx::CreateFontIndirectW(&font));
}

namespace {

gfx::COLORREF Colour(const settings::ColorRgb& c) {
    return gfx::RGB(c.red, c.green, c.blue);
}


} // namespace

// Puts the context's font and alignment back afterwards, but leaves the text colour and the
// transparent background mode set. Putting the font back matters because GDI does not delete a
// font that is still selected.
void DrawPlacedText(gfx::HDC dc, gfx::HFONT font, gfx::COLORREF colour, const PlacedText& at,
                    const std::u16string& text) {
    if (!font || !at.valid || text.empty()) return;
    gfx::HGDIOBJ before = gfx::SelectObject(dc, font);
    const uint32_t align = gfx::SetTextAlign(dc, at.align);
    gfx::SetTextColor(dc, colour);
    gfx::SetBkMode(dc, gfx::TRANSPARENT);
    gfx::ExtTextOutW(dc, at.x, at.y, 0, nullptr, text.data(), static_cast<uint32_t>(text.size()), nullptr);
    gfx::SetTextAlign(dc, align);
    gfx::SelectObject(dc, before);
}

void DrawPageNumberGdi(PageView& view, gfx::HDC dc, int16_t code, double adjustX, double adjustY,
                       const platform::Rect& page, const platform::Rect& margins, int32_t m,
                       const settings::WindowSettings& snapshot) {
    if (!view.pageNumberFont || !view.scale) return;
    const std::u16string text =
        PageNumberText(m, view.coverPages, snapshot.TotalPageNumber != 0, view.pageCount);
    if (text.empty()) return;
    // The extent is measured with the font selected in the context, so the number's font has to be
    // in place for the call; the width then feeds the centring.
    gfx::HGDIOBJ before = gfx::SelectObject(dc, view.pageNumberFont.get());
    platform::Size size{};
    gfx::GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    gfx::SelectObject(dc, before);
    // The adjustments are centimetres on top of a base of 0.5 across and 0.25 down or up. An
    // adjustX of -0.5 therefore lines the number up with the frame's side.
    const int32_t h = settings::CentimetersToPixelsX(*view.scale, adjustX + 0.5);
    const int32_t v = settings::CentimetersToPixelsY(*view.scale, adjustY + 0.25);
    const PlacedText at = PlacePageNumber(code, TextAreaFrame(page, margins), size.cx, h, v, m);
    DrawPlacedText(dc, view.pageNumberFont.get(), Colour(snapshot.NormalColor.Pagenumber), at, text);
}

bool PageHasBookmark(const PageView& view, int32_t m) {
    return std::any_of(view.bookmarks.begin(), view.bookmarks.end(), [&](const BookmarkSlot& slot) {
        // Slots with a negative position are passed over, and the comparison uses the shown page
        // number rather than m.
        return slot.position >= 0 && slot.page == ShownPageNumber(view, m);
    });
}

void DrawBookmarkMarkGdi(PageView& view, gfx::HDC dc, int16_t code, const platform::Rect& page, int32_t m) {
    // The character lies outside the 16-bit range and takes two units, both counted in the length
    // passed on for drawing. Whether the page has a bookmark is not tested here.
    static const std::u16string kMark = u"\U0001F516";
    DrawPlacedText(dc, view.pageNumberFont.get(), gfx::RGB(0xFF, 0, 0), PlaceBookmarkMark(code, page, m),
                   kMark);
}

void DrawRunningHeadsGdi(PageView& view, gfx::HDC dc, const PageFrame& page, const platform::Rect& frame,
                         int32_t m, int32_t x, int32_t y, const settings::WindowSettings& snapshot,
                         bool scrapbook) {
    if (!page.format) return;
    const PageFormat& f = *page.format;
    const auto& t = f.documentTitle;
    // The title ends at the first zero, or at the end of the array when it has none.
    const std::u16string title(t.data(), std::find(t.begin(), t.end(), u'\0') - t.begin());
    const gfx::HFONT font = view.runningHeadFont.get();
    const gfx::COLORREF colour = Colour(snapshot.NormalColor.Hashira);
    if (scrapbook) {
        // A scrapbook shows just the title, at the top left whatever the parity, and here it
        // follows the Hashira switch instead of TitleFlag.
        if (snapshot.Hashira) DrawPlacedText(dc, font, colour, PlaceRunningHead(1, frame, x, y), title);
        return;
    }
    const HeadPlaces places = RunningHeadPlaces(f.PrintMode, f.PageSizeSel, f.writingDirection != 0, m);
    // A negative index turns into a huge value in this cast; the sign test below rejects it before
    // the entry is read.
    const auto heading = static_cast<size_t>(page.runningHead);
    if (snapshot.Hashira && places.heading != 0 && page.runningHead >= 0 &&
        heading < view.headings.entries.size())
        DrawPlacedText(dc, font, colour, PlaceRunningHead(places.heading, frame, x, y),
                       view.headings.entries[heading].text);
    // The title is left out on the page shown as 1 and on those before it.
    if (ShownPageNumber(view, m) > 1 && snapshot.TitleFlag && places.title != 0)
        DrawPlacedText(dc, font, colour, PlaceRunningHead(places.title, frame, x, y), title);
}

} // namespace pageview
