// The viewer's settings as its loaders leave them, pinned whole per case: files with every key at the
// lowest value its range allows, at the highest, one step beyond either end, garbage and no keys at all,
// read by the main window and by the scrapbook window; the paper each selection derives; a style record
// across the stamps and print modes it is mended at; and the command line with every item and edge.
// A range end moved by one, a comparison turned round or a step left out changes the row it is met in.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "../support/ini_levels.h"
#include "../support/text_digest.h"
#include "../support/viewer_ini_levels.h"
#include "platform/base/strings.h"
#include "settings/app_settings.h"
#include "settings/command_line.h"
#include "settings/ini_keys.h"
#include "settings/ini_settings.h"
#include "settings/style_settings.h"
#include "support/settings_fixture.h"

namespace {

using rekta::testing::DifferentLines;
using rekta::testing::DigestText;
using rekta::testing::IniLevel;
using rekta::testing::PrintPinnedValues;
using rekta::testing::SameLines;
using rekta::testing::TextDigest;
using rekta::testing::Utf8;
using rekta::testing::ViewerFile;
using settings::Text;
using testsettings::ProgramFolder;

// The context's own fields the file fills.
std::string DumpContext(const settings::AppSettings& a) {
    // These lines follow the two settings blocks in the dump and go into its digest. Renaming,
    // reordering or adding a line here changes each digest pinned in the first test, even when no
    // setting loads differently.
    std::string out = "RegularExpressionScript=" + Utf8(Text(a.linkPattern)) + "\n";
    out += "EmojiFont=" + Utf8(Text(a.emojiFace)) + "\n";
    // Key names and values are paired by index alone, so the name table and the geometry array
    // have to keep the same order.
    for (int i = 0; i < settings::kDialogGeometryCount; ++i)
        out += Utf8(settings::DialogGeometryKeyNames()[static_cast<size_t>(i)]) + "=" +
               std::to_string(a.dialogGeometry[i]) + "\n";
    out += "SelectMode=" + std::to_string(a.selectMode) + "\n";
    for (int i = 0; i < 3; ++i)
        out += "favoriteGroups" + std::to_string(i) + "=" + std::to_string(a.favoriteGroups[i]) +
               " folderGroups" + std::to_string(i) + "=" + std::to_string(a.folderGroups[i]) + "\n";
    // These lines carry no index; only their order tells which entry a text belongs to.
    for (const auto& t : a.webNovelLinkTexts)
        out += "link=" + Utf8(Text(t)) + "\n";
    for (const auto& t : a.siteHosts)
        out += "host=" + Utf8(Text(t)) + "\n";
    return out;
}

// The value of one key in a dump.
std::string ValueIn(const std::string& dump, const std::string& key) {
    // The slash in front keeps a key from matching the tail of a longer one: "Indent" is not found
    // in a key that merely ends that way. The first match wins, and a key that is absent gives "?"
    // so that the figure shows the gap instead of failing.
    const size_t at = dump.find("/" + key + "=");
    if (at == std::string::npos) return "?";
    // Skips the slash, the key and the equals sign: for "/DpiX=96" that is 4 + 2 = 6 characters,
    // which leads to the 9.
    const size_t from = at + key.size() + 2;
    return dump.substr(from, dump.find('\n', from) - from);
}

// The result of one load. The dump is what gets compared and digested; the figure lets a reader
// see in the failure message roughly what changed.
struct Loaded {
    std::string dump;
    std::string figure; // a few values to read
};

Loaded LoadViewer(const ViewerFile& f, bool scrapbook, bool noFile) {
    ProgramFolder dir;
    // Without a file the loader has nothing to open, which is a different path from a file without
    // keys. The table expects both to end in the same digest.
    if (!noFile) dir.WriteFile("RektaViewer.ini", rekta::testing::ViewerIniFile(f));
    // Window number 888 makes this a scrapbook context, with an empty document in front of it
    // because the numbers come third on the command line.
    auto app = dir.MakeApp(scrapbook ? u"\"\" -0-888" : u"");
    settings::LoadSettingsFromIni(*app);
    Loaded out;
    out.dump = rekta::testing::DumpBlocks(app->windowSettings, app->sharedSettings) + DumpContext(*app);
    // FontSizeRuler is included because the scrapbook has its own key for it: with the main keys
    // highest and the scrapbook keys lowest it reads 0 while the other five stay at the high end.
    out.figure = "FontSizeMain=" + ValueIn(out.dump, "FontSizeMain") +
                 " Indent=" + ValueIn(out.dump, "Indent") + " DpiX=" + ValueIn(out.dump, "DpiX") +
                 " WindowSizeX=" + ValueIn(out.dump, "WindowSizeX") + " Gamma=" + ValueIn(out.dump, "Gamma") +
                 " FontSizeRuler=" + ValueIn(out.dump, "FontSizeRuler");
    return out;
}

// Each row: the file read, the number of dumped values that equal the defaults (an empty file's), a few
// values to read and the digest of the whole dump. The pinned values were taken from the program as it
// stands, the dumps checked by eye against the ranges; an intended change updates them: run with
// REKTA_PRINT_PINNED=1 to print the rows anew (and each dump).
TEST(IniLoadersPinned, TheViewerKeysAtEachEndOfTheirRangesLoadAsPinned) {
    using L = IniLevel;
    using U = rekta::testing::Units;
    // One load and what it must give. The last three members are the pinned results, from coarse
    // to exact.
    struct Row {
        const char* name;
        ViewerFile file;
        bool scrapbook;
        bool noFile;
        // Lines of the dump that match the dump of the defaults. A load without a file matches in
        // all 303.
        int atDefault;
        const char* figure;
        // Covers the whole dump, so it also catches a change in a value that the figure does not
        // show.
        uint64_t digest;
    };
    // 28346.456692913387 is 1000 cm in points (1000 / 2.54 * 72), and 393.70078740157481 is 1000
    // cm in inches. In wide units the indent counts characters of the main font, so its upper end
    // depends on that font: 28346.46 points over a font of the same size gives 1, and over the
    // default size 10.5 gives 2699.66. A font of size 0 gives the largest double instead of a
    // division by zero.
    const Row rows[] = {
        {"lowest, centimetres",
         {L::Lowest},
         false,
         false,
         69,
         "FontSizeMain=0 Indent=-1000 DpiX=4.9406564584124654e-324 WindowSizeX=0 Gamma=-3.40282347e+38 "
         "FontSizeRuler=0",
         0x708d291d6838dcd9ull},
        {"highest, centimetres",
         {L::Highest},
         false,
         false,
         68,
         "FontSizeMain=28346.456692913387 Indent=1000 DpiX=100000 WindowSizeX=1048576 Gamma=3.40282347e+38 "
         "FontSizeRuler=28346.456692913387",
         0xc6f1a578f204930full},
        {"highest, wide units",
         {L::Highest, U::Wide},
         false,
         false,
         71,
         "FontSizeMain=28346.456692913387 Indent=1 DpiX=100000 WindowSizeX=1048576 Gamma=3.40282347e+38 "
         "FontSizeRuler=28346.456692913387",
         0xa05ec4d140b8166cull},
        {"below the lowest",
         {L::BelowLowest},
         false,
         false,
         115,
         "FontSizeMain=10.5 Indent=0 DpiX=96 WindowSizeX=800 Gamma=1.79999995 FontSizeRuler=8",
         0x8026a5e61e303ce1ull},
        {"above the highest, centimetres",
         {L::AboveHighest},
         false,
         false,
         83,
         "FontSizeMain=10.5 Indent=0 DpiX=96 WindowSizeX=800 Gamma=1.79999995 FontSizeRuler=8",
         0x8fdde934eaf3174dull},
        {"above the highest, wide units",
         {L::AboveHighest, U::Wide},
         false,
         false,
         87,
         "FontSizeMain=10.5 Indent=0 DpiX=96 WindowSizeX=800 Gamma=1.79999995 FontSizeRuler=8",
         0xad507a87faa29f42ull},
        {"garbage",
         {L::Garbage},
         false,
         false,
         97,
         "FontSizeMain=0 Indent=0 DpiX=96 WindowSizeX=0 Gamma=0 FontSizeRuler=0",
         0x793b051a4125333cull},
        {"no keys",
         {L::Missing},
         false,
         false,
         303,
         "FontSizeMain=10.5 Indent=0 DpiX=96 WindowSizeX=800 Gamma=1.79999995 FontSizeRuler=8",
         0xb2a69583da3b99deull},
        {"no file",
         {L::Missing},
         false,
         true,
         303,
         "FontSizeMain=10.5 Indent=0 DpiX=96 WindowSizeX=800 Gamma=1.79999995 FontSizeRuler=8",
         0xb2a69583da3b99deull},
        {"main window beside scrapbook keys",
         {L::Highest, U::Centimetres, L::Lowest},
         false,
         false,
         68,
         "FontSizeMain=28346.456692913387 Indent=1000 DpiX=100000 WindowSizeX=1048576 Gamma=3.40282347e+38 "
         "FontSizeRuler=28346.456692913387",
         0xc6f1a578f204930full},
        {"scrapbook, own keys lowest",
         {L::Highest, U::Centimetres, L::Lowest},
         true,
         false,
         56,
         "FontSizeMain=28346.456692913387 Indent=1000 DpiX=100000 WindowSizeX=1048576 Gamma=3.40282347e+38 "
         "FontSizeRuler=0",
         0x593f11ce4cdf66c2ull},
        {"scrapbook, own keys above",
         {L::Lowest, U::Centimetres, L::AboveHighest},
         true,
         false,
         74,
         "FontSizeMain=0 Indent=-1000 DpiX=4.9406564584124654e-324 WindowSizeX=0 Gamma=-3.40282347e+38 "
         "FontSizeRuler=8",
         0x835dba25d19c50f2ull},
        {"scrapbook, own keys missing",
         {L::Highest, U::Centimetres, L::Missing},
         true,
         false,
         102,
         "FontSizeMain=28346.456692913387 Indent=1000 DpiX=100000 WindowSizeX=1048576 Gamma=3.40282347e+38 "
         "FontSizeRuler=8",
         0xf4e6bfbc33fa89abull},
        {"highest, inches",
         {L::Highest, U::Inches},
         false,
         false,
         67,
         "FontSizeMain=28346.456692913387 Indent=393.70078740157481 DpiX=100000 WindowSizeX=1048576 "
         "Gamma=3.40282347e+38 FontSizeRuler=28346.456692913387",
         0xe9dd4e780dec2d8dull},
        {"above the highest, inches",
         {L::AboveHighest, U::Inches},
         false,
         false,
         83,
         "FontSizeMain=10.5 Indent=0 DpiX=96 WindowSizeX=800 Gamma=1.79999995 FontSizeRuler=8",
         0x8f4b8bc726c70c8eull},
        {"highest in characters, main font beyond its end",
         {L::Highest, U::Wide, L::Missing, ViewerFile::MainFont::Beyond},
         false,
         false,
         72,
         "FontSizeMain=10.5 Indent=2699.6625421822273 DpiX=100000 WindowSizeX=1048576 Gamma=3.40282347e+38 "
         "FontSizeRuler=28346.456692913387",
         0xca12c5b4f826224eull},
        {"highest in characters of a main font of size 0",
         {L::Highest, U::Wide, L::Missing, ViewerFile::MainFont::Zero},
         false,
         false,
         71,
         "FontSizeMain=0 Indent=1.7976931348623157e+308 DpiX=100000 WindowSizeX=1048576 Gamma=3.40282347e+38 "
         "FontSizeRuler=28346.456692913387",
         0xcbcb3ee6ae5045a0ull},
        {"distinct",
         {L::Distinct},
         false,
         false,
         47,
         "FontSizeMain=636.68799212598424 Indent=43.9453125 DpiX=7519.53125 WindowSizeX=649372 Gamma=180.5 "
         "FontSizeRuler=664.37007874015751",
         0x2831e3bec598bbf4ull},
        {"main window, scrapbook keys distinct too",
         {L::Distinct, U::Centimetres, L::Distinct},
         false,
         false,
         47,
         "FontSizeMain=636.68799212598424 Indent=43.9453125 DpiX=7519.53125 WindowSizeX=649372 Gamma=180.5 "
         "FontSizeRuler=664.37007874015751",
         0x2831e3bec598bbf4ull},
        {"scrapbook, distinct",
         {L::Distinct, U::Centimetres, L::Distinct},
         true,
         false,
         47,
         "FontSizeMain=636.68799212598424 Indent=43.9453125 DpiX=7519.53125 WindowSizeX=649372 Gamma=180.5 "
         "FontSizeRuler=747.41633858267721",
         0x6f64c2180c2317dfull},
    };
    // Loaded once, as the main window without a file. The scrapbook rows are counted against this
    // same dump.
    const std::string defaults = LoadViewer({L::Missing}, false, true).dump;
    // A value beyond either end is not clamped but replaced by its default: font size 10.5,
    // resolution 96, width 800. Garbage reads as 0, which stands where 0 is allowed and becomes
    // the default where it is not, as for DpiX. The main window ignores scrapbook keys, so the row
    // beside them repeats the digest of the plain highest row. A scrapbook key out of range or
    // absent gives the default 8 for the ruler font, not the main window's value.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row loads in a program folder and context of its own, so no row can see the file of
        // another.
        const Loaded got = LoadViewer(r.file, r.scrapbook, r.noFile);
        const int atDefault = SameLines(got.dump, defaults);
        const uint64_t digest = TextDigest::Of(got.dump);
        // Prints before the checks and for passing rows as well, so a single run yields the
        // complete table.
        if (PrintPinnedValues())
            std::printf("PINNED {\"%s\", ..., %d, \"%s\", %s},\n%s\n", r.name, atDefault, got.figure.c_str(),
                        DigestText(digest).c_str(), got.dump.c_str());
        // EXPECT rather than ASSERT: a row that fails must not hide the rows after it.
        EXPECT_EQ(atDefault, r.atDefault);
        EXPECT_EQ(got.figure, r.figure);
        // A digest cannot say which value moved, so the message lists the lines that differ from
        // the defaults.
        EXPECT_EQ(digest, r.digest) << "new digest " << DigestText(digest)
                                    << "; the values apart from the defaults:\n"
                                    << DifferentLines(got.dump, defaults);
    }
}

// Every paper selection, below the first to beyond the last, in both orientations and both units, read
// with a custom size of 12 by 34: the sizes the loader derives.
TEST(IniLoadersPinned, EachPaperSelectionDerivesItsPinnedSize) {
    // One paper selection. The sizes string holds four loads in the order of the loops below: unit
    // 0 in both orientations, then unit 1 in both.
    struct Row {
        int selection;
        const char* sizes;
        uint64_t digest;
    };
    // Selection 2 is A4: 21 by 29.7 cm, or 21 / 2.54 = 8.268 by 11.693 inches, with the sides
    // swapped when the way is 1. Selections 5 and 6 derive no size and fix the way at 0 and 1
    // whatever the file says. Selection 7 takes the custom 12 by 34 as it is in either unit.
    // Selections -1 and 8 lie just outside the list and give no size.
    const Row rows[] = {
        {-1, "0:0×0 1:0×0 0:0×0 1:0×0", 0x842194be882fd02dull},
        {0, "0:29.7×42 1:42×29.7 0:11.693×16.535 1:16.535×11.693", 0xd98fd4d222a16f5dull},
        {1, "0:25.7×36.4 1:36.4×25.7 0:10.118×14.331 1:14.331×10.118", 0x83e1b300826afa47ull},
        {2, "0:21×29.7 1:29.7×21 0:8.268×11.693 1:11.693×8.268", 0xd50828de0c1620a5ull},
        {3, "0:18.2×25.7 1:25.7×18.2 0:7.165×10.118 1:10.118×7.165", 0x0768670e82e39b4full},
        {4, "0:14.8×21 1:21×14.8 0:5.827×8.268 1:8.268×5.827", 0x942fbaf9e04d7871ull},
        {5, "0:0×0 0:0×0 0:0×0 0:0×0", 0x532d42e9b7c9c473ull},
        {6, "1:0×0 1:0×0 1:0×0 1:0×0", 0xa3e39a9dc1fce0bbull},
        {7, "0:12×34 1:34×12 0:12×34 1:34×12", 0xb688b5d176610c37ull},
        {8, "0:0×0 1:0×0 0:0×0 1:0×0", 0x7aff42dcd4b69edfull},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("selection " + std::to_string(r.selection));
        std::string sizes;
        std::string dumps;
        // The unit is the outer loop. Swapping the loops would reorder both the sizes and the
        // joined dump, and so break all the rows.
        for (int unit = 0; unit < 2; ++unit) {
            for (int way = 0; way < 2; ++way) {
                // Takes the place of an ini file. A key it does not know comes back as nullopt, as
                // if it were absent, and so gets its default.
                auto lookup = [&](std::u16string_view section,
                                  std::u16string_view key) -> std::optional<std::u16string> {
                    if (section != u"Page") return std::nullopt;
                    if (key == u"PageSizeSel") return platform::ToU16(r.selection);
                    if (key == u"PageUnit") return platform::ToU16(unit);
                    if (key == u"PageWay") return platform::ToU16(way);
                    // The custom size is offered for each selection. Rows 0 to 4 thereby also show
                    // that a listed paper ignores it.
                    if (key == u"PageSizeX") return u"12";
                    if (key == u"PageSizeY") return u"34";
                    return std::nullopt;
                };
                // New blocks for each load, so nothing derived for one combination can carry over
                // into the next.
                settings::WindowSettings ws;
                settings::SharedSettings ss;
                settings::LoadBlocks(lookup, false, ws, ss);
                char buf[96];
                // Prints the orientation as loaded, not the one asked for. That is how rows 5 and
                // 6 show that the selection overrides it.
                std::snprintf(buf, sizeof buf, "%s%d:%g×%g", sizes.empty() ? "" : " ", ws.PageWay,
                              ws.PageSizeX, ws.PageSizeY);
                sizes += buf;
                // The four dumps are joined, so one digest covers all combinations of a selection.
                dumps += rekta::testing::DumpBlocks(ws, ss);
            }
        }
        const uint64_t digest = TextDigest::Of(dumps);
        if (PrintPinnedValues())
            std::printf("PINNED {%d, \"%s\", %s},\n", r.selection, sizes.c_str(), DigestText(digest).c_str());
        EXPECT_EQ(sizes, r.sizes);
        EXPECT_EQ(digest, r.digest) << "new digest " << DigestText(digest);
    }
}

// A style record made from the defaults with every field it mends set apart from them, at each stamp it
// is mended below and the one under it, and with print modes at and beyond the ends of their range: the
// block a window takes from it.
TEST(IniLoadersPinned, AStyleRecordAtEachStampAndPrintModeAppliesAsPinned) {
    // The stamp is the version written into the record, and decides which fields are mended when
    // it is read.
    struct Row {
        int32_t stamp;
        int16_t printMode;
        const char* figure;
        uint64_t digest;
    };
    // The rows come in pairs around each threshold. Stamp 1020200 still has its digits reset to
    // 33, while 1020201 keeps 41. In the same way the tate pair is kept from 1030101, rendering
    // and gamma from 2000000, ligature from 2020200 and the link colour from 2060300. Neighbours
    // with equal digests show that nothing changes between two thresholds. In the last rows print
    // mode 3 is kept, while -1 and 4 become 0.
    const Row rows[] = {
        {1010099, 0, "print 0 digits 33 tate 1/2 render 5 gamma 1.8 link 0 ligature 0",
         0x8c407e8e9c544ad1ull},
        {1010100, 0, "print 0 digits 33 tate 1/2 render 5 gamma 1.8 link 0 ligature 0",
         0x2568d99902fbf1b1ull},
        {1020200, 0, "print 0 digits 33 tate 1/2 render 5 gamma 1.8 link 0 ligature 0",
         0x2568d99902fbf1b1ull},
        {1020201, 0, "print 0 digits 41 tate 1/2 render 5 gamma 1.8 link 0 ligature 0",
         0x4d1a283fba331da8ull},
        {1030100, 0, "print 0 digits 41 tate 1/2 render 5 gamma 1.8 link 0 ligature 0",
         0x4d1a283fba331da8ull},
        {1030101, 0, "print 0 digits 41 tate 0/7 render 5 gamma 1.8 link 0 ligature 0",
         0x11afcb29a5027174ull},
        {1030299, 0, "print 0 digits 41 tate 0/7 render 5 gamma 1.8 link 0 ligature 0",
         0x11afcb29a5027174ull},
        {1030300, 0, "print 0 digits 41 tate 0/7 render 5 gamma 1.8 link 0 ligature 0",
         0xc4d2b06a66d06bb8ull},
        {1030399, 0, "print 0 digits 41 tate 0/7 render 5 gamma 1.8 link 0 ligature 0",
         0xc4d2b06a66d06bb8ull},
        {1030400, 0, "print 0 digits 41 tate 0/7 render 5 gamma 1.8 link 0 ligature 0",
         0x2114558fd8ef006full},
        {1030499, 0, "print 0 digits 41 tate 0/7 render 5 gamma 1.8 link 0 ligature 0",
         0x2114558fd8ef006full},
        {1030500, 0, "print 0 digits 41 tate 0/7 render 5 gamma 1.8 link 0 ligature 0",
         0xe7f4dab76cfc97dcull},
        {1999999, 0, "print 0 digits 41 tate 0/7 render 5 gamma 1.8 link 0 ligature 0",
         0xe7f4dab76cfc97dcull},
        {2000000, 0, "print 0 digits 41 tate 0/7 render 3 gamma 2.25 link 0 ligature 0",
         0x8b12a665ddb55da3ull},
        {2010099, 0, "print 0 digits 41 tate 0/7 render 3 gamma 2.25 link 0 ligature 0",
         0x8b12a665ddb55da3ull},
        {2010100, 0, "print 0 digits 41 tate 0/7 render 3 gamma 2.25 link 0 ligature 0",
         0xb9c2d6fbeb8477f0ull},
        {2020099, 0, "print 0 digits 41 tate 0/7 render 3 gamma 2.25 link 0 ligature 0",
         0xb9c2d6fbeb8477f0ull},
        {2020100, 0, "print 0 digits 41 tate 0/7 render 3 gamma 2.25 link 0 ligature 0",
         0x91f68daef07d215dull},
        {2020199, 0, "print 0 digits 41 tate 0/7 render 3 gamma 2.25 link 0 ligature 0",
         0x91f68daef07d215dull},
        {2020200, 0, "print 0 digits 41 tate 0/7 render 3 gamma 2.25 link 0 ligature 1",
         0xde3d88ba1ea8265aull},
        {2020399, 0, "print 0 digits 41 tate 0/7 render 3 gamma 2.25 link 0 ligature 1",
         0xde3d88ba1ea8265aull},
        {2020400, 0, "print 0 digits 41 tate 0/7 render 3 gamma 2.25 link 0 ligature 1",
         0x0159b1350dc4499aull},
        {2060299, 0, "print 0 digits 41 tate 0/7 render 3 gamma 2.25 link 0 ligature 1",
         0x0159b1350dc4499aull},
        {2060300, 0, "print 0 digits 41 tate 0/7 render 3 gamma 2.25 link 4 ligature 1",
         0x13beafe519a3c1efull},
        {2061900, -1, "print 0 digits 41 tate 0/7 render 3 gamma 2.25 link 4 ligature 1",
         0x13beafe519a3c1efull},
        {2061900, 3, "print 3 digits 41 tate 0/7 render 3 gamma 2.25 link 4 ligature 1",
         0x82790ccce46be8f0ull},
        {2061900, 4, "print 0 digits 41 tate 0/7 render 3 gamma 2.25 link 4 ligature 1",
         0x13beafe519a3c1efull},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("stamp " + std::to_string(r.stamp) + " print mode " + std::to_string(r.printMode));
        ProgramFolder dir;
        auto app = dir.MakeApp();
        settings::LoadSettingsFromIni(*app);
        // A copy, so that the changes below go into the style record and leave the window's own
        // block at its defaults.
        settings::WindowSettings ws = app->windowSettings;
        // Every mended field away from both its default and the value it is mended to.
        ws.NormalColor.Standard = {1, 2, 3};
        // The red part, 4, is the "link" number in the figure; a mended record shows 0 there.
        ws.NormalColor.Hyperlink = {4, 5, 6};
        ws.AutoAdjustment = 1;
        ws.NumOfDigits = 41;
        ws.NumOfLines = 19;
        ws.AutoTate = 0;
        ws.AutoTateChars = 7;
        ws.HeadingPriority = ws.TitleFlag = 1;
        ws.RenderingMode = 3;
        // 2.25, 0.75 and 0.25 are exact in binary, so they come back from the file unchanged and
        // print without rounding noise.
        ws.Gamma = 2.25f;
        ws.EnhancedContrast = 0.75f;
        ws.ClearTypeLevel = 0.25f;
        ws.PixelGeometry = 2;
        ws.Oikomigumi = 1;
        ws.Ligature = 1;
        ws.AozoraComment = ws.IgnoredNote = 1;
        ws.PictScaling = 1;
        ws.TateReplace = 1;
        ws.ColorFont = 1;
        ws.DWriteFlag = 1;
        ws.PrintMode = r.printMode;
        settings::StyleSettings style;
        settings::MakeStyleSettings(ws, style);
        // Has to follow MakeStyleSettings, which fills the record; set earlier, the row's stamp
        // could be overwritten.
        style.versionStamp = r.stamp;
        uint32_t error = 0;
        // The record goes through a real file in the program folder, so writing and reading are
        // both covered. Without the file the read below would have nothing to show, hence ASSERT.
        ASSERT_EQ(settings::WriteStyleFile(*app, u"様式", style, error), 0);
        // The window reading it starts from values of its own, so that every field the style leaves out
        // shows.
        settings::WindowSettings& target = app->windowSettings;
        target.NormalColor.Standard = {7, 7, 7};
        // No row expects 2, so a print mode that was not taken from the record would be noticed.
        target.PrintMode = 2;
        ASSERT_EQ(settings::ReadStyleFile(*app, u"様式", error), 0);
        const std::string dump = rekta::testing::DumpBlocks(target, app->sharedSettings);
        char buf[160];
        // Shows one or two fields from several of the mending steps. Others, such as PictScaling
        // or the standard colour, are seen only through the digest, which is why some thresholds
        // change the digest but not the figure.
        std::snprintf(buf, sizeof buf, "print %d digits %d tate %d/%d render %d gamma %g link %u ligature %d",
                      target.PrintMode, target.NumOfDigits, target.AutoTate, target.AutoTateChars,
                      target.RenderingMode, static_cast<double>(target.Gamma),
                      target.NormalColor.Hyperlink.red, target.Ligature);
        const uint64_t digest = TextDigest::Of(dump);
        if (PrintPinnedValues())
            std::printf("PINNED {%d, %d, \"%s\", %s},\n", r.stamp, r.printMode, buf,
                        DigestText(digest).c_str());
        EXPECT_EQ(std::string(buf), r.figure);
        EXPECT_EQ(digest, r.digest) << "new digest " << DigestText(digest);
    }
}

// A style record whose lengths and numbers sit at the ends of their ranges or one step beyond them, and
// one without a dash face: the block a window takes from it, the values beyond an end at their defaults
// and the dash face from the main face.
TEST(IniLoadersPinned, AStyleRecordAtAndBeyondTheEndsOfItsRangesAppliesAsPinned) {
    using rekta::testing::Above;
    // The two switches are independent, so the four rows cover all their combinations.
    struct Row {
        const char* name;
        bool beyond;
        bool noDashFace;
        const char* figure;
        uint64_t digest;
    };
    // Beyond the ends each number falls back to its default, for instance font 10.5 and resolution
    // 96. Without a dash face the dash takes the name, bold flag and antialiasing of the main
    // face, "@主 1 3", and the replacement is switched off. The range switch leaves the dash part
    // alone, and the other way round.
    const Row rows[] = {
        {"at the ends", false, false,
         "font 28346.456692913387 indent -1000 dpi 4.94066e-324 spacing -32768 gamma 3.40282e+38 dash 線 0 4 "
         "1",
         0xe7b62ce26ddd239cull},
        {"beyond the ends", true, false, "font 10.5 indent 0 dpi 96 spacing 0 gamma 1.8 dash 線 0 4 1",
         0xb7b2e362917b7d7cull},
        {"no dash face", false, true,
         "font 28346.456692913387 indent -1000 dpi 4.94066e-324 spacing -32768 gamma 3.40282e+38 dash @主 1 "
         "3 0",
         0x0e306a8ffef7ac3aull},
        {"no dash face, beyond the ends", true, true,
         "font 10.5 indent 0 dpi 96 spacing 0 gamma 1.8 dash @主 1 3 0", 0x3720d1231e62d24cull},
    };
    // The upper end of a font size in points, equal to 1000 cm, as the figures at the ends show.
    const double fontEnd = rekta::testing::viewer_levels::LargestFontSize();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ProgramFolder dir;
        auto app = dir.MakeApp();
        settings::LoadSettingsFromIni(*app);
        settings::WindowSettings ws = app->windowSettings;
        // Gives the end itself, or the value just past it in a "beyond" row. With a minus sign in
        // front it serves the lower ends too: -step(1000.0) is -1000 or just below it.
        auto step = [&](double end) { return r.beyond ? Above(end) : end; };
        ws.UnitI = 0; // the indents in centimetres, not in characters of the main font
        ws.FontSizeMain = step(fontEnd);
        // Here the lower end is 0 itself, so one step below it is the smallest negative double.
        ws.FontSizePole = r.beyond ? -std::nextafter(0.0, 1.0) : 0.0;
        ws.PageMargineLeft = step(1000.0);
        ws.Indent = -step(1000.0);
        ws.Font2Rate = step(1000.0);
        ws.RubiAdjust = -step(1000.0);
        // For a resolution 0 is already outside, and the lowest allowed value is the smallest
        // positive double, printed as 4.94066e-324.
        ws.DpiX = r.beyond ? 0.0 : std::nextafter(0.0, 1.0);
        ws.DpiY = step(100000.0);
        ws.HashiraHoseiY = step(1000.0);
        // -32768 is the lowest 16-bit value. -32769 lies one below it and reads back as the
        // default 0.
        ws.Spacing = r.beyond ? -(1 << 15) - 1 : -(1 << 15);
        // Beyond the largest float there is only infinity, and that reads back as the default 1.8.
        ws.Gamma = r.beyond ? HUGE_VALF : FLT_MAX;
        // NAN compares false with everything, so a check that only asks whether a value is below
        // or above its ends would let it pass. It belongs in the row for values that must be
        // replaced.
        ws.UTF7_Rate = r.beyond ? NAN : DBL_MAX;
        // The main face gets a vertical name, bold 1 and antialiasing 3, while the dash face gets
        // 0 and 4. The figure thus tells from which of the two each value came.
        settings::SetText(ws.FaceNameMain, u"@主");
        ws.FaceMainBold = 1;
        ws.AntiAliasing = 3;
        settings::SetText(ws.FaceNameDash, r.noDashFace ? u"" : u"線");
        ws.FaceDashBold = 0;
        ws.AntiAliasingDash = 4;
        // Switched on in all rows, so the 0 in the rows without a dash face comes from the reading
        // and not from the input.
        ws.DashReplace = 1;
        settings::StyleSettings style;
        settings::MakeStyleSettings(ws, style);
        uint32_t error = 0;
        // The stamp stays as MakeStyleSettings left it; this test varies the values only.
        ASSERT_EQ(settings::WriteStyleFile(*app, u"端", style, error), 0);
        ASSERT_EQ(settings::ReadStyleFile(*app, u"端", error), 0);
        const settings::WindowSettings& t = app->windowSettings;
        const std::string dump = rekta::testing::DumpBlocks(t, app->sharedSettings);
        char buf[200];
        // 17 significant digits reproduce a double exactly, so the font size shows a change in its
        // last bit. For the other numbers the short form is enough, as the digest covers them in
        // full.
        std::snprintf(buf, sizeof buf, "font %.17g indent %g dpi %g spacing %d gamma %g dash %s %d %d %d",
                      t.FontSizeMain, t.Indent, t.DpiX, t.Spacing, static_cast<double>(t.Gamma),
                      Utf8(Text(t.FaceNameDash)).c_str(), t.FaceDashBold, t.AntiAliasingDash, t.DashReplace);
        const uint64_t digest = TextDigest::Of(dump);
        if (PrintPinnedValues())
            std::printf("PINNED {\"%s\", ..., \"%s\", %s},\n%s\n", r.name, buf, DigestText(digest).c_str(),
                        dump.c_str());
        EXPECT_EQ(std::string(buf), r.figure);
        EXPECT_EQ(digest, r.digest) << "new digest " << DigestText(digest);
    }
}

// The command line's items as parsed: every path field, the document and its name, the extra path, the
// numbers, the line option and the style, with the program folder written as "<dir>".
std::string DumpCommandLine(const settings::AppSettings& a, bool result, const std::u16string& dir) {
    // The program folder differs from run to run and would change the digest, so each occurrence
    // of it is replaced.
    auto shown = [&](std::u16string_view t) {
        std::u16string s(t);
        // An empty folder has to be ruled out: find would report a match at 0 each time and the
        // loop would never end. With a real folder it ends, because the replacement does not
        // contain the folder again.
        for (size_t at; !dir.empty() && (at = s.find(dir)) != std::u16string::npos;)
            s.replace(at, dir.size(), u"<dir>");
        return Utf8(s);
    };
    std::string out = std::string("result=") + (result ? "1" : "0") + "\n";
    // The order of this table is part of the digest. Adding a path or moving one means pinning all
    // the rows anew.
    const std::pair<const char*, const char16_t*> paths[] = {
        {"ini", a.iniPath},
        {"findHistory", a.findHistoryPath},
        {"scrapbook", a.scrapbookPath},
        {"program", a.programPath},
        {"catalogue", a.catalogueProgramPath},
        {"search", a.searchProgramPath},
        {"document", a.documentPath},
        {"historyDb", a.historyDbPath},
        {"help", a.helpPath},
        {"image", a.imageFolder},
        {"favoriteDb", a.favoriteDbPath},
        {"fontFallbackDb", a.fontFallbackDbPath},
        {"folderDb", a.folderDbPath},
        {"fileName", a.documentFileName},
        {"extra", a.extraPath},
        {"style", a.styleName},
    };
    for (const auto& [name, field] : paths)
        out += std::string(name) + "=" + shown(field) + "\n";
    // The numbers close the dump; -1, 999 and -1 are what they hold when the command line names
    // none of them.
    out += "charSelect=" + std::to_string(a.charSelect) + "\nwindow=" + std::to_string(a.windowNumber) +
           "\nline=" + std::to_string(a.lineOption) + "\n";
    return out;
}

TEST(IniLoadersPinned, CommandLinesWithEveryItemAndEdgeParseAsPinned) {
    struct Row {
        // A null tail differs from an empty one: null leaves the program path without its quotes,
        // while an empty tail keeps them and adds nothing. Both are expected to parse alike.
        const char16_t* tail; // after the quoted program path; nullptr: the program path alone, unquoted
        const char* figure;   // document | extra | charSelect window line | style
        uint64_t digest;
    };
    const Row rows[] = {
        {nullptr, " |  | -1 999 -1 |  | false", 0x6dd80caa50855948ull},
        {u"", " |  | -1 999 -1 |  | false", 0x6dd80caa50855948ull},
        {u" ", " |  | -1 999 -1 |  | false", 0x6dd80caa50855948ull},
        {u" 本.txt", "本.txt |  | -1 999 -1 | ", 0xcf393ae175691641ull},
        {u" %L=12 本.txt", "本.txt |  | -1 999 12 | ", 0xdd1244e0ec5cdc02ull},
        {u" 本.txt %l=0", "本.txt |  | -1 999 1 | ", 0xa91019f2649707c4ull},
        {u" %L=", " |  | -1 999 1 |  | false", 0x6857255650444aebull},
        {u" %L=99999999999 \"/d/本 1.txt\"", "/d/本 1.txt |  | -1 999 2147483647 | ", 0xae4ca633f344c977ull},
        {u" \"/d/本 1.txt\" %L=7 \"/x/付録.zip\" -12-345-横 様式",
         "/d/本 1.txt | /x/付録.zip | 12 345 7 | 横 様式", 0xe3ad83f115c5d34eull},
        {u" \"/d/本.txt\" \"\" -32767-32768-", "/d/本.txt |  | 32767 32767 -1 | ", 0xf40c30d97988ede0ull},
        {u" \"/d/本.txt\" \"\" -999999999-2147483648-s", "/d/本.txt |  | 32767 32767 -1 | s",
         0x2c3db4ace8e8918dull},
        {u" \"/d/本.txt\" \"\" -000012345-0000000077-x", "/d/本.txt |  | 12345 7 -1 | x",
         0x36ac7839d934aef8ull},
        {u" \"/d/本.txt\" \"\" --1-999-x", "/d/本.txt |  | 0 1 -1 | 999-x", 0xea7e0165fc7aac1dull},
        {u" \"/d/本.txt\" \"\" -0-888", "/d/本.txt |  | 0 888 -1 | ", 0x7b0aaa8a7a3d89e2ull},
        {u" \"/d/本.txt\" \"\" -5", "/d/本.txt |  | 5 999 -1 | ", 0x1177ad6521600062ull},
        {u" \"/d/本.txt\" \"\" -5-6", "/d/本.txt |  | 5 6 -1 | ", 0x286cc39bd9cddbbfull},
        {u" \"/d/未閉じ.txt", "/d/未閉じ.txt |  | -1 999 -1 | ", 0x3194798da37fb237ull},
        {u" \"/d/本.txt\" \"/x/未閉じ", "/d/本.txt | /x/未閉じ | -1 999 -1 | ", 0x79be47e87f9268e9ull},
        {u" \"/d/本.txt\" -3-4-", "/d/本.txt |  | 3 4 -1 | ", 0xee677753e4370197ull},
        {u" \"/d/本.txt\"%L=5", "/d/本.txt |  | -1 999 5 |  | false", 0xba699777075c2e15ull},
        {u" \"/d/本.txt\" \"\" -1-2-"
         u"あいうえおかきくけこあいうえおかきくけこあいうえおかきくけこあいうえおかきくけこあいうえおかきくけ"
         u"こあいうえおかきくけこ"
         u"さしすせそ",
         "/d/本.txt |  | 1 2 -1 | "
         "あいうえおかきくけこあいうえおかきくけこあいうえおかきくけこあいうえおかきくけこあいうえおかきくけ"
         "こあいうえおかきくけこさしすせ",
         0x975f3187219c3c4full},
    };
    // One folder serves all rows, as parsing differs only in the line given to it.
    ProgramFolder dir;
    const std::u16string folder = dir.Path16("");
    for (const Row& r : rows) {
        // The program path lies inside the test's folder, which is what DumpCommandLine later
        // writes as "<dir>".
        const std::u16string line =
            r.tail ? u"\"" + dir.Path16("RektaViewer") + u"\"" + r.tail : dir.Path16("RektaViewer");
        SCOPED_TRACE(Utf8(r.tail ? r.tail : u"(program alone)"));
        auto app = std::make_unique<settings::AppSettings>();
        // Fields the parser must set whatever the line holds start elsewhere.
        app->charSelect = 77;
        app->windowNumber = 77;
        app->lineOption = 77;
        // A row without a style or an extra path must end with both empty. Were they empty from
        // the start, a parser that skipped them would go unnoticed.
        settings::SetText(app->styleName, u"前");
        settings::SetText(app->extraPath, u"前");
        // The result is false in the rows without a document, and also where the option follows
        // the closing quote without a blank, although the document is then set.
        const bool result = settings::ParseCommandLine(line, *app);
        const std::string dump = DumpCommandLine(*app, result, folder);
        // Follows the order given at the row's figure. The word "false" is added only when the
        // parser reports failure, so the ordinary rows stay short.
        const std::string figure = Utf8(Text(app->documentPath)) + " | " + Utf8(Text(app->extraPath)) +
                                   " | " + std::to_string(app->charSelect) + " " +
                                   std::to_string(app->windowNumber) + " " + std::to_string(app->lineOption) +
                                   " | " + Utf8(Text(app->styleName)) + (result ? "" : " | false");
        const uint64_t digest = TextDigest::Of(dump);
        if (PrintPinnedValues())
            std::printf("PINNED \"%s\", %s,\n%s\n", figure.c_str(), DigestText(digest).c_str(), dump.c_str());
        EXPECT_EQ(figure, r.figure);
        // The digest also covers the paths that the figure leaves out, such as the ini file and
        // the databases. The whole dump goes into the message, because there is no default to
        // compare it with.
        EXPECT_EQ(digest, r.digest) << "new digest " << DigestText(digest) << "\n" << dump;
    }
}

} // namespace
