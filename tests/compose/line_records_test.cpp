/*
 * Exercises the small records that line composition works on: the chains of mark ranges and text
 * runs a display line owns, the paragraph format list with its spacing arithmetic and stored byte
 * image, and the lookup of a font set by key. The tests build these records directly instead of
 * composing text. A chain node is owned by the one before it, so raw pointers into a chain last
 * only until their node is removed. The paragraph format list turns on its current record, which
 * decides where the next append goes.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <cstring>
#include <string_view>

#include "compose/display_line.h"
#include "compose/line_runs.h"
#include "compose/paragraph_format.h"
#include "fonts/font_set.h"

namespace compose {
namespace {

// Units past the text are zero because the buffer is value-initialised. The copy has no bound of
// its own, so the text must fit the buffer.
WorkBuffer BufferOf(std::u16string_view units) {
    WorkBuffer buffer{};
    std::copy(units.begin(), units.end(), buffer.begin());
    return buffer;
}

// Lists the starts in chain order, so that one comparison shows both which ranges are left and how
// they are linked.
std::vector<int16_t> Starts(const DisplayLine& line) {
    std::vector<int16_t> starts;
    for (const MarkRange* r = line.markRanges.get(); r; r = r->next.get())
        starts.push_back(r->start);
    return starts;
}

TEST(MarkRanges, AddCloseAndRemove) {
    const WorkBuffer buffer = BufferOf(u"link.html text");
    DisplayLine line;
    // A range may be opened with length -1 and closed later: closing at 8 gives 8 - 3 = 5.
    MarkRange* empty = AddMarkRange(line, buffer, kMarkLink, 3, -1, 0, 0);
    EXPECT_EQ(empty->textLength, 0);
    EXPECT_EQ(empty->text.c_str()[0], u'\0');
    CloseLastMarkRange(line, 8);
    EXPECT_EQ(empty->length, 5);

    MarkRange* named = AddMarkRange(line, buffer, kMarkAnchor, 10, 2, 0, 9);
    EXPECT_EQ(named->text, u"link.html");
    // The text argument pair is an offset and a count into the buffer: 10 and 4 pick the word
    // after the space.
    AddMarkRange(line, buffer, kMarkLabel, 12, 1, 10, 4);
    EXPECT_EQ(Starts(line), (std::vector<int16_t>{3, 10, 12}));
    // Closing acts on the last range even when it was added with a length: 14 - 12 = 2 replaces
    // the 1 given above.
    CloseLastMarkRange(line, 14);
    EXPECT_EQ(line.markRanges->next->next->length, 2);

    // A text reaching past the buffer is cut at its end.
    MarkRange* cut = AddMarkRange(line, buffer, kMarkLabel, 20, 1, kCellCapacity - 2, 100);
    EXPECT_EQ(cut->textLength, 2);

    // Removal takes the range that starts at 10 and all that follow it, so 12 and 20 go too. The
    // pointers named and cut must not be used from here on.
    RemoveMarkRange(line, 10);
    EXPECT_EQ(Starts(line), (std::vector<int16_t>{3}));
    RemoveMarkRange(line, 99); // no such start: nothing changes
    EXPECT_EQ(Starts(line), (std::vector<int16_t>{3}));
    RemoveMarkRange(line, 3);
    EXPECT_EQ(line.markRanges, nullptr);
    RemoveMarkRange(line, 3);
    CloseLastMarkRange(line, 3); // an empty list stays empty
    EXPECT_EQ(line.markRanges, nullptr);
}

// A recursive free of a chain this long overflows the stack: the test crashes when the chains are freed
// link by link through their destructors.
TEST(MarkRanges, LongChainsAreFreedWithoutDeepRecursion) {
    constexpr int kLinks = 200000;
    auto line = std::make_unique<DisplayLine>();
    // The pointer follows the tail, so that each append is a single step and the chain is not
    // walked again.
    MarkRange* range = (line->markRanges = std::make_unique<MarkRange>()).get();
    for (int i = 1; i < kLinks; ++i)
        range = (range->next = std::make_unique<MarkRange>()).get();
    TextRun* run = (line->firstRun = std::make_unique<TextRun>()).get();
    for (int i = 1; i < kLinks; ++i)
        run = (run->next = std::make_unique<TextRun>()).get();
    // The free is the check: on a thread of a small stack, a destructor that recursed down the chains
    // would overflow it and end the test program.
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    // 256 KiB over 200000 links leaves little more than one byte a link, far less than the
    // smallest call frame.
    ASSERT_EQ(pthread_attr_setstacksize(&attr, 256 * 1024), 0);
    pthread_t thread;
    // The thread gets the address of the owning pointer, not the line itself, so that reset runs
    // the destructors on the small stack and leaves null behind. The join has to come before that
    // pointer is read again.
    ASSERT_EQ(pthread_create(
                  &thread, &attr,
                  [](void* p) -> void* {
                      static_cast<std::unique_ptr<DisplayLine>*>(p)->reset();
                      return nullptr;
                  },
                  &line),
              0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(line, nullptr);
}

TEST(ParagraphFormats, FreshRecordAndAppendOrder) {
    ParagraphFormatList list;
    ParagraphFormat& a = AppendParagraphFormat(list);
    EXPECT_EQ(a.alignment, 3);
    EXPECT_EQ(a.indentUnit, 2);
    EXPECT_EQ(a.spacingUnit, 0);
    EXPECT_EQ(a.spacingMode, 0);
    EXPECT_EQ(a.spacingValue, 0);
    EXPECT_EQ(a.tabUnit, 2);
    EXPECT_EQ(a.tabWidth, 4.0);
    EXPECT_EQ(a.tabStopCount, 0);
    EXPECT_EQ(a.firstLineIndent + a.followingIndent + a.endIndent + a.spaceBefore + a.spaceAfter, 0);
    EXPECT_EQ(list.first, &a);
    EXPECT_EQ(list.last, &a);

    ParagraphFormat& b = AppendParagraphFormat(list);
    // A new record goes in after the current one, not at the end. With current set back to a, the
    // next append lands between a and b, last stays b, and the new record becomes current.
    list.current = &a;
    ParagraphFormat& middle = AppendParagraphFormat(list);
    EXPECT_EQ(list.current, &middle);
    EXPECT_EQ(list.last, &b);
    EXPECT_EQ(a.next, &middle);
    EXPECT_EQ(middle.prev, &a);
    EXPECT_EQ(middle.next, &b);
    EXPECT_EQ(b.prev, &middle);

    // A record of the list set back to its initial values stays where it is in the list.
    middle.alignment = AlignStart;
    middle.tabWidth = 9.0;
    InitParagraphFormat(middle);
    EXPECT_EQ(middle.alignment, AlignJustify);
    EXPECT_EQ(middle.tabWidth, 4.0);
    EXPECT_EQ(middle.prev, &a);
    EXPECT_EQ(middle.next, &b);
}

TEST(ParagraphFormats, LineSpacingShares) {
    // The last four fields are the expected results. Mode 0 converts the value to the line's unit
    // and adds it to the ascent: 0.5 / 2.54 + 0.3. Mode 1 scales the parts to a fixed total: 0.8
    // over 0.3 + 0.1 doubles them, and the ascent's growth of 0.3 is the added room. Mode 2
    // multiplies the parts: 1.5 turns 0.2 and 0.1 into 0.3 and 0.15.
    struct Case {
        int16_t mode, spacingUnit;
        double value;
        int16_t unit;
        double ascent, descent, gap;
        double a, d, g, added;
    } cases[] = {
        {0, 0, 0.5, 1, 0.3, 0.1, 0.05, 0.5 / 2.54 + 0.3, 0.1, 0.05, 0.5 / 2.54},
        {0, 1, 0.5, 0, 0.3, 0.1, 0.05, 0.5 * 2.54 + 0.3, 0.1, 0.05, 0.5 * 2.54},
        {1, 0, 0.8, 0, 0.3, 0.1, 0, 0.6, 0.2, 0, 0.3},
        {2, 2, 1.0, 0, 0.3, 0.1, 0.05, 0.3, 0.1, 0.05, 0},
        {2, 2, 1.5, 1, 0.2, 0.1, 0, 0.3, 0.15, 0, 0.1},
        // Fixed spacing over metrics that sum to 0 has nothing to share out: the parts stay.
        {1, 0, 0.8, 0, 0, 0, 0, -1, -1, -1, -1},
        {7, 0, 0.8, 0, 0.3, 0.1, 0, -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ParagraphFormat f;
        InitParagraphFormat(f);
        f.spacingMode = c.mode;
        f.spacingUnit = c.spacingUnit;
        f.spacingValue = c.value;
        // No computed row expects -1, so the rows that do show that the outputs were left
        // unwritten, as for the unknown mode 7.
        double a = -1, d = -1, g = -1, added = -1;
        ComputeLineSpacing(f, c.unit, c.ascent, c.descent, c.gap, a, d, g, added);
        EXPECT_DOUBLE_EQ(a, c.a);
        EXPECT_DOUBLE_EQ(d, c.d);
        EXPECT_DOUBLE_EQ(g, c.g);
        EXPECT_DOUBLE_EQ(added, c.added);
    }
    ParagraphFormat f;
    InitParagraphFormat(f);
    f.firstLineIndent = 2;
    f.tabWidth = 8;
    // The reset switches the record to mode 2 and clears the first line indent, but the tab width
    // set above survives.
    ResetLineSpacing(f, 0.9, 0.6);
    EXPECT_EQ(f.spacingMode, 2);
    EXPECT_DOUBLE_EQ(f.spacingValue, 1.5);
    EXPECT_EQ(f.firstLineIndent, 0);
    EXPECT_EQ(f.spacingUnit, 2);
    EXPECT_EQ(f.tabWidth, 8);
}

TEST(ParagraphFormats, StoredImage) {
    ParagraphFormat f;
    InitParagraphFormat(f);
    f.alignment = 1;
    f.firstLineIndent = 1.25;
    f.spacingValue = 0.75;
    f.tabStopCount = 2;
    f.tabStopKind[0] = 1;
    f.tabStopExtra[1] = 0xAB;
    f.tabStopPosition[1] = 3.5;
    f.lineTabWidth = 9.0;
    uint8_t image[kParagraphFormatImageSize];
    WriteParagraphFormatImage(f, image);
    double at8 = 0;
    // Offsets in the image are fixed, so moving a field breaks images already stored. Positions
    // take 8 bytes each: entry 1 at 224 puts entry 0 at 216.
    std::memcpy(&at8, image + 8, 8);
    EXPECT_EQ(at8, 1.25);
    EXPECT_EQ(image[80], 2);
    EXPECT_EQ(image[146 + 1], 0xAB);
    double at224 = 0;
    std::memcpy(&at224, image + 224, 8);
    EXPECT_EQ(at224, 3.5);

    ParagraphFormat back;
    ReadParagraphFormatImage(image, back);
    uint8_t again[kParagraphFormatImageSize];
    WriteParagraphFormatImage(back, again);
    // Comparing two images instead of two records covers the stored fields without naming them one
    // by one.
    EXPECT_EQ(std::memcmp(image, again, sizeof image), 0);

    // A count outside 0..64 is clamped when the image is read.
    for (int16_t bad : {int16_t{300}, int16_t{-5}}) {
        // Only the two bytes of the count are overwritten, and the rest of the image stays valid:
        // 300 is read as kMaxTabStops and -5 as 0.
        std::memcpy(image + 80, &bad, 2);
        ReadParagraphFormatImage(image, back);
        EXPECT_EQ(back.tabStopCount, bad < 0 ? 0 : kMaxTabStops);
    }
}

TEST(FontSets, FindsTheSetOfAKeyAndItsDirection) {
    // The addresses of two statics serve as distinct font handles, so the sets get different keys
    // without a font being created.
    static int fontA, fontB;
    fonts::FontSet a, b;
    a.gdiFonts[fonts::Base] = reinterpret_cast<platform::gfx::HFONT>(&fontA);
    b.gdiFonts[fonts::Base] = reinterpret_cast<platform::gfx::HFONT>(&fontB);
    a.next = &b;
    b.prev = &a;
    // A face name that begins with @ is the GDI form for a vertical font.
    b.logFont.lfFaceName[0] = u'@';
    fonts::FontSetList list{&a, &b, &b};
    EXPECT_EQ(fonts::FontSetByKey(list, fonts::KeyOf(b)), &b);
    EXPECT_EQ(fonts::FontSetByKey(list, fonts::KeyOf(a)), &a);
    static int other;
    // The plain lookup reports an unknown key as null; the fallback to the current set belongs to
    // RunFontSet alone.
    EXPECT_EQ(fonts::FontSetByKey(list, reinterpret_cast<fonts::FontSetKey>(&other)), nullptr);
    // A run of a key no set has takes the current set, which need not be the first.
    EXPECT_EQ(RunFontSet(list, fonts::KeyOf(a)), &a);
    EXPECT_EQ(RunFontSet(list, reinterpret_cast<fonts::FontSetKey>(&other)), &b);
    EXPECT_TRUE(fonts::IsVerticalFontSet(b));
    EXPECT_FALSE(fonts::IsVerticalFontSet(a));
}

} // namespace
} // namespace compose
