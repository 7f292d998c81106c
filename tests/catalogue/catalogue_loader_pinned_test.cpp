// The catalogue's settings and query state as its loaders leave them, pinned whole per case: files with
// every key at the lowest value its range allows, at the highest, one step beyond either end, garbage and
// no keys at all, read by the index window and by the bookshelf window (each from its own section, the
// other window's section filled differently beside it). A range end moved by one, a comparison turned
// round, a key read from the other window's section or into another field shows in the row it is met in.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <fstream>
#include <string>

#include "../support/ini_levels.h"
#include "../support/text_digest.h"
#include "catalogue/catalogue_context.h"
#include "platform/base/strings.h"
#include "support/catalogue_fixture.h"

namespace {

using namespace catalogue;
using rekta::testing::DifferentLines;
using rekta::testing::DigestText;
using rekta::testing::Exact;
using rekta::testing::IniLevel;
using rekta::testing::PrintPinnedValues;
using rekta::testing::SameLines;
using rekta::testing::TextDigest;
using rekta::testing::Utf8;

// Each kind sets the ends ValueAt writes: Int16, Int32 and Switch bring their own, Range takes the
// key's low and high, Text uses high alone as a length, and Decimal uses neither. IntText is given
// the same numbers as Int32.
enum class Kind { Int16, Int32, Switch, Decimal, Text, IntText, Range };
struct Key {
    const char16_t* section; // nullptr: the window's own section
    std::u16string key;
    Kind kind;
    int64_t low = 0, high = 0; // a range's ends; a text's longest length kept
};

// The order is part of the pinned data: a key's index is the place that goes into its distinct
// numbers and text tags. CategoryParm has index 64, hence the "64:" in the pinned figures. A key
// put in before it would shift the values of those after it and change digests; one added at the
// end leaves the others' values alone.
std::vector<Key> Keys() {
    std::vector<Key> k = {
        {u"Setting", u"RubiAuthor", Kind::Switch},  {u"Setting", u"RubiProduct", Kind::Switch},
        {u"Font", u"Charset", Kind::Text, 0, 31},   {u"Font", u"FaceNameMain", Kind::Text, 0, 31},
        {u"Font", u"FontSizeMain", Kind::Decimal},  {u"Font", u"FaceMainBold", Kind::Switch},
        {u"Font", u"AntiAliasing", Kind::Int16},    {u"Setting", u"Font3Rate", Kind::Decimal},
        {u"Setting", u"DpiX", Kind::Decimal},       {u"Setting", u"DpiY", Kind::Decimal},
        {u"Setting", u"DpiPreset", Kind::Int16},    {u"Setting", u"StyleName", Kind::Text, 0, 64},
        {nullptr, u"WindowMax", Kind::Switch},      {nullptr, u"WindowPositionX", Kind::Int32},
        {nullptr, u"WindowPositionY", Kind::Int32}, {nullptr, u"WindowSizeX", Kind::Int32},
        {nullptr, u"WindowSizeY", Kind::Int32},
    };
    for (int i = 1; i <= 10; ++i)
        k.push_back(
            {nullptr, u"Pos" + std::u16string(i < 10 ? u"0" : u"") + platform::ToU16(i), Kind::Int32});
    k.push_back({u"Encode", u"EncodeFix", Kind::Switch});
    k.push_back({u"Encode", u"FixedEncode", Kind::Int16});
    for (const char16_t* s : {u"SJIS", u"EUCJP", u"JIS", u"UTF8", u"UTF16LE", u"UTF16BE", u"UTF7", u"CP1252",
                              u"UHC", u"UTF32LE", u"UTF32BE"})
        k.push_back({u"Encode", s, Kind::Switch});
    for (const char16_t* s : {u"UTF7_Rate", u"JIS_Rate", u"EUCJP_Rate", u"UHC_Rate", u"CP1252_Rate"})
        k.push_back({u"Encode", s, Kind::Decimal});
    k.push_back({u"Encode", u"CheckSize", Kind::IntText});
    // At most three downloads at a time; only the top is bounded (0 stays 0, and refuses every batch).
    k.push_back({u"Setting", u"MaxDownloadX", Kind::Range, 1, 3});
    k.push_back({u"Setting", u"FolderAssign", Kind::Switch});
    k.push_back({u"Setting", u"FolderPath", Kind::Text, 0, 511});
    for (const char16_t* s :
         {u"CategoryDlgPosX", u"CategoryDlgPosY", u"NavigationBarPosX", u"NavigationBarPosY"})
        k.push_back({nullptr, s, Kind::Int32});
    k.push_back({nullptr, u"NavigationBar", Kind::Switch});
    k.push_back({u"Setting", u"VendaloreDownload", Kind::Switch});
    k.push_back({u"Setting", u"NewProductDay", Kind::Int32});
    k.push_back({u"Setting", u"IndexServer", Kind::Text, 0, 511});
    k.push_back({u"Setting", u"PageCountServer", Kind::Text, 0, 511});
    // Outside its range either of these keys is dropped, not clamped: 0 and one above the maximum
    // load as 120 and 60, just as with no key at all, while 1 and 3600 are kept.
    k.push_back({u"Setting", u"IndexDownloadSeconds", Kind::Range, 1, kMaxDownloadSeconds});
    k.push_back({u"Setting", u"WorkDownloadSeconds", Kind::Range, 1, kMaxDownloadSeconds});
    // The query state.
    k.push_back({nullptr, u"QueryNewKana", Kind::Switch});
    k.push_back({nullptr, u"QueryAuthorType", Kind::Int16});
    k.push_back({nullptr, u"QuerySelect", Kind::Int16});
    k.push_back({nullptr, u"QueryString", Kind::Text, 0, 1000});
    // Five characters are enough for a K, three digits and the percent sign, as in K007%.
    k.push_back({nullptr, u"CategoryParm", Kind::Text, 0, 5});
    k.push_back({nullptr, u"CategoryQuery", Kind::Range, 0, 3});
    k.push_back({nullptr, u"AuthorId", Kind::Int32});
    return k;
}

// Counting in 64 bits keeps one step beyond a 32-bit end a proper number: above INT32_MAX the text
// is 2147483648. The default branch stands for AboveHighest, since ValueAt answers Garbage and
// CatalogueFile skips Missing before a level gets here.
std::string IntAt(IniLevel level, int64_t low, int64_t high, size_t place) {
    switch (level) {
    case IniLevel::Distinct:
        return std::to_string(rekta::testing::DistinctInt(place, low, high));
    case IniLevel::Lowest:
        return std::to_string(low);
    case IniLevel::Highest:
        return std::to_string(high);
    case IniLevel::BelowLowest:
        return std::to_string(low - 1);
    default:
        return std::to_string(high + 1);
    }
}

std::u16string ValueAt(const Key& k, IniLevel level, size_t place) {
    if (level == IniLevel::Garbage) return std::u16string(rekta::testing::GarbageValue(place));
    switch (k.kind) {
    case Kind::Int16:
        return platform::AsciiToU16(IntAt(level, INT16_MIN, INT16_MAX, place));
    case Kind::Int32:
    case Kind::IntText:
        return platform::AsciiToU16(IntAt(level, INT32_MIN, INT32_MAX, place));
    case Kind::Switch:
        return platform::AsciiToU16(IntAt(level, 0, 1, place));
    case Kind::Range:
        return platform::AsciiToU16(IntAt(level, k.low, k.high, place));
    case Kind::Decimal: {
        // The level's own number indexes this array, so the two overflowing texts serve the levels
        // numbered 2 and 3, and reordering IniLevel would pick other entries. Distinct, Lowest and
        // Highest are taken out by the conditional below. Both texts lie beyond DBL_MAX, about
        // 1.8e308.
        const char* text[] = {"", "", "-1e309", "1e309"};
        // A quarter is exact in binary, so the number is not rounded on its way through text:
        // FontSizeMain, at place 4, is written as 4.25.
        return platform::AsciiToU16(level == IniLevel::Distinct  ? Exact(static_cast<double>(place) + 0.25)
                                    : level == IniLevel::Lowest  ? Exact(-DBL_MAX)
                                    : level == IniLevel::Highest ? Exact(DBL_MAX)
                                                                 : text[static_cast<int>(level)]);
    }
    case Kind::Text: {
        // The tag makes the texts of two keys differ even at equal length, so that one loaded into
        // the other's field is seen.
        const std::u16string tag = platform::ToU16(static_cast<int64_t>(place)) + u":";
        switch (level) {
        case IniLevel::Lowest:
            return u"";
        // Nothing is shorter than an empty text, so this level writes a pair of quotes with
        // nothing between them.
        case IniLevel::BelowLowest:
            return u"\"\"";
        case IniLevel::Highest:
            return rekta::testing::TaggedText(tag, static_cast<size_t>(k.high));
        // Three characters beyond the tag, unless the key keeps fewer: for CategoryParm the tag
        // and three more would make six, and the limit of 5 leaves 64:あい.
        case IniLevel::Distinct:
            return rekta::testing::TaggedText(tag,
                                              std::min<size_t>(static_cast<size_t>(k.high), tag.size() + 3));
        default:
            return rekta::testing::TaggedText(tag, static_cast<size_t>(k.high) + 1);
        }
    }
    }
    return u"";
}

// The file: shared sections and the window's own at `level`, the other window's section at `other`.
std::string CatalogueFile(IniLevel level, IniLevel other, bool index) {
    rekta::testing::IniText ini;
    const auto keys = Keys();
    const char16_t* own = index ? u"Index" : u"Bookshelf";
    const char16_t* elsewhere = index ? u"Bookshelf" : u"Index";
    for (size_t i = 0; i < keys.size(); ++i) {
        const Key& k = keys[i];
        // Missing leaves the key out instead of writing an empty value, so with both levels
        // Missing the file has no keys and the defaults show.
        if (level != IniLevel::Missing) ini.Add(k.section ? k.section : own, k.key, ValueAt(k, level, i));
        // Only the window's own keys have a twin in the other section. The place is moved by 500
        // so that the twins' tags and distinct numbers differ even at the same level: CategoryParm
        // is tagged 64: in one section and 564: in the other.
        if (!k.section && other != IniLevel::Missing) ini.Add(elsewhere, k.key, ValueAt(k, other, i + 500));
    }
    return ini.Bytes();
}

// One name=value line per field, so that two dumps can be compared line by line. With the line
// LoadAt adds for the reload there are 70, the count pinned where a file gives nothing but
// defaults. A field added, renamed or moved here changes every digest.
std::string Dump(const CatalogueSettings& s, const CatalogueQueryState& q, bool result) {
    std::string out;
    auto line = [&](const char* name, const std::string& v) { out += std::string(name) + "=" + v + "\n"; };
    auto n = [](int64_t v) { return std::to_string(v); };
    line("result", n(result));
    line("stamp", n(s.stamp));
    line("rubyAuthor", n(s.rubyAuthor));
    line("rubyProduct", n(s.rubyProduct));
    line("charset", Utf8(s.charset));
    line("faceNameMain", Utf8(s.faceNameMain));
    line("fontSizeMain", Exact(s.fontSizeMain));
    line("faceMainBold", n(s.faceMainBold));
    line("antiAliasing", n(s.antiAliasing));
    line("font3Rate", Exact(s.font3Rate));
    line("dpiX", Exact(s.dpiX));
    line("dpiY", Exact(s.dpiY));
    line("dpiPreset", n(s.dpiPreset));
    line("styleName", Utf8(s.styleName));
    line("windowMax", n(s.windowMax));
    line("windowPositionX", n(s.windowPositionX));
    line("windowPositionY", n(s.windowPositionY));
    line("windowSizeX", n(s.windowSizeX));
    line("windowSizeY", n(s.windowSizeY));
    for (int i = 0; i < 10; ++i)
        line(("columnPositions" + n(i)).c_str(), n(s.columnPositions[static_cast<size_t>(i)]));
    line("encodeFix", n(s.encodeFix));
    line("fixedEncode", n(s.fixedEncode));
    for (int i = 0; i < 11; ++i)
        line(("detectionSwitches" + n(i)).c_str(), n(s.detectionSwitches[static_cast<size_t>(i)]));
    for (int i = 0; i < 5; ++i)
        line(("detectionRates" + n(i)).c_str(), Exact(s.detectionRates[static_cast<size_t>(i)]));
    line("checkSize", n(s.checkSize));
    line("maxDownloadX", n(s.maxDownloadX));
    line("folderAssign", n(s.folderAssign));
    line("folderPath", Utf8(s.folderPath));
    line("categoryDlgPosX", n(s.categoryDlgPosX));
    line("categoryDlgPosY", n(s.categoryDlgPosY));
    line("navigationBarPosX", n(s.navigationBarPosX));
    line("navigationBarPosY", n(s.navigationBarPosY));
    line("navigationBar", n(s.navigationBar));
    line("vendaloreDownload", n(s.vendaloreDownload));
    line("newProductDay", n(s.newProductDay));
    line("indexServer", Utf8(s.indexServer));
    line("pageCountServer", Utf8(s.pageCountServer));
    line("indexDownloadSeconds", n(s.indexDownloadSeconds));
    line("workDownloadSeconds", n(s.workDownloadSeconds));
    line("queryNewKana", n(q.queryNewKana));
    line("queryAuthorType", n(q.queryAuthorType));
    line("querySelect", n(q.querySelect));
    line("queryString", Utf8(q.queryString));
    line("categoryParm", Utf8(q.categoryParm));
    line("categoryQuery", n(q.categoryQuery));
    line("authorId", n(q.authorId));
    return out;
}

struct Loaded {
    std::string dump;
    std::string figure;
};

// One whole load in a folder of its own. The context is set up first, because its command line
// says which window, and so which section, is meant; the settings follow, then the query state,
// then the second reading of the folder keys. The results leave as text and do not depend on the
// folder or the context.
Loaded LoadAt(IniLevel level, IniLevel other, bool index, double dpi) {
    cattest::ProgramFolder dir;
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the loader opens it. Its name is the program's with .ini added, as the command line
    // test below expects.
    std::ofstream(dir.Path() / "青空ヴェンダロア.ini", std::ios::binary)
        << CatalogueFile(level, other, index);
    CatalogueContext c;
    InitCatalogueContext(c, dir.CommandLine(index ? kIndexMode : kBookshelfMode));
    const bool result = LoadCatalogueSettings(c, dpi);
    CatalogueQueryState q;
    LoadCatalogueQueryState(c, q);
    Loaded out;
    out.dump = Dump(c.settings, q, result);
    // The folder keys read again over values of the window's own.
    c.settings.folderAssign = 7;
    c.settings.folderPath = u"前";
    // The 7 and 前 set above are marks: a field the reload leaves alone still shows its mark in the
    // dump's last line.
    ReloadFolderSettings(c);
    out.dump +=
        "reloaded=" + std::to_string(c.settings.folderAssign) + " " + Utf8(c.settings.folderPath) + "\n";
    const CatalogueSettings& s = c.settings;
    out.figure = "downloads " + std::to_string(s.maxDownloadX) + " seconds " +
                 std::to_string(s.indexDownloadSeconds) + "/" + std::to_string(s.workDownloadSeconds) +
                 " category " + std::to_string(q.categoryQuery) + " parm " + Utf8(q.categoryParm) +
                 " window " + std::to_string(s.windowSizeX) + " pos2 " + std::to_string(s.columnPositions[1]);
    return out;
}

// Each row: the levels of the window's keys and of the other window's section, the window, the screen's
// resolution, the number of dumped values equal to the defaults (an empty file's), a few values to read
// and the digest of the whole dump. Taken from the program as it stands, the dumps checked by eye against
// the ranges; an intended change updates them: run with REKTA_PRINT_PINNED=1 to print the rows anew (and
// each dump).
TEST(CatalogueLoaderPinned, TheKeysAtEachEndOfTheirRangesLoadAsPinned) {
    using L = IniLevel;
    struct Row {
        L level, other;
        bool index;
        double dpi;
        int atDefault;
        const char* figure;
        uint64_t digest;
    };
    // Equal digests are the point of several rows: Lowest gives the same dump whether the other
    // section is missing or at Highest, and Highest, AboveHighest and Distinct give the same in
    // either window. The two index rows without keys differ only in resolution: at 144 dpi nine of
    // the 70 lines leave the 96 dpi defaults, among them pos2, with 230 for 153.
    const Row rows[] = {
        {L::Lowest, L::Missing, true, 96, 10,
         "downloads 1 seconds 1/1 category 0 parm  window -2147483648 pos2 -2147483648",
         0xde1808ef605af097ull},
        {L::Highest, L::Missing, true, 96, 19,
         "downloads 3 seconds 3600/3600 category 3 parm 64:あい window 2147483647 pos2 2147483647",
         0xb43cc1a854bc3647ull},
        {L::BelowLowest, L::Missing, true, 96, 13,
         "downloads 0 seconds 120/60 category 0 parm  window -2147483648 pos2 -2147483648",
         0x3b0466d16f8866e1ull},
        {L::AboveHighest, L::Missing, true, 96, 10,
         "downloads 3 seconds 120/60 category 0 parm 64:あい window 2147483647 pos2 2147483647",
         0xa536e5ed8f4826dcull},
        {L::Garbage, L::Missing, true, 96, 13,
         "downloads 0 seconds 120/60 category 1 parm 12x window 0 pos2 -2147483648", 0x13c3079a8f1661c0ull},
        {L::Missing, L::Missing, true, 96, 70,
         "downloads 3 seconds 120/60 category 0 parm % window 800 pos2 153", 0x004c9a9f1606097cull},
        {L::Missing, L::Missing, true, 144, 61,
         "downloads 3 seconds 120/60 category 0 parm % window 800 pos2 230", 0x5cb628bbabb359d6ull},
        {L::Lowest, L::Highest, true, 96, 10,
         "downloads 1 seconds 1/1 category 0 parm  window -2147483648 pos2 -2147483648",
         0xde1808ef605af097ull},
        {L::Highest, L::Lowest, false, 96, 19,
         "downloads 3 seconds 3600/3600 category 3 parm 64:あい window 2147483647 pos2 2147483647",
         0xb43cc1a854bc3647ull},
        {L::AboveHighest, L::BelowLowest, false, 96, 10,
         "downloads 3 seconds 120/60 category 0 parm 64:あい window 2147483647 pos2 2147483647",
         0xa536e5ed8f4826dcull},
        {L::Missing, L::Highest, false, 96, 70,
         "downloads 3 seconds 120/60 category 0 parm % window 800 pos2 153", 0x004c9a9f1606097cull},
        {L::Distinct, L::Distinct, true, 96, 10,
         "downloads 2 seconds 2371/3094 category 1 parm 64:あい window -2147364849 pos2 -2147341092",
         0x476ce34d6d4c7688ull},
        {L::Distinct, L::Distinct, false, 96, 10,
         "downloads 2 seconds 2371/3094 category 1 parm 64:あい window -2147364849 pos2 -2147341092",
         0x476ce34d6d4c7688ull},
    };
    const std::string defaults = LoadAt(L::Missing, L::Missing, true, 96).dump;
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.index ? "index " : "bookshelf ") + LevelName(r.level) + ", other window " +
                     LevelName(r.other) + ", " + std::to_string(r.dpi) + " dpi");
        const Loaded got = LoadAt(r.level, r.other, r.index, r.dpi);
        // A loaded value that happens to equal its default is counted too, such as maxDownloadX at
        // Highest, which is 3 in both.
        const int atDefault = SameLines(got.dump, defaults);
        const uint64_t digest = TextDigest::Of(got.dump);
        // Printing does not replace the checks, so a run that prints new rows still fails on the
        // old ones.
        if (PrintPinnedValues())
            std::printf("PINNED ..., %d, \"%s\", %s},\n%s\n", atDefault, got.figure.c_str(),
                        DigestText(digest).c_str(), got.dump.c_str());
        EXPECT_EQ(atDefault, r.atDefault);
        EXPECT_EQ(got.figure, r.figure);
        EXPECT_EQ(digest, r.digest) << "new digest " << DigestText(digest) << "; apart from the defaults:\n"
                                    << DifferentLines(got.dump, defaults);
    }
}

// The window's mode from its command line: the number after the first hyphen behind the program path, at
// most nine digits of it, kept in 16 bits.
TEST(CatalogueLoaderPinned, TheModeOfEachCommandLineIsPinned) {
    struct Row {
        const char16_t* tail;
        int16_t mode;
    };
    // The digits are read as a positive number and the low 16 bits kept: 65536 becomes 0, and
    // 999999999 leaves 51711, which is -13825 when signed. 1234567890 is first cut to 123456789,
    // leaving 52501, or -13035. Without any hyphen the mode is 895; a hyphen with no digit right
    // after it gives 0, as in --5.
    const Row rows[] = {
        {u"", 895},
        {u" -", 0},
        {u" -895", 895},
        {u" -896", 896},
        {u" -0", 0},
        {u" --5", 0},
        {u" -32767", 32767},
        {u" -32768", -32768},
        {u" -65536", 0},
        {u" -999999999", -13825},
        {u" -1234567890", -13035},
        {u" -12-34", 12},
        {u" x-7", 7},
        {u" -abc", 0},
        {u" \"-5\"", 5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(Utf8(r.tail));
        std::u16string program, ini;
        // No row expects -77, so a mode the parser leaves unset fails the check.
        int16_t mode = -77;
        ParseCatalogueCommandLine(u"\"/app/青空ヴェンダロア\"" + std::u16string(r.tail), program, ini, mode);
        if (PrintPinnedValues()) std::printf("PINNED {u\"%s\", %d},\n", Utf8(r.tail).c_str(), mode);
        EXPECT_EQ(mode, r.mode);
        EXPECT_EQ(program, u"/app/青空ヴェンダロア");
        EXPECT_EQ(ini, u"/app/青空ヴェンダロア.ini");
    }
}

} // namespace
