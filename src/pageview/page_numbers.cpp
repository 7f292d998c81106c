#include "pageview/page_numbers.h"

#include "platform/gfx/gdi.h"

namespace pageview {

namespace gfx = platform::gfx;

namespace {

PlacedText At(int32_t x, int32_t y, uint32_t align) {
    return PlacedText{x, y, align, true};
}

constexpr uint32_t kLeftTop = gfx::TA_LEFT | gfx::TA_TOP;
constexpr uint32_t kRightTop = gfx::TA_RIGHT | gfx::TA_TOP;
constexpr uint32_t kLeftBottom = gfx::TA_LEFT | gfx::TA_BOTTOM;
constexpr uint32_t kRightBottom = gfx::TA_RIGHT | gfx::TA_BOTTOM;

} // namespace

std::u16string GroupedDigits(int64_t n) {
    const bool negative = n < 0;
    uint64_t v = negative ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    std::u16string out;
    int digits = 0;
    do {
        if (digits > 0 && digits % 3 == 0) out.insert(out.begin(), u',');
        out.insert(out.begin(), static_cast<char16_t>(u'0' + v % 10));
        v /= 10;
        ++digits;
    } while (v != 0);
    if (negative) out.insert(out.begin(), u'-');
    return out;
}

std::u16string PageNumberText(int32_t m, int32_t coverPages, bool withTotal, int32_t pageCount) {
    const int64_t n = int64_t{m} - coverPages;
    if (n < 1) return {};
    std::u16string text = GroupedDigits(n);
    if (withTotal) text += u" / " + GroupedDigits(int64_t{pageCount} - coverPages);
    return text;
}

PlacedText PlacePageNumber(int16_t code, const platform::Rect& frame, int32_t width, int32_t h, int32_t v,
                           int32_t m) {
    const int32_t centre = frame.left + (frame.right - frame.left) / 2 - width / 2;
    const bool odd = m % 2 != 0;
    switch (code) {
    case 0:
        return At(centre, frame.bottom + v, kLeftTop);
    case 1:
        return At(frame.left - h, frame.bottom + v, kLeftTop);
    case 2:
        return At(frame.right + h, frame.bottom + v, kRightTop);
    case 3:
        return At(centre, frame.top - v, kLeftBottom);
    case 4:
        return At(frame.left - h, frame.top - v, kLeftBottom);
    case 5:
        return At(frame.right + h, frame.top - v, kRightBottom);
    case 6:
        return odd ? At(frame.right + h, frame.top - v, kRightBottom)
                   : At(frame.left - h, frame.top - v, kLeftBottom);
    case 7:
        return odd ? At(frame.left - h, frame.top - v, kLeftBottom)
                   : At(frame.right + h, frame.top - v, kRightBottom);
    default:
        return {}; // no placement defined
    }
}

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
    switch (place) {
    case 1:
        return At(frame.left + x, frame.top - y, kLeftBottom);
    case 2:
        return At(frame.right - x, frame.top - y, kRightBottom);
    case 3:
        return At(frame.left + x, frame.bottom + y, kLeftTop);
    case 4:
        return At(frame.right - x, frame.bottom + y, kRightTop);
    default:
        return {};
    }
}

HeadPlaces RunningHeadPlaces(int16_t printMode, int16_t pageSizeSel, bool vertical, int32_t m) {
    const bool even = m % 2 == 0;
    if (printMode == 0 && pageSizeSel == 6) return {vertical ? 1 : 2, vertical ? 3 : 4};
    if (printMode == 0) return even ? HeadPlaces{vertical ? 1 : 2, 0} : HeadPlaces{0, vertical ? 2 : 1};
    if (printMode >= 1 && printMode <= 3)
        return even ? HeadPlaces{0, vertical ? 2 : 1} : HeadPlaces{vertical ? 1 : 2, 0};
    return {};
}

} // namespace pageview
