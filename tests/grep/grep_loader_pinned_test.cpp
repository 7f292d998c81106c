// The search program's settings as its loader leaves them, pinned whole per case: its own file and the
// viewer's file with every key at the lowest value its range allows, at the highest, one step beyond
// either end, garbage and no keys at all; the own block, the viewer blocks read through the search
// program's exceptions and the context fields dumped key by key. A range end moved by one, a key read into
// another field or a default changed shows in the row it is met in.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <fstream>
#include <string>

#include "../support/ini_levels.h"
#include "../support/text_digest.h"
#include "../support/viewer_ini_levels.h"
#include "grep/grep_settings.h"
#include "platform/base/strings.h"
#include "support/grep_fixtures.h"

namespace {

using grep::GrepOwnSettings;
using grep::testing::TempFolder;
using rekta::testing::DifferentLines;
using rekta::testing::DigestText;
using rekta::testing::Exact;
using rekta::testing::IniLevel;
using rekta::testing::PrintPinnedValues;
using rekta::testing::SameLines;
using rekta::testing::TextDigest;
using rekta::testing::Utf8;
using settings::Text;

// Selects the range OwnFile writes a key's value from, and so what one step beyond its ends means.
enum class Kind { Int16, Int32, Switch, Double, Color, Text };
// A null key marks a numbered one, whose name KeyName works out from its place in the list.
struct OwnKey {
    const char16_t* section;
    const char16_t* key;
    Kind kind;
    // Used for Text keys only, where it is handed to TextAt to size the value; the other kinds
    // leave it at 0.
    size_t capacity = 0;
};

// The order is part of the test. KeyName takes the first seven entries for the Pos keys and the
// last sixteen for the palette, and OwnFile derives values from the place. A key put in between
// shifts the values of those after it and so changes the pinned digests; new keys must stay clear
// of both ends.
std::vector<OwnKey> OwnKeys() {
    std::vector<OwnKey> keys;
    for (int i = 1; i <= 7; ++i)
        keys.push_back({u"Setting", nullptr, Kind::Int32});
    keys.push_back({u"Setting", u"Second", Kind::Double});
    keys.push_back({u"Setting", u"CheckSize", Kind::Int16});
    keys.push_back({u"Setting", u"StyleName", Kind::Text, 65});
    keys.push_back({u"Setting", u"Ligature", Kind::Switch});
    keys.push_back({u"Setting", u"MultiThread", Kind::Switch});
    for (const char16_t* k : {u"ZipFileS", u"ZipFileC", u"SubfolderS", u"SubfolderC", u"AozoraS", u"AozoraC",
                              u"GaijiS", u"GaijiC", u"AccentS", u"AccentC", u"IgnoredNoteS", u"IgnoredNoteC"})
        keys.push_back({u"Find", k, Kind::Switch});
    for (const char16_t* k : {u"EncodeS", u"EncodeC", u"FileNameS", u"FileNameC"})
        keys.push_back({u"Find", k, Kind::Int16});
    keys.push_back({u"Font", u"Charset", Kind::Text, 32});
    keys.push_back({u"Font", u"FaceNameMain", Kind::Text, 32});
    keys.push_back({u"Font", u"FontSizeMain", Kind::Double});
    keys.push_back({u"Font", u"FaceMainBold", Kind::Switch});
    for (const char16_t* k :
         {u"Standard", u"Header", u"Reserved", u"HeaderBorder", u"FooterBorder", u"Highlight", u"Border"})
        keys.push_back({u"GrepColor", k, Kind::Color});
    for (int i = 0; i < 16; ++i)
        keys.push_back({u"GrepColor", nullptr, Kind::Color});
    return keys;
}

// Places count from 0 over the whole list of 55 keys. Place 0 gives Pos01 and place 6 gives Pos07;
// the palette begins at 55 - 16 = 39, so place 39 gives Palette00 and place 49 gives Palette10.
std::u16string KeyName(const OwnKey& k, size_t place) {
    if (k.key) return k.key;
    if (place < 7) return u"Pos0" + platform::ToU16(static_cast<int64_t>(place + 1));
    // Counted from the end of the list, so keys added in the middle need no change here.
    const int palette = static_cast<int>(place) - (static_cast<int>(OwnKeys().size()) - 16);
    return u"Palette" + std::u16string(palette < 10 ? u"0" : u"") + platform::ToU16(palette);
}

// Builds the settings file for one level by walking OwnKeys and writing a value for every key,
// chosen by the key's kind and, through its index, by its place.
std::string OwnFile(IniLevel level) {
    using rekta::testing::viewer_levels::IntAt;
    using rekta::testing::viewer_levels::TextAt;
    rekta::testing::IniText ini;
    // A file without keys leaves every setting to the loader's defaults.
    if (level == IniLevel::Missing) return ini.Bytes();
    const auto keys = OwnKeys();
    for (size_t i = 0; i < keys.size(); ++i) {
        const OwnKey& k = keys[i];
        std::u16string v;
        if (level == IniLevel::Garbage) {
            v = rekta::testing::GarbageValue(i + 3);
        } else {
            switch (k.kind) {
            case Kind::Int16:
                v = platform::AsciiToU16(IntAt(level, INT16_MIN, INT16_MAX, i));
                break;
            case Kind::Int32:
                v = platform::AsciiToU16(IntAt(level, INT32_MIN, INT32_MAX, i));
                break;
            case Kind::Switch:
                v = platform::AsciiToU16(IntAt(level, 0, 1, i));
                break;
            case Kind::Color:
                v = platform::AsciiToU16(IntAt(level, 0, 0xFFFFFF, i));
                break;
            case Kind::Double: {
                // Indexed by the level's own number, so the table relies on BelowLowest and
                // AboveHighest being 2 and 3 in IniLevel; the empty entries only keep the places
                // before them. No finite double lies beyond DBL_MAX, about 1.8e308, hence the
                // texts 1e309 and -1e309.
                const char* text[] = {"", "", "-1e309", "1e309"};
                // The place plus a quarter is exact in binary and differs for each key: Second
                // stands at place 7 and gets 7.25.
                v = platform::AsciiToU16(level == IniLevel::Distinct  ? Exact(static_cast<double>(i) + 0.25)
                                         : level == IniLevel::Lowest  ? Exact(-DBL_MAX)
                                         : level == IniLevel::Highest ? Exact(DBL_MAX)
                                                                      : text[static_cast<int>(level)]);
                break;
            }
            case Kind::Text:
                v = TextAt(level, i, k.capacity);
                break;
            }
        }
        ini.Add(k.section, KeyName(k, i), v);
    }
    return ini.Bytes();
}

// Writes one name=value line per field, 55 in all, in a fixed order that the digests depend on.
// The names are those of the fields, not of the keys: Pos1 here is Pos01 in the file. Each field
// is read directly, so a key loaded into the wrong one shows up under that field's name.
std::string DumpOwn(const GrepOwnSettings& o) {
    std::string out;
    auto line = [&](const char* name, const std::string& v) { out += std::string(name) + "=" + v + "\n"; };
    // Colours are turned back into the number the file holds, so a dumped value can be compared
    // with the one written.
    auto colour = [](settings::ColorRgb c) { return std::to_string(settings::ColorToIni(c)); };
    for (int i = 0; i < 7; ++i)
        line(("Pos" + std::to_string(i + 1)).c_str(), std::to_string(o.Pos[i]));
    line("Second", Exact(o.Second));
    line("CheckSize", std::to_string(o.CheckSize));
    line("StyleName", Utf8(Text(o.StyleName)));
    line("Ligature", std::to_string(o.Ligature));
    line("MultiThread", std::to_string(o.MultiThread));
    // FaceMainBold is listed here because it is a switch too, although its key belongs to the Font
    // section.
    const std::pair<const char*, uint8_t> switches[] = {
        {"ZipFileS", o.ZipFileS},
        {"ZipFileC", o.ZipFileC},
        {"SubfolderS", o.SubfolderS},
        {"SubfolderC", o.SubfolderC},
        {"AozoraS", o.AozoraS},
        {"AozoraC", o.AozoraC},
        {"GaijiS", o.GaijiS},
        {"GaijiC", o.GaijiC},
        {"AccentS", o.AccentS},
        {"AccentC", o.AccentC},
        {"IgnoredNoteS", o.IgnoredNoteS},
        {"IgnoredNoteC", o.IgnoredNoteC},
        {"FaceMainBold", o.FaceMainBold},
    };
    for (const auto& [name, v] : switches)
        line(name, std::to_string(v));
    line("EncodeS", std::to_string(o.EncodeS));
    line("EncodeC", std::to_string(o.EncodeC));
    line("FileNameS", std::to_string(o.FileNameS));
    line("FileNameC", std::to_string(o.FileNameC));
    line("Charset", Utf8(Text(o.Charset)));
    line("FaceNameMain", Utf8(Text(o.FaceNameMain)));
    line("FontSizeMain", Exact(o.FontSizeMain));
    const std::pair<const char*, settings::ColorRgb> colours[] = {
        {"Standard", o.Standard},
        {"Header", o.Header},
        {"Reserved", o.Reserved},
        {"HeaderBorder", o.HeaderBorder},
        {"FooterBorder", o.FooterBorder},
        {"Highlight", o.Highlight},
        {"Border", o.Border},
    };
    for (const auto& [name, c] : colours)
        line(name, colour(c));
    for (int i = 0; i < 16; ++i)
        line(("Palette" + std::to_string(i)).c_str(), colour(o.Palette[static_cast<size_t>(i)]));
    return out;
}

// The two dumps are kept apart so that each has its own digest and its own count of default
// values.
struct Loaded {
    std::string own, viewer;
};

// Writes both files into a fresh folder, points the settings at it and loads them. The order
// matters: the files must be there and the paths set before LoadGrepSettings runs.
Loaded LoadAt(IniLevel ownLevel, IniLevel viewerLevel, int32_t dpi) {
    TempFolder dir;
    auto write = [&](const std::string& name, const std::string& bytes) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before anything is loaded. Binary mode keeps the line ends as built.
        std::ofstream(dir.File(name), std::ios::binary) << bytes;
    };
    write("kibGrep.ini", OwnFile(ownLevel));
    write("RektaViewer.ini", rekta::testing::ViewerIniFile({viewerLevel}));
    auto s = std::make_unique<grep::GrepSettings>();
    // The path is passed in quotes, as on a command line; both ini files were written into the
    // folder it names.
    grep::SetUpGrepPaths(u"\"" + dir.U16File("kibGrep") + u"\"", *s);
    grep::LoadGrepSettings(*s, dpi);
    Loaded out;
    out.own = DumpOwn(s->own);
    out.viewer = rekta::testing::DumpBlocks(s->windowSettings, s->sharedSettings);
    // The emoji face, the select mode and the link texts lie outside the two blocks DumpBlocks is
    // given, so they are added by hand to be covered by the viewer digest.
    out.viewer +=
        "EmojiFont=" + Utf8(Text(s->emojiFace)) + "\nSelectMode=" + std::to_string(s->selectMode) + "\n";
    for (const auto& t : s->webNovelLinkTexts)
        out.viewer += "link=" + Utf8(Text(t)) + "\n";
    return out;
}

// Each row: the levels of the own file and of the viewer's, the screen's resolution, the number of own
// values and of viewer values equal to the defaults (empty files'), a few own values to read and the
// digests of both dumps. Taken from the program as it stands, the dumps checked by eye; an intended
// change updates them: run with REKTA_PRINT_PINNED=1 to print the rows anew (and each dump).
TEST(GrepLoaderPinned, TheOwnAndViewerKeysAtEachEndOfTheirRangesLoadAsPinned) {
    using L = IniLevel;
    struct Row {
        L own, viewer;
        int32_t dpi;
        int ownAtDefault, viewerAtDefault;
        const char* figure;
        uint64_t ownDigest, viewerDigest;
    };
    // The rows show how each kind treats a value one step out of range. Int32 stops at the end:
    // Pos1 stays -2147483648 or 2147483647. Int16 wraps: -32769 reads as 32767 and 32768 as
    // -32768. A colour keeps its low 24 bits, so -1 becomes 16777215 and 16777216 becomes 0.
    // Switches read 0 for both -1 and 2, and a double too large to hold reads 0.
    const Row rows[] = {
        {L::Lowest, L::Lowest, 96, 4, 103,
         "Pos1=-2147483648 Pos7=-2147483648 Second=-1.7976931348623157e+308 CheckSize=-32768 ZipFileS=0 "
         "Border=0",
         0x69a4892999c6e42bull, 0xf79b9a0c0ae5bde4ull},
        {L::Highest, L::Highest, 96, 31, 97,
         "Pos1=2147483647 Pos7=2147483647 Second=1.7976931348623157e+308 CheckSize=32767 ZipFileS=1 "
         "Border=16777215",
         0xbae825920c71da32ull, 0x472c1438e2bbd140ull},
        {L::BelowLowest, L::BelowLowest, 96, 18, 137,
         "Pos1=-2147483648 Pos7=-2147483648 Second=0 CheckSize=32767 ZipFileS=0 Border=16777215",
         0x7854fd6585ac19d1ull, 0x5fd8617050e5989cull},
        {L::AboveHighest, L::AboveHighest, 96, 4, 123,
         "Pos1=2147483647 Pos7=2147483647 Second=0 CheckSize=-32768 ZipFileS=0 Border=0",
         0x8691de0518f4791full, 0x14b2bd14cdb55b45ull},
        {L::Garbage, L::Garbage, 96, 8, 115,
         "Pos1=-2147483648 Pos7=0 Second=7 CheckSize=0 ZipFileS=0 Border=0", 0x7d17d85797f79a55ull,
         0xae3bc8add892abdaull},
        {L::Missing, L::Missing, 96, 55, 250,
         "Pos1=0 Pos7=1466 Second=2 CheckSize=4 ZipFileS=1 Border=12578815", 0xb730e3a329299244ull,
         0x720ff0cbf8a77defull},
        {L::Missing, L::Highest, 144, 49, 97,
         "Pos1=0 Pos7=2200 Second=2 CheckSize=4 ZipFileS=1 Border=12578815", 0x3c650e387c60ae1full,
         0x472c1438e2bbd140ull},
        {L::Missing, L::Missing, 1, 49, 250, "Pos1=0 Pos7=15 Second=2 CheckSize=4 ZipFileS=1 Border=12578815",
         0x225610aa6e0207d3ull, 0x720ff0cbf8a77defull},
        {L::Distinct, L::Distinct, 96, 7, 94,
         "Pos1=-2147483634 Pos7=-2147436120 Second=7.25 CheckSize=30598 ZipFileS=0 Border=277179",
         0x66657b35eb31f1f5ull, 0x3fdeeb1de495d729ull},
    };
    // Always loaded at 96 dpi, so the rows without own keys at 144 and 1 dpi show which defaults
    // follow the resolution: 49 of 55 lines agree. Pos7 goes from 1466 to 2200 or 15, while Pos1
    // stays 0.
    const Loaded defaults = LoadAt(L::Missing, L::Missing, 96);
    for (const Row& r : rows) {
        // All rows share the expectations below; the trace tells which one failed.
        SCOPED_TRACE(std::string("own ") + LevelName(r.own) + ", viewer " + LevelName(r.viewer) + ", " +
                     std::to_string(r.dpi) + " dpi");
        const Loaded got = LoadAt(r.own, r.viewer, r.dpi);
        const int ownAtDefault = SameLines(got.own, defaults.own);
        const int viewerAtDefault = SameLines(got.viewer, defaults.viewer);
        auto value = [&](const std::string& key) {
            const size_t at = got.own.find(key + "=");
            return got.own.substr(at + key.size() + 1, got.own.find('\n', at) - at - key.size() - 1);
        };
        // Must be built with the same names, order and spaces as the figure texts in the rows,
        // since the two are compared as strings.
        const std::string figure = "Pos1=" + value("Pos1") + " Pos7=" + value("Pos7") +
                                   " Second=" + value("Second") + " CheckSize=" + value("CheckSize") +
                                   " ZipFileS=" + value("ZipFileS") + " Border=" + value("Border");
        const uint64_t ownDigest = TextDigest::Of(got.own), viewerDigest = TextDigest::Of(got.viewer);
        // The printed row has dots for the levels and the dpi, which are to be kept from the
        // existing row.
        if (PrintPinnedValues())
            std::printf("PINNED ..., %d, %d, \"%s\", %s, %s},\n%s%s\n", ownAtDefault, viewerAtDefault,
                        figure.c_str(), DigestText(ownDigest).c_str(), DigestText(viewerDigest).c_str(),
                        got.own.c_str(), got.viewer.c_str());
        // Expectations rather than assertions, so one run reports every row that changed.
        EXPECT_EQ(ownAtDefault, r.ownAtDefault);
        EXPECT_EQ(viewerAtDefault, r.viewerAtDefault);
        EXPECT_EQ(figure, r.figure);
        // Only a digest of the pinned dump is kept, so a failure cannot show the old text; it
        // lists what differs from the defaults instead.
        EXPECT_EQ(ownDigest, r.ownDigest)
            << "new digest " << DigestText(ownDigest) << "; apart from the defaults:\n"
            << DifferentLines(got.own, defaults.own);
        EXPECT_EQ(viewerDigest, r.viewerDigest)
            << "new digest " << DigestText(viewerDigest) << "; apart from the defaults:\n"
            << DifferentLines(got.viewer, defaults.viewer);
    }
}

} // namespace
