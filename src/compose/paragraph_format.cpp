/*
 * Keeps paragraph settings in a doubly linked list, turns a spacing mode into shares of the line
 * pitch and stores a record as a fixed-size image. A new record gets its defaults before it is
 * linked in. Writing and reading both go through EachField, so one list of offsets defines the
 * image; reading then bounds the tab-stop count and the lengths, since stored bytes may hold
 * anything.
 */
#include "compose/paragraph_format.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace compose {

void ParagraphFormatList::Clear() {
    // The step to f->next runs before owned frees the record at the end of the pass, so the link
    // is read while the record still exists.
    for (ParagraphFormat* f = first; f;) {
        std::unique_ptr<ParagraphFormat> owned(f);
        f = f->next;
    }
    first = last = current = nullptr;
}

ParagraphFormat& InitParagraphFormat(ParagraphFormat& format) {
    // The links are saved around the reset so that a record already in a list keeps its place.
    ParagraphFormat* next = format.next;
    ParagraphFormat* prev = format.prev;
    format = ParagraphFormat{};
    format.next = next;
    format.prev = prev;
    format.alignment = AlignJustify;
    format.indentUnit = UnitCharacters;
    format.spacingUnit = UnitCentimetres;
    format.spacingMode = SpacingMinimumPlus;
    format.tabUnit = kDefaultTabUnit;
    format.tabWidth = kDefaultTabWidth;
    return format;
}

ParagraphFormat& AppendParagraphFormat(ParagraphFormatList& list) {
    auto* n = new ParagraphFormat{};
    InitParagraphFormat(*n);
    ParagraphFormat* c = list.current;
    if (!c) c = list.last; // a list with records always has a current one; keep the order if not
    if (!c) {
        list.first = list.last = n;
    } else {
        // With records A and B and A current, the new record N lands between them: A, N, B. The
        // last pointer moves only when the current record was the last.
        n->next = c->next;
        if (n->next) n->next->prev = n;
        c->next = n;
        n->prev = c;
        if (list.last == c) list.last = n;
    }
    list.current = n;
    return *n;
}

void ComputeLineSpacing(const ParagraphFormat& format, int16_t unit, double ascent, double descent,
                        double gap, double& ascentShare, double& descentShare, double& gapShare,
                        double& addedSpace) {
    double v = format.spacingValue;
    // Only these two modes hold a length; a multiple is a plain factor and needs no conversion. A
    // value of 1 inch becomes 2.54 for metrics in centimetres.
    if ((format.spacingMode == SpacingMinimumPlus || format.spacingMode == SpacingFixed) &&
        format.spacingUnit != unit) {
        v = format.spacingUnit == UnitInches ? v * 2.54 : v / 2.54;
    }
    switch (format.spacingMode) {
    case SpacingMinimumPlus:
        // The whole extra goes into the ascent share, so descent and gap keep their natural size.
        ascentShare = v + ascent;
        descentShare = descent;
        gapShare = gap;
        addedSpace = v;
        break;
    case SpacingFixed: {
        double sum = ascent + descent + gap;
        if (sum == 0) break; // nothing to share the pitch out by
        // A pitch of 20 over ascent 12, descent 4 and gap 0 gives 15, 5 and 0, which add up to the
        // pitch; addedSpace is then 3. It is negative when the pitch is below the natural sum.
        ascentShare = v * ascent / sum;
        descentShare = v * descent / sum;
        gapShare = v * gap / sum;
        addedSpace = ascentShare - ascent;
        break;
    }
    case SpacingMultiple:
        ascentShare = format.spacingValue * ascent;
        descentShare = format.spacingValue * descent;
        gapShare = format.spacingValue * gap;
        addedSpace = ascentShare - ascent;
        break;
    default:
        break;
    }
}

void ResetLineSpacing(ParagraphFormat& format, double pitch, double naturalHeight) {
    format.firstLineIndent = 0;
    format.followingIndent = 0;
    format.endIndent = 0;
    format.spacingUnit = UnitCharacters;
    format.spaceBefore = 0;
    format.spaceAfter = 0;
    format.spacingMode = SpacingMultiple;
    // A pitch of 24 over a height of 16 gives 1.5, which ComputeLineSpacing multiplies into
    // ascent, descent and gap. naturalHeight must not be 0.
    format.spacingValue = pitch / naturalHeight;
}

namespace {

// Offsets of the stored image.
constexpr size_t kAlignmentAt = 0, kIndentUnitAt = 2, kFirstLineIndentAt = 8, kFollowingIndentAt = 16,
                 kEndIndentAt = 24, kSpacingUnitAt = 32, kSpaceBeforeAt = 40, kSpaceAfterAt = 48,
                 kSpacingModeAt = 56, kSpacingValueAt = 64, kTabUnitAt = 72, kTabStopCountAt = 80,
                 kTabStopKindAt = 82, kTabStopExtraAt = 146, kTabStopPositionAt = 216, kTabWidthAt = 728,
                 kLineFirstLineIndentAt = 736, kLineFollowingIndentAt = 744, kLineEndIndentAt = 752,
                 kLineTabWidthAt = 760;

// The program runs on little-endian machines only, so the image is the field's bytes as they are.
constexpr double kMaxStoredLength = 1000.0;

// An array is copied whole: the 64 tab-stop kinds at 82 end at 146, where the extras begin.
template <class T> void Put(uint8_t* image, size_t at, const T& v) {
    std::memcpy(image + at, &v, sizeof v);
}
template <class T> void Get(const uint8_t* image, size_t at, T& v) {
    std::memcpy(&v, image + at, sizeof v);
}

// The type of a field fixes its stored size, so changing a type or an offset makes images already
// stored unreadable.
template <class Image, class Format, class Op> void EachField(Image* image, Format& f, Op op) {
    op(image, kAlignmentAt, f.alignment);
    op(image, kIndentUnitAt, f.indentUnit);
    op(image, kFirstLineIndentAt, f.firstLineIndent);
    op(image, kFollowingIndentAt, f.followingIndent);
    op(image, kEndIndentAt, f.endIndent);
    op(image, kSpacingUnitAt, f.spacingUnit);
    op(image, kSpaceBeforeAt, f.spaceBefore);
    op(image, kSpaceAfterAt, f.spaceAfter);
    op(image, kSpacingModeAt, f.spacingMode);
    op(image, kSpacingValueAt, f.spacingValue);
    op(image, kTabUnitAt, f.tabUnit);
    op(image, kTabStopCountAt, f.tabStopCount);
    op(image, kTabStopKindAt, f.tabStopKind);
    op(image, kTabStopExtraAt, f.tabStopExtra);
    op(image, kTabStopPositionAt, f.tabStopPosition);
    op(image, kTabWidthAt, f.tabWidth);
    op(image, kLineFirstLineIndentAt, f.lineFirstLineIndent);
    op(image, kLineFollowingIndentAt, f.lineFollowingIndent);
    op(image, kLineEndIndentAt, f.lineEndIndent);
    op(image, kLineTabWidthAt, f.lineTabWidth);
}

} // namespace

void WriteParagraphFormatImage(const ParagraphFormat& format, uint8_t (&image)[kParagraphFormatImageSize]) {
    // Some bytes, such as 4 to 7, belong to no field; zeroing them makes the image depend on the
    // settings alone.
    std::memset(image, 0, sizeof image);
    EachField(image, format, [](uint8_t* im, size_t at, const auto& v) { Put(im, at, v); });
}

void ReadParagraphFormatImage(const uint8_t (&image)[kParagraphFormatImageSize], ParagraphFormat& format) {
    EachField(image, format, [](const uint8_t* im, size_t at, auto& v) { Get(im, at, v); });
    // A stored -1 becomes 0 and 200 becomes 64, so the count cannot lead past the tab-stop arrays.
    format.tabStopCount = std::clamp<int16_t>(format.tabStopCount, 0, kMaxTabStops);
    // A stored length that is not finite or larger than any page (in any unit) reads as none.
    auto check = [](double& v) {
        // NaN compares false with the limit, so it needs the isfinite test; exactly 1000 is kept.
        if (!std::isfinite(v) || std::fabs(v) > kMaxStoredLength) v = 0;
    };
    for (double* v :
         {&format.firstLineIndent, &format.followingIndent, &format.endIndent, &format.spaceBefore,
          &format.spaceAfter, &format.spacingValue, &format.tabWidth, &format.lineFirstLineIndent,
          &format.lineFollowingIndent, &format.lineEndIndent, &format.lineTabWidth})
        check(*v);
    // All 64 positions are checked, whatever the count says.
    for (double& v : format.tabStopPosition)
        check(v);
}

} // namespace compose
