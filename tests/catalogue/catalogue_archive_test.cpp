// Unpacking the catalogue archive and work archives into the work folder, and reading the CSV.
#include <gtest/gtest.h>

#include <fstream>

#include "../settings/support/zip_maker.h"
#include "catalogue/catalogue_archive.h"
#include "platform/base/strings.h"
#include "settings/work_folder.h"
#include "support/catalogue_fixture.h"
#include "text/read_file.h"

using namespace catalogue;
using cattest::ProgramFolder;

namespace {

// The catalogue functions take UTF-16 paths while the tests build theirs with std::filesystem. The
// bytes of string() are taken as UTF-8, as they are on a POSIX system.
std::u16string U(const std::filesystem::path& p) {
    return platform::Utf8ToUtf16(p.string());
}

// Binary mode keeps "\r\n" as two bytes for the comparisons. A file that cannot be opened reads as
// an empty string, so a missing file shows up as a mismatch, not as an error of its own.
std::string Read(const std::u16string& p) {
    std::ifstream in(platform::Utf16ToUtf8(p), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Drops the folders, so an expected list needs no knowledge of where the work folder lies. The
// order stays that of the paths.
std::vector<std::string> Names(const std::vector<std::u16string>& paths) {
    std::vector<std::string> names;
    for (const auto& p : paths)
        names.push_back(std::filesystem::path(platform::Utf16ToUtf8(p)).filename().string());
    return names;
}

} // namespace

TEST(CatalogueArchive, OnlyTheCsvIsWrittenAndReplaced) {
    ProgramFolder folder;
    auto zip = folder.Path() / "AozoraIndex.zip";
    // Two entry names climb out of the target folder. Unpacked as written, "sub/../../up.csv"
    // would leave AozoraIndex and land beside it in the work folder, where a check below looks for
    // it.
    ASSERT_TRUE(testzip::MakeZip(zip.string(), {{"list.csv", "a,b\r\n"}, {"readme.txt", "x"},
                                                {"../../escape.csv", "no"}, {"sub/../../up.csv", "no"}}));
    std::vector<std::u16string> files;
    ASSERT_EQ(UnzipCatalogueToTemp(U(zip), files), 1);
    // Three entries end in .csv, yet one file is listed: the names that contain ".." are passed
    // over without making the call fail.
    EXPECT_EQ(Names(files), std::vector<std::string>{"list.csv"});
    EXPECT_EQ(Read(files[0]), "a,b\r\n");
    // The target folder is the archive's name without its extension, below the work folder:
    // AozoraIndex.zip goes to AozoraIndex.
    auto sub = std::filesystem::path(platform::Utf16ToUtf8(settings::WorkFolder())) / "AozoraIndex";
    EXPECT_FALSE(std::filesystem::exists(sub / "readme.txt"));
    EXPECT_FALSE(std::filesystem::exists(sub.parent_path() / "escape.csv"));
    EXPECT_FALSE(std::filesystem::exists(sub.parent_path() / "up.csv"));
    // The next update's archive replaces the CSV.
    ASSERT_TRUE(testzip::MakeZip(zip.string(), {{"list.csv", "c,d\r\n"}}));
    ASSERT_EQ(UnzipCatalogueToTemp(U(zip), files), 1);
    EXPECT_EQ(Read(files[0]), "c,d\r\n");
    // Without a CSV nothing is found.
    ASSERT_TRUE(testzip::MakeZip(zip.string(), {{"x.txt", "t"}}));
    // The CSV of the earlier calls still lies in this folder. Removing it makes the 0 below depend
    // on the archive alone.
    std::filesystem::remove_all(sub);
    EXPECT_EQ(UnzipCatalogueToTemp(U(zip), files), 0);
    // An archive that does not exist gives the same 0 as one without a CSV, so a caller cannot
    // tell the two apart by the result.
    EXPECT_EQ(UnzipCatalogueToTemp(U(folder.Path() / "missing.zip"), files), 0);
}

TEST(CatalogueArchive, WorkArchivesKeepTextsAndPictures) {
    ProgramFolder folder;
    auto zip = folder.Path() / "123_ruby_456.zip";
    ASSERT_TRUE(testzip::MakeZip(zip.string(), {{"work.txt", "本文"}, {"a.png", "p"}, {"b.jpeg", "j"},
                                                {"c.html", "h"}}));
    std::vector<std::u16string> files;
    // Three files are kept but the result is 1: the pictures are written beside the text and do
    // not add to it. files[0] is the text, which the last check relies on.
    ASSERT_EQ(UnzipWorkToTemp(U(zip), files), 1);
    auto sub = std::filesystem::path(platform::Utf16ToUtf8(files[0])).parent_path();
    EXPECT_EQ(sub.filename(), "123_ruby_456");
    EXPECT_TRUE(std::filesystem::exists(sub / "a.png"));
    EXPECT_TRUE(std::filesystem::exists(sub / "b.jpeg"));
    EXPECT_FALSE(std::filesystem::exists(sub / "c.html"));
    // Twice: the archive's files again.
    ASSERT_EQ(UnzipWorkToTemp(U(zip), files), 1);
    EXPECT_EQ(Read(files[0]), "本文");
}

// The last dot of ".../a.b/catalogue" belongs to the folder, not to the file. A search for the
// extension over the whole path would cut at "a", so the name has to be taken after the last
// separator first.
TEST(CatalogueArchive, FolderNamedAfterTheWholeNameWithoutADot) {
    ProgramFolder folder;
    auto dotted = folder.Path() / "a.b";
    std::filesystem::create_directories(dotted);
    auto zip = dotted / "catalogue";
    ASSERT_TRUE(testzip::MakeZip(zip.string(), {{"x.csv", "1"}}));
    EXPECT_EQ(ArchiveFolderName(U(zip)), u"catalogue");
    std::vector<std::u16string> files;
    ASSERT_EQ(UnzipCatalogueToTemp(U(zip), files), 1);
    EXPECT_EQ(std::filesystem::path(platform::Utf16ToUtf8(files[0])).parent_path().filename(), "catalogue");
}

// The limit is exclusive: 500000 bytes are read without a caption, 500001 with one.
TEST(CatalogueArchive, ProgressOnlyAboveHalfAMillionBytes) {
    ProgramFolder folder;
    for (size_t size : {size_t{500000}, size_t{500001}}) {
        // Fresh window data for each size, so a caption recorded for one cannot be counted for the
        // other.
        auto data = cattest::MakeWindowData(folder);
        auto csv = folder.Path() / "big.csv";
        std::string text(size, 'a');
        // Ends a line at every hundredth byte (index 99, 199 and so on), which keeps the lines at
        // 99 letters, far below the 1024-unit limit.
        for (size_t i = 99; i < size; i += 100)
            text[i] = '\n';
        // The temporary stream is destroyed at the end of this statement, so the file is flushed
        // and closed before it is read.
        std::ofstream(csv, std::ios::binary) << text;
        EXPECT_EQ(ReadCatalogueTextFile(*data->document, U(csv), 64, data->context, &data->progress), 0);
        const auto& captions = data->progress.holder.captions;
        if (size == 500000) {
            EXPECT_TRUE(captions.empty());
        } else {
            // One caption for the whole read, without a cancel button, and the progress window is
            // hidden again by the time the call returns.
            ASSERT_EQ(captions.size(), 1u);
            EXPECT_EQ(captions[0], u"読み込み中");
            EXPECT_FALSE(data->progress.cancelEnabled);
            EXPECT_FALSE(data->progress.holder.shown);
        }
    }
    auto data = cattest::MakeWindowData(folder);
    // A file that is not there gives 3002 instead of 0, and the call accepts a null progress here.
    EXPECT_EQ(ReadCatalogueTextFile(*data->document, U(folder.Path() / "none.csv"), 64, data->context, nullptr),
              3002);
}

// A large catalogue is read as one read of the whole file would read it: the same text (a mark only at the
// start, every bad byte as that read replaces it), encoding and count, in lines of at most 1024 units
// that never split a surrogate pair, with the same progress.
TEST(CatalogueArchive, ALargeCatalogueReadsAsOneRead) {
    ProgramFolder folder;
    // Repeats whole pieces until the text has at least 3 << 19 = 1572864 bytes. No piece is cut,
    // and the size is well above the 500000 bytes from which a caption appears.
    auto repeat = [](const std::string& piece) {
        std::string text;
        while (text.size() < (size_t{3} << 19))
            text += piece;
        return text;
    };
    struct Case {
        const char* name;
        std::string text;
        int16_t charSelect; // 0 detected, 1 Shift_JIS, 4 UTF-8
    } cases[] = {
        {"rows", repeat("1,\"山田\",\"𠮷野\",abc\r\n000002,\"題名\",,\r\n"), 0},
        {"bad bytes",
         repeat("あ\xE3\x81\n\x80\x80い\xF5\x80\x80\x80\n\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80\r\n\xF0\x9F"),
         4},
        {"marks", "\xEF\xBB\xBF" + repeat("行\n\xEF\xBB\xBF"), 4},
        {"one line", repeat("あ𠮷"), 4},
        {"shift_jis", repeat("\x8e\x52\x93\x63,\x88\xea\x98\x59\r\n"), 1},
    };
    // Joins the lines, so two stores that break their lines at different places still compare
    // equal. The rule for the lines themselves is therefore checked here, into sound.
    auto text = [](const text::TextStore& store, size_t& lines, bool& sound) {
        std::u16string all;
        lines = 0;
        sound = true;
        for (const text::TextBlock* b = store.firstBlock; b; b = b->next)
            for (int i = 0; i < b->lineCount; ++i, ++lines) {
                std::u16string_view line = text::LineText(*b, i);
                // A full line must not end in the first half of a pair. In the "one line" case 341
                // repeats of three units make 1023, one more あ fills the line to 1024, and 𠮷 opens
                // the next. That line reaches 1023 after another あ, and since the pair would make
                // 1025, it closes one unit short.
                sound = sound && line.size() <= 1024 &&
                        !(line.size() == 1024 && line.back() >= 0xD800 && line.back() < 0xDC00);
                all += line;
            }
        return all;
    };
    for (const Case& c : cases) {
        auto csv = folder.Path() / "big.csv";
        std::ofstream(csv, std::ios::binary | std::ios::trunc) << c.text;
        auto data = cattest::MakeWindowData(folder);
        // Set before the read, and to the same value on the reference reader below; otherwise the
        // two could decode the file differently.
        data->document->reader.charSelect = c.charSelect;
        ASSERT_EQ(ReadCatalogueTextFile(*data->document, U(csv), 64, data->context, &data->progress), 0)
            << c.name;
        size_t lines = 0;
        bool sound = false;
        const std::u16string read = text(*data->store, lines, sound);
        EXPECT_TRUE(sound) << c.name;

        // The reference: the same file read in one go by the text reader into a store of its own.
        // r refers into this data, which must outlive it.
        auto whole = cattest::MakeWindowData(folder);
        text::TextReader& r = whole->document->reader;
        r.charSelect = c.charSelect;
        int32_t lastError = 0;
        ASSERT_EQ(text::ReadTextFile(r, U(csv), &lastError, 64 * 1024, kCatalogueFileLimit,
                                     text::ReadMode::Whole, text::DetectionVariant::Document, {}, nullptr),
                  0);
        size_t wholeLines = 0;
        const std::u16string expected = text(*whole->store, wholeLines, sound);
        EXPECT_EQ(data->document->reader.encoding, r.encoding) << c.name;
        EXPECT_EQ(data->document->reader.totalUnits, r.totalUnits) << c.name;
        EXPECT_EQ(read.size(), expected.size()) << c.name;
        // Compared inside EXPECT_TRUE, so a failure does not print two texts of more than a
        // megabyte; the sizes checked above give the first hint.
        EXPECT_TRUE(read == expected) << c.name;
        EXPECT_EQ(data->document->fileSize, c.text.size()) << c.name;
        const auto& captions = data->progress.holder.captions;
        ASSERT_EQ(captions.size(), 1u) << c.name;
        EXPECT_EQ(captions[0], u"読み込み中");
        EXPECT_FALSE(data->progress.holder.shown);
    }
}

// The catalogue's own decoding of well-formed UTF-8 gives the reader's lines (1024 units, a pair moved
// whole to the next line) and count; a sequence the reader would repair is refused, whatever precedes it.
TEST(CatalogueArchive, WellFormedUtf8DecodesAsTheReader) {
    // Fillers that bring the two-unit 𠮷 to the line limit: after 1022 units it just fits (1024),
    // after 1023 it would need 1025 and moves to the next line. 1021 leaves room for é and then
    // the pair.
    const std::string a1021(1021, 'a'), a1022(1022, 'a'), a1023(1023, 'a');
    // 4500 bytes but 1500 units, so a limit counted in bytes would break the lines elsewhere: the
    // right lines have 1024 and 476 units.
    std::string kana;
    for (int i = 0; i < 1500; ++i)
        kana += "あ";
    // The text with a zero byte carries its length of 9, since it would otherwise end at that
    // byte. Its literal is split before "c", which would be read as part of the hex escape. The
    // last entry holds the lowest and highest characters of the two-, three- and four-byte forms,
    // and those on either side of the surrogates.
    const std::string valid[] = {
        "",
        std::string(3000, 'x'),
        kana,
        a1022 + "𠮷b",
        a1023 + "𠮷b",
        a1021 + "é𠮷" + a1023 + "𠮷",
        std::string("a\0b\xEF\xBB\xBF"
                    "c\r\n",
                    9),
        "\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
    };
    // Overlong forms, an encoded surrogate, values above U+10FFFF, a continuation byte without a
    // lead, and sequences cut short.
    const std::string invalid[] = {"\xC0\xAF",
                                   "\xE0\x80\x80",
                                   "\xED\xA0\x80",
                                   "\xF4\x90\x80\x80",
                                   "\xF5\x80\x80\x80",
                                   "\x80",
                                   "\xE3\x81",
                                   "\xC2"
                                   "a",
                                   "\xF0\x9F\x98"};
    // Keeps the lines apart, unlike the joined text of the test above, so a break at a different
    // unit makes the comparison fail.
    auto lines = [](const text::TextStore& store) {
        std::vector<std::u16string> out;
        for (const text::TextBlock* b = store.firstBlock; b; b = b->next)
            for (int i = 0; i < b->lineCount; ++i)
                out.emplace_back(text::LineText(*b, i));
        return out;
    };
    for (const std::string& bytes : valid) {
        text::TextStore fast;
        text::InitTextStore(fast);
        uint64_t units = 0;
        ASSERT_TRUE(DecodeWellFormedUtf8(bytes, fast, units)) << bytes.size();
        text::TextStore read;
        text::InitTextStore(read);
        auto r = std::make_unique<text::TextReader>();
        r->encoding = text::kEncodingUtf8;
        text::ResetDecodingState(*r);
        r->store = &read;
        text::DecodeChunk(*r, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
        // The last line may have no line break after it, as in the 3000 letters, whose final 952
        // units are still open here. It has to be closed before the lines are compared.
        text::FlushOpenLine(*r);
        EXPECT_TRUE(lines(fast) == lines(read)) << bytes.size();
        EXPECT_EQ(units, r->totalUnits) << bytes.size();
        text::FreeTextBlocks(fast);
        text::FreeTextBlocks(read);
    }
    for (const std::string& bad : invalid) {
        // The bad bytes come first, after a short text, and after 1023 units, right at the line
        // limit. The "z" added behind them makes a cut sequence meet a wrong byte instead of the
        // end of the data.
        for (const std::string& before : {std::string(), std::string("ok "), a1023}) {
            text::TextStore store;
            text::InitTextStore(store);
            uint64_t units = 0;
            EXPECT_FALSE(DecodeWellFormedUtf8(before + bad + "z", store, units)) << before.size();
            text::FreeTextBlocks(store);
        }
    }
}

// The encoding settings of the INI file reach the detection of the catalogue's reads each under its own
// name: a switch turned off and a rate changed act on that encoding alone.
TEST(CatalogueArchive, EachEncodingSettingReachesItsOwnDetectionField) {
    ProgramFolder folder;
    // Written before MakeWindowData, whose context carries the settings. The rates all differ, so
    // a mix-up shows: JIS_Rate stored in the EUCJP field would read 2.5 instead of 3.5.
    folder.WriteIni("[Encode]\r\nEncodeFix=1\r\nFixedEncode=5\r\nJIS=0\r\nUTF32BE=0\r\nUTF7_Rate=1.5\r\n"
                    "JIS_Rate=2.5\r\nEUCJP_Rate=3.5\r\nUHC_Rate=4.5\r\nCP1252_Rate=5.5\r\n");
    auto data = cattest::MakeWindowData(folder);
    text::DocumentFile doc;
    CopyCatalogueDetectionSettings(doc, data->context);
    const text::DetectionSettings& d = doc.reader.detection;
    EXPECT_EQ(d.encodeFix, 1);
    EXPECT_EQ(d.fixedEncode, 5);
    struct Switch {
        const char* key;
        uint8_t value, expected;
    };
    // The keys absent from the INI text above are expected to be 1, their default; JIS and
    // UTF32BE, turned off there, must be the two zeros.
    const Switch switches[] = {
        {"SJIS", d.sjis, 1},       {"EUCJP", d.eucjp, 1},     {"JIS", d.jis, 0},
        {"UTF8", d.utf8, 1},       {"UTF16LE", d.utf16le, 1}, {"UTF16BE", d.utf16be, 1},
        {"UTF7", d.utf7, 1},       {"CP1252", d.cp1252, 1},   {"UHC", d.uhc, 1},
        {"UTF32LE", d.utf32le, 1}, {"UTF32BE", d.utf32be, 0}};
    for (const Switch& s : switches)
        EXPECT_EQ(s.value, s.expected) << s.key;
    struct Rate {
        const char* key;
        double value, expected;
    };
    const Rate rates[] = {{"UTF7_Rate", d.utf7Rate, 1.5},
                          {"JIS_Rate", d.jisRate, 2.5},
                          {"EUCJP_Rate", d.eucjpRate, 3.5},
                          {"UHC_Rate", d.uhcRate, 4.5},
                          {"CP1252_Rate", d.cp1252Rate, 5.5}};
    for (const Rate& r : rates)
        EXPECT_DOUBLE_EQ(r.value, r.expected) << r.key;
    // The window's own document, which reads the catalogue's files, has them from the start.
    const text::DetectionSettings& own = data->document->reader.detection;
    EXPECT_EQ(own.encodeFix, 1);
    EXPECT_EQ(own.fixedEncode, 5);
    EXPECT_EQ(own.jis, 0);
    EXPECT_DOUBLE_EQ(own.cp1252Rate, 5.5);
}
