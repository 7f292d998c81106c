/*
 * Checks the scrapbook file from writing to reading back, listing titles, exporting as text and
 * clearing. A ScrapBench lays out text and writes scraps into a folder of its own; tests then
 * compare the bytes at the offsets in OneScrap, or patch them and put the file back. A ReadBench
 * loads such a file into a second view, while the title check and the export walk the same file
 * independently. Text must be laid out before it is written, and a ReadBench borrows the settings
 * and document of its ScrapBench, which has to outlive it.
 */
#include "pageview/scrapbook_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/resource.h>
#include <unistd.h>

#include "compose/display_line.h"
#include "fonts/add_font_set.h"
#include "fonts/font_set.h"
#include "pageview/page_frame.h"
#include "pageview/scrapbook_records.h"
#include "platform/base/strings.h"
#include "settings/app_settings.h"
#include "settings/style_settings.h"
#include "support/scripted_composer.h"
#include "text/document_file.h"
#include "text/encoding.h"
#include "text/progress_holder.h"
#include "text/text_export.h"

namespace pageview {
namespace {

namespace fs = std::filesystem;
using testing::PaginationBench;

// The leading @ is how Windows names the vertical form of a face. The font record is expected to
// get writing mode 64 for it.
constexpr char16_t kFace[] = u"@ＭＳ 明朝";

// A file that cannot be opened gives an empty string, so tests that must tell missing from empty
// ask the file system instead.
std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces the whole file. The temporary stream closes at the end of the statement, so the bytes
// are on file before the next call opens it.
void Put(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Copies the bytes because an offset in the string need not be aligned for an int. The caller must
// make sure that four bytes follow the offset; nothing here checks it.
int32_t IntAt(const std::string& b, size_t at) {
    int32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

void SetIntAt(std::string& b, size_t at, int32_t v) {
    std::memcpy(b.data() + at, &v, 4);
}

// An odd last byte is dropped, since the size is halved rounding down.
std::u16string Utf16(const std::string& b) {
    std::u16string out(b.size() / 2, u'\0');
    std::memcpy(out.data(), b.data(), out.size() * 2);
    return out;
}

// Widens byte by byte without decoding, so it is right only for ASCII; the tests use it for paths.
std::u16string U16(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

// The one font set of a view, as a window at 96 dpi from Windows 8.1 on would have built it.
fonts::FontSet* AddTheFontSet(PageView& view) {
    auto* set = new fonts::FontSet();
    fonts::InitFontSet(*set);
    // The end of the array lies behind its terminator, so the zero is copied along with the name.
    std::copy(std::begin(kFace), std::end(kFace), set->logFont.lfFaceName);
    std::copy(std::begin(kFace), std::end(kFace), set->FaceNameDash);
    set->logFont.lfHeight = -14;
    set->DWriteFlag = 1;
    set->measuredDpiX = set->measuredDpiY = 96;
    // Head, last and current are the same set. A later test compares head with last to see that
    // reading added no second one.
    view.fontSets->head = view.fontSets->last = view.fontSets->current = set;
    return set;
}

// A laid-out document (the scripted composer: one column of eight characters and eight lines a page)
// with one font set every run uses, the window settings and a scrapbook in a folder of its own.
struct ScrapBench {
    PaginationBench b{10, 10, 0};
    std::unique_ptr<settings::AppSettings> app = std::make_unique<settings::AppSettings>();
    std::unique_ptr<text::DocumentFile> doc = std::make_unique<text::DocumentFile>();
    fs::path folder;
    fonts::FontSet* set = nullptr;

    ScrapBench() {
        // Process id and object address together keep benches apart, both between test processes
        // running at once and within one test.
        folder = fs::temp_directory_path() / ("rekta_scrap_" + std::to_string(::getpid()) + "_" +
                                              std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::create_directories(folder / "Scrapbook");
        settings::SetText(app->scrapbookPath, U16((folder / "Scrapbook" / "RektaViewer.srp").string()));
        text::ConstructDocumentFile(*doc);
        // The same resolution as the one the font set was measured at.
        b.Format().dpiX = b.Format().dpiY = 96;
        set = AddTheFontSet(b.view);
        b.view.settings = app.get();
        // A copy, so turning the notation off here leaves the settings of the pagination bench
        // alone. Tests that want the notation set it on the page format.
        app->windowSettings = b.ws;
        app->windowSettings.Aozora = 0;
    }
    ~ScrapBench() {
        // The overload with an error code does not throw when the folder cannot be removed, which
        // matters in a destructor.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    fs::path File() const { return folder / "Scrapbook" / "RektaViewer.srp"; }

    // Paginating makes new display lines, so every run is given the font set again after each
    // layout. Calling Lay a second time replaces the text, which is how a test writes scraps of
    // different documents.
    void Lay(const std::vector<std::u16string>& lines) {
        b.SetText(lines);
        b.Paginate();
        for (PageFrame* p = b.view.firstPage; p; p = p->next)
            ForEachPageLine(*p, [this](compose::DisplayLine& l) {
                for (compose::TextRun* r = l.firstRun.get(); r; r = r->next.get())
                    r->fontSet = set;
                return true;
            });
    }

    // Returns the writer's result code, 0 for success. The separate error value is dropped; a
    // caller that wants the number of paragraphs passes count.
    int32_t Write(int16_t mode, int32_t* count = nullptr) {
        int32_t n = 0, err = 0;
        return WriteScrap(b.view, *doc, count ? count : &n, *app, mode, &err);
    }
};

// Offsets in a file of one scrap of one page format, paragraph format and font set and one paragraph
// of one run of n units.
struct OneScrap {
    // Each offset is the one before plus the size of what lies there. The page-format count takes
    // 4 bytes and its record 1232, so the paragraph count is at 4 + 1232 = 1236; the paragraph
    // record takes 768, the font record 680 and the style 2120, which puts the first index at
    // 4812. With another number of records or paragraphs these offsets no longer hold.
    static constexpr size_t P = 0, pageRecord = 4, Q = 1236, paragraphRecord = 1240, F = 2008,
                            fontRecord = 2012, style = 2692, firstPage = 4812, firstParagraph = 4816,
                            font = 4820, length = 4824, text = 4828;
    size_t n;
    // Where the next font index would stand there is a -2, ending the paragraph, and at NextPage a
    // -1, ending the scrap. For "あいう" with its line break n is 5, so they are at 4838 and 4842 and
    // the file ends at 4846.
    size_t NextFont() const { return text + 2 * n; }
    size_t NextPage() const { return NextFont() + 4; }
    size_t End() const { return NextPage() + 4; }
};

// A reader view: empty store, one default format, laid out by the scripted composer.
struct ReadBench {
    PaginationBench b{10, 10, 0};
    // May be called repeatedly on the same bench: the font set is added only the first time, and
    // later reads add to the pages already there. The view keeps a bare pointer to the writer's
    // settings.
    int32_t Read(ScrapBench& from, int64_t offset) {
        int32_t err = 0;
        b.view.settings = from.app.get();
        // The reader finds the writer's font set in its own list.
        if (!b.view.fontSets->head) AddTheFontSet(b.view);
        return ReadScrapbook(b.view, *from.doc, b.paginator, offset, *from.app, true, &err);
    }
    std::u16string AllText() const {
        std::u16string t;
        for (int i = 1; i <= b.PageCount(); ++i)
            t += b.PageText(i);
        return t;
    }
};

TEST(ScrapbookFile, PageScrapBytesFollowTheRecords) {
    ScrapBench s;
    s.b.Format().PageSizeSel = kPaperCustom;
    const std::u16string title = u"走れメロス";
    std::copy(title.begin(), title.end(), s.b.Format().documentTitle.begin());
    s.b.Format().Aozora = 1;
    s.Lay({u"あいう", u"えお"});
    int32_t count = 0;
    ASSERT_EQ(s.Write(kScrapAppendPage, &count), 0);
    // The count is of paragraphs, not of scraps or runs.
    EXPECT_EQ(count, 2);
    const std::string bytes = Bytes(s.File());
    EXPECT_EQ(IntAt(bytes, OneScrap::P), 1);
    int16_t sel = 0;
    std::memcpy(&sel, bytes.data() + OneScrap::pageRecord, 2);
    EXPECT_EQ(sel, kPaperCustom);
    EXPECT_EQ(Utf16(bytes.substr(OneScrap::pageRecord + 176, title.size() * 2)), title);
    EXPECT_EQ(bytes[OneScrap::pageRecord + 1200], 1);
    EXPECT_EQ(IntAt(bytes, OneScrap::Q), 1);
    EXPECT_EQ(IntAt(bytes, OneScrap::F), 1);
    EXPECT_EQ(IntAt(bytes, OneScrap::fontRecord), 2061900);
    // The face name starts 28 bytes into a LOGFONTW, behind five 4-byte and eight 1-byte fields.
    // Twelve bytes are its six UTF-16 units.
    EXPECT_EQ(Utf16(bytes.substr(OneScrap::fontRecord + 68 + 28, 12)), u"@ＭＳ 明朝");
    int16_t mode = 0;
    std::memcpy(&mode, bytes.data() + OneScrap::fontRecord + 492, 2);
    EXPECT_EQ(mode, 64);
    // 496 + 184 = 680, so these zeros run to the very end of the font record.
    EXPECT_EQ(bytes.substr(OneScrap::fontRecord + 496, 184), std::string(184, '\0'));
    // Paragraph 1: indices, one run "あいう\r\n", -2; paragraph 2 the same; then -1.
    EXPECT_EQ(IntAt(bytes, OneScrap::firstPage), 1);
    EXPECT_EQ(IntAt(bytes, OneScrap::firstParagraph), 1);
    EXPECT_EQ(IntAt(bytes, OneScrap::font), 1);
    // Three characters and the CR LF, which is stored as part of the run.
    EXPECT_EQ(IntAt(bytes, OneScrap::length), 5);
    EXPECT_EQ(Utf16(bytes.substr(OneScrap::text, 10)), u"あいう\r\n");
    EXPECT_EQ(IntAt(bytes, OneScrap::text + 10), -2);
    EXPECT_EQ(IntAt(bytes, bytes.size() - 4), -1);
    EXPECT_EQ(IntAt(bytes, bytes.size() - 8), -2);
}

TEST(ScrapbookFile, EmptyPageWritesNothing) {
    ScrapBench s;
    s.Lay({});
    // Nothing to store is reported as 1, and the file is not even created.
    EXPECT_EQ(s.Write(kScrapAppendPage), 1);
    EXPECT_FALSE(fs::exists(s.File()));
}

TEST(ScrapbookFile, OneSelectedWordStoresItsWholeParagraph) {
    ScrapBench s;
    // The second record runs over two display lines; its second line is selected.
    s.Lay({u"前", u"一二三四五六七八九十", u"後"});
    // With eight characters a line, the first line is "前", the next holds "一" to "八", and this one
    // "九十".
    compose::DisplayLine* second = s.b.Page(1)->firstArea->firstLine->next.get()->next.get();
    // A default range is enough: that the line has a range at all makes its paragraph part of the
    // scrap.
    second->selectionRanges = std::make_unique<compose::SelectionRange>();
    int32_t count = 0;
    ASSERT_EQ(s.Write(kScrapOverwrite, &count), 0);
    EXPECT_EQ(count, 1);
    const std::string bytes = Bytes(s.File());
    EXPECT_EQ(IntAt(bytes, OneScrap::length), 12);
    EXPECT_EQ(Utf16(bytes.substr(OneScrap::text, 24)), u"一二三四五六七八九十\r\n");
    // The size leaves room for the one paragraph of 10 characters and a line break, so neither
    // neighbour was stored.
    EXPECT_EQ(bytes.size(), OneScrap{12}.End());
}

TEST(ScrapbookFile, ReadBackEqualsTheWrittenTextAndAppendsOnlyTheNewScrap) {
    ScrapBench s;
    std::vector<std::u16string> lines;
    for (int i = 0; i < 20; ++i)
        lines.push_back(u"行" + std::u16string(1, static_cast<char16_t>(u'Ａ' + i)));
    // Twenty records at eight lines a page make pages of 8, 8 and 4.
    s.Lay(lines);
    ASSERT_GE(s.b.PageCount(), 3);
    s.b.view.currentPage = s.b.Page(1);
    ASSERT_EQ(s.Write(kScrapAppendPage), 0);
    // The file size before an append is the offset at which the new scrap begins; reading from
    // there sees that scrap alone.
    const int64_t secondOffset = static_cast<int64_t>(fs::file_size(s.File()));
    s.b.view.currentPage = s.b.Page(3);
    ASSERT_EQ(s.Write(kScrapAppendPage), 0);

    ReadBench r;
    ASSERT_EQ(r.Read(s, 0), 0);
    EXPECT_EQ(r.AllText(), s.b.PageText(1) + s.b.PageText(3));
    const int pagesBefore = r.b.PageCount();

    // The second scrap again from its offset: a page behind the ones shown, the first one kept.
    ReadBench partial;
    ASSERT_EQ(partial.Read(s, 0), 0);
    PageFrame* reading = partial.b.view.firstPage;
    // The reader is on the last page when the new scrap arrives. The added page must come after
    // it, and the existing page objects must survive, which the comparison of firstPage below
    // checks.
    partial.b.view.currentPage = partial.b.view.lastPage;
    ASSERT_EQ(partial.Read(s, secondOffset), 0);
    EXPECT_EQ(partial.b.PageCount(), pagesBefore + 1);
    EXPECT_EQ(partial.b.view.firstPage, reading);
    EXPECT_EQ(partial.b.PageText(partial.b.PageCount()), s.b.PageText(3));
}

TEST(ScrapbookFile, RunsReadBackAsLinesOfAtMost1024UnitsWithPairsWhole) {
    ScrapBench s;
    std::u16string run(1023, u'あ');
    run += u"\U0002000B"; // a pair at units 1023 and 1024
    run += std::u16string(300, u'い');
    s.Lay({u"x"});
    s.Write(kScrapAppendPage);
    std::string bytes = Bytes(s.File());
    // Put the long run in place of "x\r\n".
    std::string units(reinterpret_cast<const char*>(run.data()), run.size() * 2);
    std::string patched = bytes.substr(0, OneScrap::length);
    std::string n(4, '\0');
    SetIntAt(n, 0, static_cast<int32_t>(run.size()));
    // The old run "x", CR, LF took 6 bytes, so text + 6 is the closing -2. The new length has to
    // match the new units, or the reader would look for the end marks in the wrong place.
    patched += n + units + bytes.substr(OneScrap::text + 6);
    Put(s.File(), patched);
    ReadBench r;
    ASSERT_EQ(r.Read(s, 0), 0);
    const text::TextBlock& block = *r.b.store.firstBlock;
    ASSERT_EQ(block.lineCount, 2);
    // A cut at 1024 would fall between the two halves of the pair. The first line therefore stops
    // one unit short, and the pair opens the second.
    EXPECT_EQ(text::LineText(block, 0).size(), 1023u);
    EXPECT_EQ(text::LineText(block, 1).substr(0, 2), u"\U0002000B");
}

TEST(ScrapbookFile, StoredValuesOutOfRangeAreReplaced) {
    ScrapPageFormatRecord r{};
    r.NumOfDigits = 5000;
    r.NumOfLines = 5000;
    r.PrintMode = 4;
    r.NumOfPage = 11;
    r.MargineSwap = 2;
    r.TotalPageNumber = 3;
    r.AutoAdjustment = 2;
    r.PageNumber = 1;
    // Fills the title to its last unit, leaving no terminator, so the reader has to set one
    // itself.
    std::fill(std::begin(r.title), std::end(r.title), u'題');
    PageFormat f;
    // The second argument is the page-number setting of the window. It wins over the record's: the
    // record says 1 here, yet 0 must come out, and 1 only when 1 is passed.
    ReadScrapPageFormatRecord(r, 0, f);
    EXPECT_EQ(f.NumOfDigits, 33);
    EXPECT_EQ(f.NumOfLines, 16);
    EXPECT_EQ(f.PrintMode, 0);
    EXPECT_EQ(f.NumOfPage, 0);
    EXPECT_EQ(f.MargineSwap, 0);
    EXPECT_EQ(f.TotalPageNumber, 0);
    EXPECT_EQ(f.AutoAdjustment, 0);
    EXPECT_EQ(f.PageNumber, 0); // the window's, not the record's
    EXPECT_EQ(f.documentTitle.back(), u'\0');
    r.PrintMode = -1; // compared unsigned
    ReadScrapPageFormatRecord(r, 1, f);
    EXPECT_EQ(f.PrintMode, 0);
    EXPECT_EQ(f.PageNumber, 1);

    ScrapFontRecord font{};
    font.versionStamp = 1999999;
    font.ColorFont = 1;
    font.writingMode = 42;
    std::copy(std::begin(kFace), std::end(kFace), font.logFont.lfFaceName);
    // Like the title above, both names are filled without a terminator; index 31 must become zero.
    std::fill(std::begin(font.Charset), std::end(font.Charset), u'x');
    std::fill(std::begin(font.FaceNameSub), std::end(font.FaceNameSub), u'y');
    NormalizeScrapFontRecord(font, true);
    EXPECT_EQ(font.ColorFont, 0);
    EXPECT_EQ(font.writingMode, 64);
    EXPECT_EQ(font.DWriteFlag, 1);
    EXPECT_EQ(font.Charset[31], u'\0');
    EXPECT_EQ(font.FaceNameSub[31], u'\0');
    EXPECT_EQ(std::u16string(font.FaceNameDash), kFace); // an empty dash face takes the main face
    // Without the @ the face is no longer vertical. The mode was 64 after the first call and must
    // go back to 42, so it is worked out anew each time instead of being kept. DWriteFlag likewise
    // follows the argument, not the stored value.
    font.logFont.lfFaceName[0] = u'M';
    font.DWriteFlag = 1;
    NormalizeScrapFontRecord(font, false);
    EXPECT_EQ(font.writingMode, 42);
    EXPECT_EQ(font.DWriteFlag, 0);
}

TEST(ScrapbookFile, StoredValuesAtTheirLimitsAreKept) {
    // Each limited field: the largest value kept, and one more replaced.
    struct Case {
        const char* field;
        std::function<void(ScrapPageFormatRecord&, int)> set;
        std::function<int(const PageFormat&)> get;
        int limit, replacement;
    };
    // The replacement is a fixed default, not the nearest limit: 4096 digits are kept, but 4097
    // become 33, and 4097 lines become 16.
    const Case cases[] = {
        {"PrintMode", [](auto& r, int v) { r.PrintMode = static_cast<int16_t>(v); },
         [](auto& f) { return int{f.PrintMode}; }, 3, 0},
        {"NumOfPage", [](auto& r, int v) { r.NumOfPage = static_cast<int16_t>(v); },
         [](auto& f) { return int{f.NumOfPage}; }, 10, 0},
        {"MargineSwap", [](auto& r, int v) { r.MargineSwap = static_cast<uint8_t>(v); },
         [](auto& f) { return int{f.MargineSwap}; }, 1, 0},
        {"TotalPageNumber", [](auto& r, int v) { r.TotalPageNumber = static_cast<uint8_t>(v); },
         [](auto& f) { return int{f.TotalPageNumber}; }, 1, 0},
        {"AutoAdjustment", [](auto& r, int v) { r.AutoAdjustment = static_cast<uint8_t>(v); },
         [](auto& f) { return int{f.AutoAdjustment}; }, 1, 0},
        {"NumOfDigits", [](auto& r, int v) { r.NumOfDigits = static_cast<uint16_t>(v); },
         [](auto& f) { return int{f.NumOfDigits}; }, 4096, 33},
        {"NumOfLines", [](auto& r, int v) { r.NumOfLines = static_cast<uint16_t>(v); },
         [](auto& f) { return int{f.NumOfLines}; }, 4096, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        ScrapPageFormatRecord r{};
        PageFormat f;
        c.set(r, c.limit);
        ReadScrapPageFormatRecord(r, 0, f);
        EXPECT_EQ(c.get(f), c.limit);
        // One past the limit still fits the type of each field, so it is the check that changes
        // the value and not the cast.
        c.set(r, c.limit + 1);
        ReadScrapPageFormatRecord(r, 0, f);
        EXPECT_EQ(c.get(f), c.replacement);
    }
}

TEST(ScrapbookFile, OldStyleRecordAndMatchingFontSet) {
    ScrapBench s;
    s.Lay({u"あ"});
    s.Write(kScrapAppendPage);
    std::string bytes = Bytes(s.File());
    // Gives the style record an older version stamp while its AutoTate byte says 1.
    SetIntAt(bytes, OneScrap::style, 1030100);
    bytes[OneScrap::style + offsetof(settings::StyleSettings, AutoTate)] = 1;
    Put(s.File(), bytes);
    s.app->windowSettings.AutoTate = 1;
    // Both values differ from those expected after reading, so the 0 and 2 below can only come
    // from the read. It also shows that reading a scrap writes to the window settings.
    s.app->windowSettings.AutoTateChars = 4;
    ReadBench r;
    ASSERT_EQ(r.Read(s, 0), 0);
    EXPECT_EQ(s.app->windowSettings.AutoTate, 0);
    EXPECT_EQ(s.app->windowSettings.AutoTateChars, 2);
    // The record equals the reader's set: no other set was built.
    EXPECT_EQ(r.b.view.fontSets->head, r.b.view.fontSets->last);
}

// A file cut inside each field, and fields that lie, stop each walk with the code of that field.
TEST(ScrapbookFile, DamagedFilesStopWithTheFieldsCode) {
    ScrapBench s;
    s.Lay({u"あいう"});
    s.Write(kScrapAppendPage);
    const std::string good = Bytes(s.File());
    // Three characters and the line break. The size check guards the offsets: if the layout
    // changed, the cuts below would hit other fields.
    const OneScrap o{5};
    ASSERT_EQ(good.size(), o.End());
    // A row either cuts the file or overwrites one int, and names the code expected from each of
    // the three walks. The walks group fields differently: the title check gives 3508 for both the
    // paragraph count and its record, where the reader tells 3307 from 3309.
    struct Case {
        const char* what;
        size_t cut; // the file ends 2 bytes into this offset (0: not cut)
        size_t at;  // or this int is replaced
        int32_t value;
        int32_t read, check, exported;
    } cases[] = {
        {"page-format count", o.P, 0, 0, 3303, 3504, 3904},
        {"page-format record", o.pageRecord, 0, 0, 3305, 3506, 3906},
        {"paragraph count", o.Q, 0, 0, 3307, 3508, 3908},
        {"paragraph record", o.paragraphRecord, 0, 0, 3309, 3508, 3908},
        {"font count", o.F, 0, 0, 3311, 3510, 3910},
        {"font record", o.fontRecord, 0, 0, 3313, 3510, 3910},
        {"style", o.style, 0, 0, 3315, 3510, 3910},
        {"first page-format index", o.firstPage, 0, 0, 3317, 3512, 3912},
        {"first paragraph index", o.firstParagraph, 0, 0, 3319, 3512, 3912},
        {"font index", o.font, 0, 0, 3321, 3514, 3914},
        {"run length", o.length, 0, 0, 3323, 3516, 3916},
        {"run text", o.text, 0, 0, 3327, 3516, 3918},
        {"next font index", o.NextFont(), 0, 0, 3329, 3518, 3920},
        {"next page-format index", o.NextPage(), 0, 0, 3331, 3520, 3922},
        {"negative page-format count", 0, o.P, -1, 3305, 3506, 3906},
        {"page-format count past the end", 0, o.P, 1 << 24, 3305, 3506, 3906},
        {"paragraph count past the end", 0, o.Q, 100000, 3309, 3508, 3908},
        {"font count past the end", 0, o.F, 1000, 3313, 3510, 3910},
        {"page-format index 0", 0, o.firstPage, 0, 3317, 3512, 3912},
        {"paragraph index 2", 0, o.firstParagraph, 2, 3319, 3512, 3912},
        {"font index 99", 0, o.font, 99, 3321, 3514, 3914},
        {"negative run length", 0, o.length, -5, 3327, 3516, 3918},
        {"run length past the end", 0, o.length, 0x7FFFFFFF, 3325, 3516, 3918},
        {"next page-format index 7", 0, o.NextPage(), 7, 3331, 3520, 3922},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        // The first row cuts at offset 0, which looks like no cut at all; having neither offset
        // nor value marks it as a cut. The row that stores -1 at offset 0 has a value and so goes
        // to the other branch. Two bytes are left of the field, half an int.
        if (c.cut || (c.at == 0 && c.value == 0))
            bytes.resize(c.cut + 2);
        else
            SetIntAt(bytes, c.at, c.value);
        Put(s.File(), bytes);
        // A new reader for each row, so nothing read before the damage carries over to the next.
        ReadBench r;
        EXPECT_EQ(r.Read(s, 0), c.read);
        std::vector<std::u16string> titles;
        int32_t err = 0, n = 0;
        EXPECT_EQ(CheckScrapbookEntries(*s.doc, *s.app, titles, &err), c.check);
        // The export needs a target path even when it is going to fail on the scrapbook.
        text::SetPathText(s.doc->paths[text::kPathScrapFile], U16((s.folder / "out.txt").string()));
        EXPECT_EQ(ExportScrapbookAsText(*s.doc, *s.app, titles, &n, &err), c.exported);
    }
}

TEST(ScrapbookFile, TitleListHoldsDistinctHeadsCutAt64) {
    ScrapBench s;
    s.Lay({u"あ"});
    const std::u16string longTitle(80, u'長');
    for (const std::u16string& t : {std::u16string(u"一"), longTitle, std::u16string(u"一")}) {
        // Clears the whole field first. Otherwise the one-character title after the 80-character
        // one would keep the rest of it and count as a third title.
        s.b.Format().documentTitle.fill(u'\0');
        std::copy(t.begin(), t.end(), s.b.Format().documentTitle.begin());
        ASSERT_EQ(s.Write(kScrapAppendPage), 0);
    }
    std::vector<std::u16string> titles;
    int32_t err = 0;
    // The result counts the distinct titles, 2, while the list has one entry more: the first
    // stands for all scraps.
    ASSERT_EQ(CheckScrapbookEntries(*s.doc, *s.app, titles, &err), 2);
    ASSERT_EQ(titles.size(), 3u);
    EXPECT_EQ(titles[0], u"全て");
    EXPECT_EQ(titles[1], u"一");
    EXPECT_EQ(titles[2], longTitle.substr(0, 64));
    fs::remove(s.File());
    EXPECT_EQ(CheckScrapbookEntries(*s.doc, *s.app, titles, &err), kScrapMissing);
    Put(s.File(), "");
    EXPECT_EQ(CheckScrapbookEntries(*s.doc, *s.app, titles, &err), kScrapEmpty);
    // Each check builds the list anew, so the titles of the earlier call are gone and only the
    // entry for all remains.
    EXPECT_EQ(titles.size(), 1u);
}

TEST(ScrapbookFile, ExportWritesAllOrOneTitlesParagraphs) {
    ScrapBench s;
    s.Lay({u"甲一", u"甲二"});
    // The title belongs to the page format and is stored with the next scrap written, so it can be
    // set after the layout.
    auto title = [&](std::u16string_view t) {
        s.b.Format().documentTitle.fill(u'\0');
        std::copy(t.begin(), t.end(), s.b.Format().documentTitle.begin());
    };
    title(u"甲");
    ASSERT_EQ(s.Write(kScrapAppendPage), 0);
    s.Lay({u"乙一"});
    title(u"乙");
    ASSERT_EQ(s.Write(kScrapAppendPage), 0);
    std::vector<std::u16string> titles;
    int32_t err = 0, n = 0;
    ASSERT_EQ(CheckScrapbookEntries(*s.doc, *s.app, titles, &err), 2);
    const fs::path out = s.folder / "scraps.txt";
    text::SetPathText(s.doc->paths[text::kPathScrapFile], U16(out.string()));
    s.doc->scrapbookExportEncoding = text::kEncodingUtf16LeBom;
    s.doc->exportLineEnd = text::kLineEndLf;
    // The choice is an index into the title list: 0 takes every scrap, and 2 below takes "乙", the
    // second title.
    s.doc->scrapbookExportChoice = 0;
    ASSERT_EQ(ExportScrapbookAsText(*s.doc, *s.app, titles, &n, &err), 0);
    EXPECT_EQ(n, 3);
    // The paragraphs are stored with CR LF and come out with the line end chosen for the export.
    EXPECT_EQ(Utf16(Bytes(out)), u"\uFEFF甲一\n甲二\n乙一\n");
    s.doc->scrapbookExportChoice = 2;
    ASSERT_EQ(ExportScrapbookAsText(*s.doc, *s.app, titles, &n, &err), 0);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(Utf16(Bytes(out)), u"\uFEFF乙一\n"); // the longer old file was cut
}

// A scrap keeps the source with its notation; the export writes what the reader saw: ruby readings,
// bars and notes left out, accent sections combined without their brackets (one that combines nothing
// is drawn, and written, as it stands). A scrap laid out without the notation read exports its text as
// it stands.
TEST(ScrapbookFile, ExportWritesTheTextAsTheReaderSawIt) {
    const std::vector<std::u16string> notes = {u"聖塚《ひじりづか》の話",
                                               u"｜彼《かれ》は※［＃「てへん＋劣」、U+6318］と言つた"};
    const std::vector<std::u16string> accents = {u"〔n'e^tes〕〔abc〕"};
    struct Case {
        uint8_t aozora;
        const std::vector<std::u16string>& lines;
        std::u16string written;
    } cases[] = {
        {1, notes, u"\uFEFF聖塚の話\n彼は\u6318と言つた\n"},
        {0, notes, u"\uFEFF聖塚《ひじりづか》の話\n｜彼《かれ》は※［＃「てへん＋劣」、U+6318］と言つた\n"},
        {1, accents, u"\uFEFFn'êtes〔abc〕\n"},
        {0, accents, u"\uFEFF〔n'e^tes〕〔abc〕\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aozora);
        ScrapBench s;
        s.Lay(c.lines);
        // Set after the layout on purpose: the flag is written into the page-format record, and
        // the export goes by that stored flag.
        s.b.Format().Aozora = c.aozora;
        ASSERT_EQ(s.Write(kScrapAppendPage), 0);
        // The list is made by hand, as choice 0 needs no title from the file.
        std::vector<std::u16string> titles{u"全て"};
        int32_t err = 0, n = 0;
        const fs::path out = s.folder / "seen.txt";
        text::SetPathText(s.doc->paths[text::kPathScrapFile], U16(out.string()));
        s.doc->scrapbookExportEncoding = text::kEncodingUtf16LeBom;
        s.doc->exportLineEnd = text::kLineEndLf;
        s.doc->scrapbookExportChoice = 0;
        ASSERT_EQ(ExportScrapbookAsText(*s.doc, *s.app, titles, &n, &err), 0);
        // The count stays the number of paragraphs, whether or not parts of them are left out.
        EXPECT_EQ(n, static_cast<int32_t>(c.lines.size()));
        // A gaiji note that names its code point is the character it names.
        EXPECT_EQ(Utf16(Bytes(out)), c.written);
    }
}

// A scrap whose only run is a note, read with the notation and written without a byte order mark,
// exports nothing: the old, longer file is cut to empty and no error is reported.
TEST(ScrapbookFile, ExportOfNothingEmptiesTheOldFile) {
    ScrapBench s;
    s.b.Format().Aozora = 1;
    s.Lay({u"x"});
    ASSERT_EQ(s.Write(kScrapAppendPage), 0);
    const std::string bytes = Bytes(s.File());
    const std::u16string note = u"［＃改ページ］"; // no line break after it
    std::string n(4, '\0');
    SetIntAt(n, 0, static_cast<int32_t>(note.size()));
    Put(s.File(), bytes.substr(0, OneScrap::length) + n +
                      std::string(reinterpret_cast<const char*>(note.data()), note.size() * 2) +
                      bytes.substr(OneScrap::text + 6));
    const fs::path out = s.folder / "out.txt";
    // Longer than the result, so leftovers would show if the file were written over without being
    // cut.
    Put(out, "an older export, longer than nothing");
    text::SetPathText(s.doc->paths[text::kPathScrapFile], U16(out.string()));
    // With a byte order mark the file would still hold three bytes; without one it must be empty.
    s.doc->scrapbookExportEncoding = text::kEncodingUtf8;
    std::vector<std::u16string> titles{u"全て"};
    // Starts at -1 so that the 0 checked below must have been set by the export.
    int32_t err = -1, count = 0;
    EXPECT_EQ(ExportScrapbookAsText(*s.doc, *s.app, titles, &count, &err), 0);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(Bytes(out), "");
}

TEST(ScrapbookFile, ExportPiecesKeepSurrogatePairs) {
    ScrapBench s;
    s.Lay({u"x"});
    s.Write(kScrapAppendPage);
    std::string bytes = Bytes(s.File());
    std::u16string run(2047, u'あ');
    // The two halves are units 2048 and 2049, so pieces of 2048 units would part them. Converted
    // separately, neither half is a valid character.
    run += u"\U0002000B";
    run += u"終"; // no line break: the last run counts as a paragraph
    std::string n(4, '\0');
    SetIntAt(n, 0, static_cast<int32_t>(run.size()));
    Put(s.File(), bytes.substr(0, OneScrap::length) + n +
                      std::string(reinterpret_cast<const char*>(run.data()), run.size() * 2) +
                      bytes.substr(OneScrap::text + 6));
    const fs::path out = s.folder / "out.txt";
    text::SetPathText(s.doc->paths[text::kPathScrapFile], U16(out.string()));
    s.doc->scrapbookExportEncoding = text::kEncodingUtf8Bom;
    std::vector<std::u16string> titles{u"全て"};
    int32_t err = 0, count = 0;
    ASSERT_EQ(ExportScrapbookAsText(*s.doc, *s.app, titles, &count, &err), 0);
    EXPECT_EQ(count, 1);
    const std::string written = Bytes(out);
    EXPECT_EQ(written.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(written.substr(3 + 2047 * 3, 4), "\xF0\xA0\x80\x8B"); // the pair as one character
    // The mark takes 3 bytes, each of the 2047 kana 3, the pair 4 and the last character 3: 6151
    // in all, with no line end added.
    EXPECT_EQ(written.size(), 3u + 2047 * 3 + 4 + 3);
}

TEST(ScrapbookFile, ClearingEmptiesTheFileAndRemovesPicturesAndFolders) {
    ScrapBench s;
    s.Lay({u"あ"});
    s.Write(kScrapAppendPage);
    const fs::path dir = s.folder / "Scrapbook";
    // Picture extensions count in either case, but only the last extension does: b.gif.txt is a
    // text file and stays.
    for (const char* name : {"image.JPG", "image.jpeg", "a.Png", "notes.txt", "b.gif.txt"})
        Put(dir / name, "x");
    fs::create_directories(dir / "img" / "deep");
    Put(dir / "img" / "deep" / "c.png", "x");
    int32_t err = 0;
    ASSERT_EQ(DeleteScrapbook(*s.doc, *s.app, &err), 0);
    // The scrapbook file itself is emptied, not removed.
    EXPECT_EQ(fs::file_size(s.File()), 0u);
    EXPECT_FALSE(fs::exists(dir / "image.JPG"));
    EXPECT_FALSE(fs::exists(dir / "image.jpeg"));
    EXPECT_FALSE(fs::exists(dir / "a.Png"));
    EXPECT_FALSE(fs::exists(dir / "img"));
    EXPECT_TRUE(fs::exists(dir / "notes.txt"));
    EXPECT_TRUE(fs::exists(dir / "b.gif.txt"));
}

TEST(ScrapbookFile, NotedPicturesAreCopiedInsideTheirFolders) {
    ScrapBench s;
    const fs::path docs = s.folder / "docs";
    fs::create_directories(docs / "img");
    Put(docs / "img" / "a.png", "picture");
    Put(s.folder / "secret.png", "secret");
    fs::create_symlink(s.folder / "secret.png", docs / "img" / "link.png");
    const std::u16string document = U16((docs / "doc.txt").string());
    // Hands over the whole paragraph as the range to look in and returns how many pictures were
    // copied. Names in the notes are relative to the folder of the document.
    auto copy = [&](std::u16string_view para) {
        return CopyScrapbookImage(para, 0, para.size(), *s.app, document);
    };
    const fs::path scrapDir = s.folder / "Scrapbook";
    EXPECT_EQ(copy(u"本文［＃挿絵（img/a.png）入る］\r\n"), 1);
    // The subfolder named in the note is made under the scrapbook folder, so the same note finds
    // the picture from there.
    EXPECT_EQ(Bytes(scrapDir / "img" / "a.png"), "picture");
    // Different contents at the target make an overwrite visible.
    Put(scrapDir / "img" / "a.png", "kept");
    EXPECT_EQ(copy(u"［＃挿絵（img/a.png、横100×縦50）入る］"), 0); // never overwritten
    EXPECT_EQ(Bytes(scrapDir / "img" / "a.png"), "kept");
    // The name ends with its extension, in either case, whatever follows it in the note.
    Put(docs / "img" / "c.JPG", "upper");
    EXPECT_EQ(copy(u"［＃挿絵（img/c.JPG入る］"), 1);
    EXPECT_EQ(Bytes(scrapDir / "img" / "c.JPG"), "upper");
    // Names that leave the document's folder copy nothing, whether directly through the parent, by
    // way of a subfolder, as an absolute path, or through a link whose own name lies inside.
    for (std::u16string_view hostile : {std::u16string_view(u"［＃挿絵（../secret.png）入る］"),
                                        std::u16string_view(u"［＃挿絵(img/../../secret.png)入る］"),
                                        std::u16string_view(u"［＃挿絵（/etc/x.png）入る］"),
                                        std::u16string_view(u"［＃挿絵（img/link.png）入る］")}) {
        EXPECT_EQ(copy(hostile), 0);
    }
    EXPECT_FALSE(fs::exists(scrapDir / "secret.png"));
    EXPECT_FALSE(fs::exists(scrapDir / "img" / "link.png"));
    // A Scrapbook subfolder that is a link to elsewhere receives nothing.
    fs::create_directories(s.folder / "elsewhere");
    fs::create_directory_symlink(s.folder / "elsewhere", scrapDir / "pics");
    fs::create_directories(docs / "pics");
    Put(docs / "pics" / "b.gif", "gif");
    EXPECT_EQ(copy(u"［＃挿絵（pics/b.gif）入る］"), 0);
    EXPECT_FALSE(fs::exists(s.folder / "elsewhere" / "b.gif"));
}

// Writing the whole document to the scrapbook shows the progress before the first percentage and hides
// it at the end; a scrap of one page shows none.
TEST(ScrapbookFile, ProgressIsShownWhileTheScrapIsWritten) {
    ScrapBench s;
    std::vector<std::u16string> lines(20, u"あいう");
    s.Lay(lines);
    ASSERT_GE(s.b.PageCount(), 2);
    text::ProgressHolder progress;
    s.doc->progress = &progress;
    std::vector<bool> shownAtPercents;
    size_t percents = 0;
    progress.afterChange = [&](const text::ProgressHolder& p) {
        // The callback runs on every change of the holder; only a change in the number of
        // percentages is of interest here.
        if (p.percents.size() == percents) return;
        percents = p.percents.size();
        shownAtPercents.push_back(p.shown);
    };
    for (int16_t mode : {kScrapOverwrite, kScrapAppend}) {
        SCOPED_TRACE(mode);
        shownAtPercents.clear();
        ASSERT_EQ(s.Write(mode), 0);
        // Compares with a list of the same length that is all true. An empty list would pass too,
        // hence the next check.
        EXPECT_EQ(shownAtPercents, std::vector<bool>(shownAtPercents.size(), true));
        EXPECT_FALSE(shownAtPercents.empty());
        EXPECT_FALSE(progress.shown);
    }
    // Assigning in place keeps the document's pointer valid and drops the callback along with what
    // it had collected.
    progress = text::ProgressHolder{};
    bool everShown = false;
    progress.afterChange = [&](const text::ProgressHolder& p) { everShown = everShown || p.shown; };
    s.b.view.currentPage = s.b.Page(1);
    ASSERT_EQ(s.Write(kScrapAppendPage), 0);
    EXPECT_FALSE(everShown);
    EXPECT_TRUE(progress.captions.empty());
    // The holder is declared after the bench and so is destroyed first; the document must not be
    // left pointing at it.
    s.doc->progress = nullptr;
}

// A write that fails midway leaves the file as it was: an append is cut back, an overwrite replaces
// nothing.
TEST(ScrapbookFile, FailedWritesLeaveNoDamagedScrap) {
    ScrapBench s;
    std::vector<std::u16string> lines(6, u"あいうえお");
    s.Lay(lines);
    ASSERT_EQ(s.Write(kScrapAppendPage), 0);
    const std::string before = Bytes(s.File());
    struct sigaction ignore {
    }, old{};
    // Going over the file size limit raises SIGXFSZ, which by default ends the process. Ignored,
    // it lets the write fail with an error that the writer can handle.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    auto writeWithin = [&](rlim_t limit, int16_t mode) {
        rlimit small = saved;
        // Only the soft limit is lowered. It can be raised again without privileges, which a
        // lowered hard limit could not.
        small.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &small);
        const int32_t r = s.Write(mode);
        // The limit holds for the whole process, so it is lifted right after the write, before
        // anything else writes a file.
        setrlimit(RLIMIT_FSIZE, &saved);
        return r;
    };
    // Room for the records of the appended scrap, not for its paragraphs; no room for a whole new file.
    const int32_t append = writeWithin(before.size() + 4900, kScrapAppendPage);
    const int32_t overwrite = writeWithin(3000, kScrapOverwrite);
    sigaction(SIGXFSZ, &old, nullptr);
    EXPECT_NE(append, 0);
    EXPECT_NE(overwrite, 0);
    EXPECT_EQ(Bytes(s.File()), before);
    // No partly written new file may stay beside the old one either.
    EXPECT_FALSE(fs::exists(s.File().string() + ".new"));
    ReadBench r;
    EXPECT_EQ(r.Read(s, 0), 0);
}

} // namespace
} // namespace pageview
