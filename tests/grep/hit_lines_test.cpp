// Whole runs over our own library-style texts (Shift_JIS, CR LF): every hit carries the file's own line
// number, counted here independently from the fixture's bytes, and the export carries the same; the
// accent option; the regular-expression column condition; files and archive entries a run must not pass
// over in silence.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "../settings/support/zip_maker.h"
#include "grep/archive_expansion.h"
#include "grep/result_export.h"
#include "grep/run_driver.h"
#include "pageview/detached_layout.h"
#include "pageview/document_search.h"
#include "pageview/find_engine.h"
#include "platform/base/strings.h"
#include "platform/codepage/codepage.h"
#include "platform/fs/files.h"
#include "support/grep_fixtures.h"
#include "text/source_lines.h"

namespace {

using namespace grep;
using grep::testing::ShiftJis;
using grep::testing::TempFolder;
using grep::testing::WriteBytes;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::u16string FromShiftJis(const std::string& bytes) {
    const int n =
        platform::MultiByteToWideChar(932, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::u16string out(static_cast<size_t>(n), u'\0');
    platform::MultiByteToWideChar(932, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
    return out;
}

// The line as a reader sees it, made without the layout: ruby, its "｜" and every note taken out.
std::u16string StripMarkup(std::u16string line) {
    for (auto [open, close] : {std::pair{u'《', u'》'}, std::pair{u'［', u'］'}}) {
        for (size_t a; (a = line.find(open)) != std::u16string::npos;) {
            const size_t b = line.find(close, a);
            line.erase(a, b == std::u16string::npos ? std::u16string::npos : b - a + 1);
        }
    }
    std::erase(line, u'｜');
    return line;
}

// The file lines (1-based) that hold word once markup is taken out, counted from the fixture's own
// CR LF lines; the front matter's explanation block (between the two lines of dashes after the title's
// empty line), which the search layout hides, is left out.
std::vector<int32_t> LinesHolding(const std::string& bytes, std::u16string_view word) {
    std::vector<int32_t> out;
    int dashes = 0;
    int32_t number = 0;
    for (size_t at = 0; at < bytes.size();) {
        size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) end = bytes.size();
        const std::u16string line = FromShiftJis(bytes.substr(at, end - at));
        ++number;
        at = end + 2;
        if (dashes < 2 && line.size() >= 10 && line.find_first_not_of(u'-') == std::u16string::npos) {
            ++dashes;
            continue;
        }
        if (dashes == 1) continue;
        if (StripMarkup(line).find(word) != std::u16string::npos) out.push_back(number);
    }
    return out;
}

std::vector<std::u16string> Fields(std::u16string_view row) {
    std::vector<std::u16string> out(1);
    for (char16_t c : row) {
        if (c == u'\t')
            out.emplace_back();
        else if (c != u'\r' && c != u'\n')
            out.back() += c;
    }
    return out;
}

class HitLines : public ::testing::Test {
protected:
    void SetUp() override {
        ConstructSearchDialogState(state);
        ConstructResultList(list);
        list.style.ascent = 12;
        list.style.descent = 4;
        driver.state = &state;
        driver.list = &list;
        driver.pool = &pool;
        SearchModeState& mode = state.modes[0];
        mode.folder = platform::Utf8ToUtf16(tree.path());
        BuildFileTypePatterns(u"*.txt", mode.patterns);
        Load();
    }
    void TearDown() override { DestroyResultList(list); }

    // The settings as the program loads them, with the viewer's INI file when one was written.
    void Load(const std::string& viewerIni = "") {
        if (!viewerIni.empty()) WriteBytes(program.File("RektaViewer.ini"), viewerIni);
        settings = std::make_unique<GrepSettings>();
        SetUpGrepPaths(u"\"" + program.U16File("kibGrep") + u"\"", *settings);
        LoadGrepSettings(*settings, 96);
        settings->own.MultiThread = 0;
        driver.settings = settings.get();
    }

    struct Row {
        std::u16string path;
        int32_t line;
        std::u16string text;
        std::vector<std::u16string> exported; // the row as the export writes it, field by field
    };
    std::vector<Row> Run(std::u16string_view word) {
        state.searchText = word;
        RunToEnd(driver);
        std::vector<Row> rows;
        for (const HitRecord* r = list.first; r; r = r->next) {
            size_t bodyEnd = 0;
            rows.push_back({FileOf(list, *r).path, r->lineNumber, LineTextOf(list, *r),
                            Fields(ResultExportRow(list, *r, 0, false, &bodyEnd))});
        }
        return rows;
    }

    TempFolder program, tree;
    std::unique_ptr<GrepSettings> settings;
    SearchDialogState state;
    ResultList list;
    SearchWorkerPool pool;
    RunDriver driver;
};

TEST_F(HitLines, EveryHitCarriesItsFileLine) {
    const std::string fixtures = std::string(REKTA_FIXTURES) + "/grep";
    for (const auto& f : std::filesystem::directory_iterator(fixtures))
        std::filesystem::copy_file(f.path(), tree.File(f.path().filename().string()));
    struct Case {
        const char* file;
        std::u16string word;
        std::vector<int32_t> lines;
        bool countable; // the fixture's own lines show the word (a gaiji note names it only)
    } cases[] = {
        // The title page: the title line is text like any other.
        {"title_page.txt", u"目印", {1, 5}, true},
        // After the explanation block and indent notes on lines of their own.
        {"explanation_block.txt", u"目印", {14, 19}, true},
        // The block's example line (8) is hidden in the search layout: only the body's word is found.
        {"explanation_block.txt", u"見本", {19}, true},
        // A picture note, its caption on a line of its own, then an indent note.
        {"picture_caption.txt", u"目印", {6, 8}, true},
        // Ruby over the word, a page-centring note, a gaiji note, and text after a page break.
        {"ruby_gaiji_page.txt", u"目印", {4, 6, 9}, true},
        {"ruby_gaiji_page.txt", u"枘", {6}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + platform::Utf16ToUtf8(c.word));
        const std::u16string path = tree.U16File(c.file);
        std::vector<int32_t> lines;
        for (const Row& r : Run(c.word)) {
            if (r.path != path) continue;
            lines.push_back(r.line);
            EXPECT_EQ(r.exported.at(4), platform::ToU16(r.line)) << "the export's line";
            EXPECT_NE(r.text.find(c.word), std::u16string::npos);
        }
        EXPECT_EQ(lines, c.lines);
        if (c.countable) {
            EXPECT_EQ(lines, LinesHolding(ReadAll(tree.File(c.file)), c.word));
        }
    }
}

TEST_F(HitLines, AccentOptionCombinesTheLettersOfTheSection) {
    WriteBytes(tree.File("a.txt"), ShiftJis(u"題\r\n\r\n〔e'tranger〕の話\r\n"));
    struct Case {
        const char* ini;
        uint8_t accent;
        std::u16string word;
        std::u16string row; // empty: no hit
    } cases[] = {
        {"", 1, u"étranger", u"étrangerの話\r\n"},
        {"", 1, u"e'tranger", u""},
        {"", 0, u"e'tranger", u"e'trangerの話\r\n"},
        {"", 0, u"étranger", u""},
        {"[Font]\r\nFaceNameMain=@メイリオ\r\n", 0, u"étranger", u""},
        // Vertical writing sets the half-width letters in runs of their own.
        {"[Font]\r\nFaceNameMain=@メイリオ\r\n", 1, u"étranger", u"étrangerの話\r\n"},
        {"[Font]\r\nFaceNameMain=@メイリオ\r\n", 1, u"e'tranger", u""},
        {"[Font]\r\nFaceNameMain=@メイリオ\r\n", 0, u"e'tranger", u"e'trangerの話\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ini) + " accent " + std::to_string(c.accent) + " " +
                     platform::Utf16ToUtf8(c.word));
        Load(*c.ini ? std::string(c.ini) : "[Font]\r\nFaceNameMain=メイリオ\r\n");
        state.modes[0].Accent = c.accent;
        const auto rows = Run(c.word);
        if (c.row.empty()) {
            EXPECT_TRUE(rows.empty());
            continue;
        }
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].text, c.row);
        EXPECT_EQ(rows[0].line, 3);
    }
}

TEST_F(HitLines, NamesThatAreNotUtf8AreSearchedByTheirBytes) {
    const std::string name = tree.File("\x96\xda\x88\xf3.txt"); // 目印.txt in Shift_JIS
    WriteBytes(name, ShiftJis(u"題\r\n\r\n目印\r\n"));
    const auto rows = Run(u"目印");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].line, 3);
    EXPECT_EQ(platform::NativePath(rows[0].path), name);
    EXPECT_TRUE(platform::IsRegularFile(rows[0].path));
}

TEST_F(HitLines, FilesThatCannotBeReadAreReportedWithOneThreadAndWithFour) {
    WriteBytes(tree.File("a.txt"), ShiftJis(u"目印\r\n"));
    std::filesystem::create_symlink(tree.File("nowhere"), tree.File("broken.txt"));
    for (uint8_t multi : {0, 1}) {
        SCOPED_TRACE(multi);
        settings->own.MultiThread = multi;
        std::vector<std::u16string> reported;
        std::mutex lock;
        driver.onStatusPath = [&](std::u16string_view path) {
            std::lock_guard<std::mutex> guard(lock);
            reported.emplace_back(path);
        };
        EXPECT_EQ(Run(u"目印").size(), 1u);
        EXPECT_EQ(list.unreadableFiles, 1);
        EXPECT_EQ(std::count(reported.begin(), reported.end(), tree.U16File("broken.txt")), 2)
            << "searched, then reported as unreadable";
    }
}

// The file's own lines, decoded and split at CR LF.
std::vector<std::u16string> FileLines(const std::string& path) {
    const std::u16string text = FromShiftJis(ReadAll(path));
    std::vector<std::u16string> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find(u"\r\n", at);
        if (end == std::u16string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// The viewer's own find over the file: the 1-based source line of every hit, in order.
std::vector<int32_t> ViewerHitLines(const std::string& path, std::u16string_view word, bool vertical) {
    pageview::DetachedLayout viewer;
    viewer.SetVertical(vertical);
    EXPECT_EQ(viewer.LoadDocument(platform::Utf8ToUtf16(path)), 0);
    viewer.Build();
    viewer.Paginate();
    auto engine = pageview::ConstructFindEngine();
    platform::CopyToFixed(std::span<char16_t>(engine->block.SearchText), word);
    pageview::SearchCall call;
    pageview::SearchDocument(viewer.view, *engine, call, true);
    const text::SourceLineIndex lines(viewer.store);
    std::vector<int32_t> out;
    for (const pageview::PageFrame* p = viewer.view.firstPage; p; p = p->next)
        pageview::ForEachPageLine(*p, [&](const compose::DisplayLine& l) {
            for (const compose::SelectionRange* r = l.selectionRanges.get(); r; r = r->next.get())
                if (!r->head) out.push_back(lines.LineAt(l.textBlock, l.lineIndex, l.charIndex + r->start));
            return true;
        });
    return out;
}

// A ruby or a quoting note whose brackets straddle the composer's piece of 4,096 (or 8,192) units of a
// long source line: both programs find what the reader sees, at the line's own number, and never the
// notation.
TEST_F(HitLines, NotationAcrossTheComposersPiecesOfALongLineIsReadWhole) {
    const std::vector<int> offsets = {4088, 4089, 4090, 4091, 4092, 4093, 4094, 4095, 4096, 4097, 8190};
    const std::u16string notations[] = {u"漢字《かんじ》", u"漢字［＃「漢字」に傍点］"};
    std::vector<std::string> files;
    for (int k : offsets) {
        for (int n = 0; n < 2; ++n) {
            // The opening bracket is unit k of the line (from 0).
            const std::u16string line =
                std::u16string(static_cast<size_t>(k - 2), u'あ') + notations[n] + std::u16string(10, u'い');
            const std::string name = "k" + std::to_string(k) + (n == 0 ? "ruby" : "note") + ".txt";
            WriteBytes(tree.File(name), ShiftJis(u"題名\r\n著者\r\n\r\n" + line + u"\r\n次の行の目印\r\n"));
            files.push_back(name);
        }
    }
    struct Word {
        std::u16string text;
        bool found; // on every file's long line (and the word 目印 on the line after it)
    } words[] = {{u"漢字い", true}, {u"目印", true}, {u"》", false}, {u"傍点", false}, {u"かんじ", false}};
    for (const Word& w : words) {
        SCOPED_TRACE(platform::Utf16ToUtf8(w.text));
        const auto rows = Run(w.text);
        for (const std::string& name : files) {
            SCOPED_TRACE(name);
            const std::vector<std::u16string> own = FileLines(tree.File(name));
            std::vector<int32_t> lines;
            for (const Row& r : rows) {
                if (r.path != tree.U16File(name)) continue;
                lines.push_back(r.line);
                ASSERT_GE(r.line, 1);
                ASSERT_LE(r.line, static_cast<int32_t>(own.size()));
                EXPECT_TRUE(r.text == StripMarkup(own[static_cast<size_t>(r.line - 1)]) + u"\r\n")
                    << "row text of line " << r.line << " is " << r.text.size() << " units";
            }
            const int32_t expected = w.text == u"目印" ? 5 : 4;
            EXPECT_EQ(lines, w.found ? std::vector<int32_t>{expected} : std::vector<int32_t>{});
            EXPECT_EQ(ViewerHitLines(tree.File(name), w.text, true), lines) << "the viewer's find";
        }
    }
}

// A source line of 3,000 characters with ruby is one line, as is one whose CR LF falls on the end of the
// composer's piece: the line after it keeps its own number.
TEST_F(HitLines, TheLineAfterALongLineKeepsItsNumber) {
    std::u16string withRuby;
    for (int i = 0; i < 430; ++i) // 3,010 characters the reader sees, 4,730 units
        withRuby += u"漢字《かんじ》のあいだ";
    const std::u16string lines[] = {withRuby, std::u16string(4095, u'あ'), std::u16string(4096, u'あ'),
                                    std::u16string(8191, u'あ')};
    for (const std::u16string& line : lines) {
        SCOPED_TRACE(line.size());
        const std::u16string text = u"題名\r\n著者\r\n\r\n" + line + u"\r\n" + line + u"\r\n目印の行\r\n";
        WriteBytes(tree.File("long.txt"), ShiftJis(text));
        const auto rows = Run(u"目印");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].line, 6);
        EXPECT_EQ(LinesHolding(ReadAll(tree.File("long.txt")), u"目印"), std::vector<int32_t>{6});
        EXPECT_EQ(rows[0].text, u"目印の行\r\n");
        EXPECT_EQ(ViewerHitLines(tree.File("long.txt"), u"目印", true), std::vector<int32_t>{6});
        const auto ends = Run(line.substr(line.size() - 2, 2));
        ASSERT_EQ(ends.size(), 2u);
        EXPECT_EQ(ends[0].line, 4);
        EXPECT_EQ(ends[1].line, 5);
    }
}

// A caption under a picture is drawn under it in vertical writing and in the line in horizontal writing:
// either way the reader sees it, and both programs find it.
TEST_F(HitLines, ACaptionUnderAPictureIsFoundInBothDirections) {
    struct Caption {
        std::u16string text;
        int32_t line; // of the caption's text
    };
    const Caption captions[] = {
        {u"目印の図［＃「目印の図」はキャプション］", 6},
        {u"［＃キャプション］目印の図［＃キャプション終わり］", 6},
        // The block form runs over source lines.
        {u"［＃ここからキャプション］\r\n目印の図\r\n［＃ここでキャプション終わり］", 7},
    };
    for (bool vertical : {true, false}) {
        Load(vertical ? "[Font]\r\nFaceNameMain=@メイリオ\r\n" : "[Font]\r\nFaceNameMain=メイリオ\r\n");
        for (const Caption& caption : captions) {
            SCOPED_TRACE((vertical ? "vertical " : "horizontal ") + platform::Utf16ToUtf8(caption.text));
            const std::u16string text = u"題名\r\n著者\r\n\r\n挿絵の前\r\n［＃挿絵（fig01.png）入る］\r\n" +
                                        caption.text + u"\r\n挿絵の後\r\n";
            WriteBytes(tree.File("a.txt"), ShiftJis(text));
            const auto rows = Run(u"目印の図");
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0].line, caption.line);
            EXPECT_EQ(LinesHolding(ShiftJis(text), u"目印の図"), std::vector<int32_t>{caption.line});
            EXPECT_EQ(rows[0].text, u"目印の図\r\n");
            EXPECT_EQ(ViewerHitLines(tree.File("a.txt"), u"目印の図", vertical),
                      std::vector<int32_t>{caption.line});
            EXPECT_TRUE(Run(u"キャプション").empty());
            const auto after = Run(u"挿絵の後");
            ASSERT_EQ(after.size(), 1u);
            EXPECT_EQ(after[0].line, LinesHolding(ShiftJis(text), u"挿絵の後").at(0));
        }
    }
}

class HitLinesInArchives : public HitLines {
protected:
    void SetUp() override {
        HitLines::SetUp();
        state.modes[0].ZipFile = 1;
        // The first entry's stored CRC does not match its data: that entry is damaged.
        const std::string zip = tree.File("z.zip");
        testzip::MakeZip(zip, {{"a.txt", ShiftJis(u"目印一\r\n")},
                               {"b.txt", ShiftJis(u"題\r\n\r\n目印二\r\n")},
                               {"c.txt", ShiftJis(u"目印三\r\n")}});
        std::string bytes = ReadAll(zip);
        auto put = [&](size_t at) {
            for (int k = 0; k < 4; ++k)
                bytes[at + static_cast<size_t>(k)] = static_cast<char>(0x78 - k);
        };
        put(bytes.find("PK\x03\x04", 0, 4) + 14);
        put(bytes.find("PK\x01\x02", 0, 4) + 16);
        WriteBytes(zip, bytes);
        WriteBytes(tree.File("bad.zip"), "PK not an archive");
    }
};

TEST_F(HitLinesInArchives, ADamagedEntryDoesNotEndItsArchiveAndIsReported) {
    const auto rows = Run(u"目印");
    std::vector<std::u16string> found;
    for (const Row& r : rows)
        found.push_back(r.path.substr(r.path.rfind(u'/') + 1) + u":" + platform::ToU16(r.line));
    EXPECT_EQ(found, (std::vector<std::u16string>{u"b.txt:3", u"c.txt:1"}));
    EXPECT_EQ(list.unexpandedEntries, 1);
    EXPECT_EQ(list.unexpandedArchives, 1);
}

TEST_F(HitLinesInArchives, ARowWhoseFileWentIsExpandedAgainBeforeItOpens) {
    const auto rows = Run(u"目印二");
    ASSERT_EQ(rows.size(), 1u);
    const std::u16string path = rows[0].path;
    const std::string before = ReadAll(platform::NativePath(path));
    // The next archive run empties the work folder.
    std::filesystem::remove_all(platform::Utf16ToUtf8(GrepWorkFolder()));
    ASSERT_FALSE(platform::PathExists(path));
    std::u16string file;
    {
        std::lock_guard<std::recursive_mutex> guard(list.lock);
        file = RestoreHitFile(path, list.expansions);
    }
    EXPECT_EQ(file, path);
    EXPECT_EQ(ReadAll(platform::NativePath(path)), before);
    EXPECT_TRUE(RestoreHitFile(tree.U16File("gone.txt"), list.expansions).empty());
}

} // namespace
