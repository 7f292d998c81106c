/*
 * Turns settings held in memory into section, key and text triples and stores them in the INI
 * file, one batch per save. Keys of the two settings blocks go from a table of Specs through
 * FindIniKey, which gives the field's block, offset and kind, to FormatKey, which reads the bytes
 * and prints them. Dialog geometry, select mode, group state and the emoji face are not looked up
 * there and are formatted directly from the context. Both routes end in CommitTo, which makes sure
 * that the file exists before it writes. Values are read at the moment of the call, so a caller
 * must update the context first.
 */
#include "settings/ini_writers.h"

#include <cstring>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/strings.h"
#include "platform/profile/ini_file.h"
#include "platform/ui/message_box.h"
#include "settings/error_box.h"
#include "settings/ini_keys.h"
#include "settings/ini_settings.h"
#include "settings/numbers.h"

namespace settings {
namespace {

// Text and Color have no case of their own in FormatKey: a text field returns before the format is
// looked at, and a colour is already an integer by then and prints like Int.
enum class Fmt : uint8_t { Switch, Int, Fixed, Text, Color };

// Holds the key by pointer without owning it, so the characters must outlive the Spec; literals
// and the static strings of PaletteKeys do. The digits and decimals matter for Fixed alone.
struct Spec {
    const char16_t* key;
    Fmt fmt;
    int8_t digits = 0;
    int8_t decimals = 0;
};

// The section is both the one written and half of the key lookup. One section may appear in
// several groups of a table; the writes simply follow the table's order.
struct Group {
    const char16_t* section;
    std::vector<Spec> keys;
};

Spec Sw(const char16_t* k) {
    return {k, Fmt::Switch};
}
Spec In(const char16_t* k) {
    return {k, Fmt::Int};
}
Spec Tx(const char16_t* k) {
    return {k, Fmt::Text};
}
Spec Co(const char16_t* k) {
    return {k, Fmt::Color};
}
// Both numbers are narrowed to int8_t, so they must stay below 128. They reach FormatFixedNumber
// unchanged.
Spec Fx(const char16_t* k, int n, int d) {
    return {k, Fmt::Fixed, static_cast<int8_t>(n), static_cast<int8_t>(d)};
}

// Copying the bytes avoids any demand on the alignment of the offset. T must have exactly the
// field's size and type, because nothing here checks it; FormatKey picks it from the key's kind.
template <typename T> T Get(const void* block, size_t offset) {
    T v;
    std::memcpy(&v, static_cast<const uint8_t*>(block) + offset, sizeof v);
    return v;
}

// The text of one block key in the given format.
std::u16string FormatKey(const WindowSettings& ws, const SharedSettings& shared, const IniKey& k,
                         const Spec& spec) {
    // Offsets count from the start of the block the key belongs to, so the wrong block would read
    // an unrelated field.
    const void* block =
        k.block == IniBlock::Window ? static_cast<const void*>(&ws) : static_cast<const void*>(&shared);
    // One of these two is filled, depending on the kind, and the format then picks one to print.
    // The two must agree: Fixed on an integer kind would print the untouched 0 of real, and Int on
    // a Double would print the 0 of integer.
    int32_t integer = 0;
    double real = 0;
    switch (k.kind) {
    case IniKind::Int16:
    case IniKind::IntText:
        // IntText differs from Int16 in its kind alone; in the block both are 16-bit integers.
        integer = Get<int16_t>(block, k.offset);
        break;
    case IniKind::Int32:
        integer = Get<int32_t>(block, k.offset);
        break;
    case IniKind::Byte:
    case IniKind::Switch:
        // Read unsigned, so a byte of 200 prints as 200 and not as a negative number.
        integer = Get<uint8_t>(block, k.offset);
        break;
    case IniKind::Double:
        real = Get<double>(block, k.offset);
        break;
    case IniKind::Float:
        real = Get<float>(block, k.offset);
        break;
    case IniKind::Color:
        integer = ColorToIni(Get<ColorRgb>(block, k.offset));
        break;
    case IniKind::Text: {
        // The span ends at the field's capacity, so a text that fills its field completely cannot
        // pull in characters of the next one. The spec's format plays no part for text.
        auto* field = reinterpret_cast<const char16_t*>(static_cast<const uint8_t*>(block) + k.offset);
        return std::u16string(platform::FixedView(std::span<const char16_t>(field, k.capacity)));
    }
    }
    switch (spec.fmt) {
    case Fmt::Switch:
        // Any value but zero becomes "1", so a byte holding 2 is stored as "1".
        return integer != 0 ? u"1" : u"0";
    case Fmt::Fixed:
        return FormatFixedNumber(real, spec.digits, spec.decimals);
    default:
        return FormatIniInt(integer);
    }
}

void Append(std::vector<platform::IniWrite>& out, std::u16string_view section, std::u16string_view key,
            std::u16string value) {
    // Section, key and value are owned by the entry, so the list does not depend on the views
    // passed in.
    out.push_back({std::u16string(section), std::u16string(key), std::move(value)});
}

// The writes of groups of block keys; the scrapbook sections find their keys through the scrap column.
std::vector<platform::IniWrite> BlockWrites(const WindowSettings& ws, const SharedSettings& shared,
                                            const std::vector<Group>& groups) {
    std::vector<platform::IniWrite> out;
    for (const Group& g : groups) {
        for (const Spec& spec : g.keys) {
            // The section has to take part in the lookup: PageNumber, for example, is written
            // under both Page and ScrapPage.
            const IniKey* k = FindIniKey(g.section, spec.key);
            if (!k) continue; // every key of the tables below is in the key table (tested)
            Append(out, g.section, spec.key, FormatKey(ws, shared, *k, spec));
        }
    }
    return out;
}

// The common steps of every writer: create the file when missing (error box on failure), write.
bool CommitTo(std::u16string_view path, WindowHandle owner, int place,
              const std::vector<platform::IniWrite>& writes) {
    if (!platform::EnsureIniFile(path)) {
        // The error code is fetched in the argument list, straight after the failed call, before
        // anything else can replace it.
        ShowErrorBox(owner, u"構成ファイルが開けません", place, platform::GetLastError());
        return false;
    }
    // A failed write leaves the old file whole; like the profile calls it is not reported.
    return platform::WriteIniValues(path, writes);
}

// For writers that work on a whole context: the target is the INI path stored in it.
// SaveFindOptionsTo goes to CommitTo directly because it has no context.
bool Commit(const AppSettings& app, WindowHandle owner, int place,
            const std::vector<platform::IniWrite>& writes) {
    return CommitTo(Text(app.iniPath), owner, place, writes);
}

// The texts are made from the context's blocks before the file is touched. A false result means
// either that the file could not be created, and the user has seen a box, or that the write failed
// without one.
bool WriteGroups(const AppSettings& app, WindowHandle owner, int place, const std::vector<Group>& groups) {
    return Commit(app, owner, place, BlockWrites(app.windowSettings, app.sharedSettings, groups));
}

// The same key names serve NormalColor and ScrapColor; the section of the group decides which
// colours the lookup finds.
std::vector<Spec> ColorSpecs() {
    std::vector<Spec> v;
    for (const char16_t* key : kColorKeys)
        v.push_back(Co(key));
    return v;
}

// Built once and not changed afterwards, because PaletteSpecs hands out c_str() pointers into
// these strings. A temporary list here would leave the Specs pointing at freed memory.
const std::vector<std::u16string>& PaletteKeys() {
    static const std::vector<std::u16string> keys = [] {
        std::vector<std::u16string> k;
        // Numbers below ten are padded to two places: 7 gives Palette07, 12 gives Palette12.
        for (int i = 0; i < kPaletteCount; ++i)
            k.push_back(u"Palette" + platform::AsciiToU16(i < 10 ? "0" : "") + platform::ToU16(i));
        return k;
    }();
    return keys;
}

std::vector<Spec> PaletteSpecs() {
    std::vector<Spec> v;
    for (const auto& key : PaletteKeys())
        v.push_back(Co(key.c_str()));
    return v;
}

// Called after WriteGroups has succeeded, so the user is not told of a saved file when nothing was
// stored.
void ShowSavedBox(WindowHandle owner) {
    platform::MessageBox(owner, u"初期設定ファイルを出力しました!", ProgramName(),
                         platform::kMbIconInformation);
}

// Context fields written from the dialog geometry array, a range of its keys.
bool WriteGeometry(const AppSettings& app, WindowHandle owner, int place, size_t first, size_t count) {
    // The position of a name in this list is also the index of its value in dialogGeometry. Both
    // must keep the same order, or values would be stored under the wrong keys.
    const auto& keys = DialogGeometryKeyNames();
    std::vector<platform::IniWrite> w;
    // The range is cut at the end of the key list. With first 35 and count 9 it covers the entries
    // 35 to 43.
    for (size_t i = first; i < first + count && i < keys.size(); ++i)
        Append(w, u"Setting", keys[i], FormatIniInt(app.dialogGeometry[i]));
    return Commit(app, owner, place, w);
}

// Positions of the dialog groups in the geometry array.
constexpr size_t kBookmarkDlg = 0, kAccessDlg = 4, kAccessColumns = 8, kFavoriteDlg = 16,
                 kFavoriteColumns = 20, kFolderDlg = 31, kFolderColumns = 35;

} // namespace

std::u16string FormatIniInt(int32_t value) {
    return platform::ToU16(value);
}

bool SaveDisplaySettings(const AppSettings& app, WindowHandle owner) {
    // Each key's format must suit the kind of its field: Fx for floating fields, In for integers,
    // Sw for flags, Tx for text. The numbers after an Fx key are its digits and decimals. A
    // section that returns further down adds keys to the same section and does not replace the
    // earlier ones.
    std::vector<Group> groups = {
        {u"Page",
         {In(u"PageSizeSel"), In(u"PageWay"), Fx(u"PageSizeX", 6, 3), Fx(u"PageSizeY", 6, 3), In(u"PageUnit"),
          Fx(u"PageMargineLeft", 6, 3), Fx(u"PageMargineTop", 6, 3), Fx(u"PageMargineRight", 6, 3),
          Fx(u"PageMargineBottom", 6, 3), In(u"Pattern"), Fx(u"IntervalX", 6, 3), Fx(u"IntervalY", 6, 3),
          Sw(u"PageNumber"), Sw(u"TotalPageNumber"), In(u"PageNumberPosition")}},
        {u"Font",
         {Tx(u"Charset"), Tx(u"FaceNameMain"), Fx(u"FontSizeMain", 4, 1), Tx(u"FaceNameSub"),
          Tx(u"FaceNameDotmark"), Tx(u"FaceNameOdorizi"), Tx(u"FaceNameDash"), Tx(u"FaceNameRuler"),
          Fx(u"FontSizeRuler", 4, 1), Tx(u"FaceNamePageN"), Fx(u"FontSizePageN", 4, 1), Tx(u"FaceNamePole"),
          Fx(u"FontSizePole", 4, 1)}},
        {u"Setting",
         {Fx(u"Font2Rate", 4, 1), Fx(u"Font3Rate", 4, 1), Fx(u"Font4Rate", 4, 1), Fx(u"Font5Rate", 4, 1),
          Fx(u"RubiAdjust", 4, 1), In(u"RubiCentering"), Fx(u"DotmarkAdjust", 4, 1),
          Fx(u"LinemarkAdjust", 4, 1), Fx(u"HashiraHoseiX", 5, 3), Fx(u"HashiraHoseiY", 5, 3)}},
        {u"Font",
         {Sw(u"FaceMainBold"), Sw(u"FaceSubBold"), Sw(u"FacePoleBold"), Sw(u"FaceDotmarkBold"),
          Sw(u"FaceOdoriziBold"), Sw(u"FaceDashBold"), Sw(u"DashReplace")}},
        {u"Setting",
         {Sw(u"WindowMax"), In(u"WindowPositionX"), In(u"WindowPositionY"), In(u"WindowSizeX"),
          In(u"WindowSizeY")}},
        {u"Font",
         {Sw(u"Kerning"), In(u"KerningScope"), In(u"Spacing"), In(u"AntiAliasing"), In(u"AntiAliasingSub"),
          In(u"AntiAliasingPole"), In(u"AntiAliasingOdorizi"), In(u"AntiAliasingDash")}},
        {u"Section",
         {In(u"StyleRun"), In(u"UnitI"), Fx(u"Indent", 6, 3), Fx(u"LPos", 6, 3), Fx(u"RPos", 6, 3),
          In(u"UnitG"), Fx(u"BeforeL", 6, 3), Fx(u"AfterL", 6, 3), In(u"FeedType"), Fx(u"Feed", 6, 3),
          In(u"UnitT"), Fx(u"TabWidth", 6, 3)}},
        {u"Setting",
         {Sw(u"RulerTop"), Sw(u"RulerLeft"), Sw(u"Return"), Sw(u"Tab"), Sw(u"PageFrame"),
          Sw(u"AreaSeparator"), Sw(u"MouseWheel"), Sw(u"VScrollBar"), Sw(u"TPageNumber"), Sw(u"Aozora"),
          Sw(u"DisableWarichu"), Sw(u"DisableCaption"), Sw(u"TeihonOff"), Sw(u"Rubi"), Sw(u"Dotmark"),
          Sw(u"Linemark"), Sw(u"Title"), Sw(u"Picture"), Sw(u"Hashira"), Sw(u"Wordwrap"), Sw(u"Cache"),
          Sw(u"Separate"), Sw(u"KinsokuCheck"),
          // Read at load but was never stored: written here so the setting survives.
          Sw(u"Oikomigumi"), Tx(u"KinsokuT"), Tx(u"KinsokuH"), Tx(u"KinsokuB"), Tx(u"Yokofont"),
          In(u"DpiPreset"), Fx(u"DpiX", 9, 5), Fx(u"DpiY", 9, 5), In(u"LogSequence")}},
        {u"NormalColor", ColorSpecs()},
        {u"Page",
         {In(u"PrintMode"), In(u"NumOfPage"), Sw(u"MargineSwap"), Fx(u"PagenumAdjustX", 5, 3),
          Fx(u"PagenumAdjustY", 5, 3), Sw(u"AutoAdjustment"), In(u"NumOfDigits"), In(u"NumOfLines")}},
        {u"Setting",
         {Sw(u"FullScreenMode"), Sw(u"AozoraCover"), Sw(u"DisableHyperlink"), Sw(u"AutoTate"),
          In(u"AutoTateChars"), Sw(u"HeadingPriority"), Sw(u"TitleFlag"), Sw(u"PictScaling")}},
        {u"Font", {Sw(u"DWriteFlag"), Sw(u"ColorFont"), Sw(u"Ligature")}},
        {u"Setting", {Sw(u"AozoraComment"), Sw(u"IgnoredNote")}},
        {u"Font",
         {In(u"RenderingMode"), Fx(u"Gamma", 3, 2), Fx(u"EnhancedContrast", 4, 2),
          Fx(u"ClearTypeLevel", 3, 2), In(u"PixelGeometry")}},
        {u"Setting", {Sw(u"TateReplace")}},
    };
    // The place number goes to the error box and tells the writers apart there; the scrapbook
    // counterpart uses 2129.
    if (!WriteGroups(app, owner, 2128, groups)) return false;
    ShowSavedBox(owner);
    return true;
}

bool SaveScrapbookDisplaySettings(const AppSettings& app, WindowHandle owner) {
    // The key names repeat those of the main window, but the Scrap sections keep the values apart.
    // They are taken from the context passed in, so it has to be the scrapbook window's. Font
    // sizes use 3 digits here, against 4 in SaveDisplaySettings.
    std::vector<Group> groups = {
        {u"ScrapPage", {Sw(u"PageNumber"), Sw(u"TotalPageNumber"), In(u"PageNumberPosition")}},
        {u"ScrapFont",
         {Tx(u"FaceNameRuler"), Fx(u"FontSizeRuler", 3, 1), Tx(u"FaceNamePageN"), Fx(u"FontSizePageN", 3, 1),
          Tx(u"FaceNamePole"), Fx(u"FontSizePole", 3, 1), Sw(u"FacePoleBold"),
          // Read at load but was never stored: written here so the setting survives.
          In(u"AntiAliasingPole")}},
        {u"ScrapSetting",
         {Sw(u"RulerTop"), Sw(u"RulerLeft"), Sw(u"Return"), Sw(u"Tab"), Sw(u"PageFrame"),
          Sw(u"AreaSeparator"), Sw(u"MouseWheel"), Sw(u"Hashira"), Fx(u"HashiraHoseiX", 5, 3),
          Fx(u"HashiraHoseiY", 5, 3), Sw(u"TPageNumber")}},
        {u"ScrapColor", ColorSpecs()},
    };
    if (!WriteGroups(app, owner, 2129, groups)) return false;
    ShowSavedBox(owner);
    return true;
}

// Stores the palette entries alone and, unlike the display writers, ends without the confirmation
// box.
bool SavePalette(const AppSettings& app, WindowHandle owner) {
    return WriteGroups(app, owner, 2129, {{u"NormalColor", PaletteSpecs()}});
}

bool SaveScrapbookPalette(const AppSettings& app, WindowHandle owner) {
    return WriteGroups(app, owner, 2129, {{u"ScrapColor", PaletteSpecs()}});
}

bool SaveFindOptions(const AppSettings& app, WindowHandle owner) {
    return SaveFindOptionsTo(app.windowSettings, app.sharedSettings, Text(app.iniPath), owner);
}

bool SaveFindOptionsTo(const WindowSettings& ws, const SharedSettings& shared, std::u16string_view iniPath,
                       WindowHandle owner) {
    // The blocks and the path come straight from the caller, so no AppSettings is needed. The keys
    // are still found through the key table, as for the other block writers.
    return CommitTo(
        iniPath, owner, 2130,
        BlockWrites(
            ws, shared,
            {{u"Find", {Sw(u"WordUnit"), Sw(u"Uppercase"), Sw(u"RegularExpression"), Sw(u"AutoClose")}}}));
}

bool SaveEncodeSettings(const AppSettings& app, WindowHandle owner) {
    return WriteGroups(
        app, owner, 2104,
        {{u"Encode",
          {Sw(u"EncodeFix"), In(u"FixedEncode"), Sw(u"SJIS"), Sw(u"EUCJP"), Sw(u"JIS"), Sw(u"UTF8"),
           Sw(u"UTF16LE"), Sw(u"UTF16BE"), Sw(u"UTF7"), Sw(u"CP1252"), Sw(u"UHC"), Sw(u"UTF32LE"),
           Sw(u"UTF32BE"), Fx(u"UTF7_Rate", 10, 3), Fx(u"JIS_Rate", 10, 3), Fx(u"EUCJP_Rate", 10, 3),
           Fx(u"UHC_Rate", 10, 3), Fx(u"CP1252_Rate", 10, 3), In(u"CheckSize")}}});
}

bool SaveWindowSize(AppSettings& app, WindowHandle owner, bool maximised, const platform::Rect& r) {
    // Full screen is the screen's place, not the window's: the window comes back to the one it had.
    if (app.fullScreenFlag || app.fullScreenSwitchFlag) return true;
    WindowSettings& ws = app.windowSettings;
    // The block is changed before the write because WriteGroups reads the values from it. The new
    // state stays in memory even when the write fails.
    ws.WindowMax = maximised ? 1 : 0;
    // A maximised rectangle is not the size to come back to, so the stored size is left alone both
    // in the block and in the file.
    if (maximised) return WriteGroups(app, owner, 2131, {{u"Setting", {Sw(u"WindowMax")}}});
    // The size is the difference of the edges: left 100 and right 900 give a width of 800.
    ws.WindowSizeX = r.right - r.left;
    ws.WindowSizeY = r.bottom - r.top;
    return WriteGroups(app, owner, 2131,
                       {{u"Setting", {Sw(u"WindowMax"), In(u"WindowSizeX"), In(u"WindowSizeY")}}});
}

bool SaveWindowPosition(AppSettings& app, WindowHandle owner, const platform::Rect& r) {
    if (app.fullScreenFlag || app.fullScreenSwitchFlag) return true;
    // Skipped in full screen for the same reason as in SaveWindowSize; the true result then means
    // that there was nothing to store.
    app.windowSettings.WindowPositionX = r.left;
    app.windowSettings.WindowPositionY = r.top;
    return WriteGroups(app, owner, 2132, {{u"Setting", {In(u"WindowPositionX"), In(u"WindowPositionY")}}});
}

bool SaveFilterIndex(AppSettings& app, WindowHandle owner, const platform::Rect& r) {
    // These two values stay in memory here; SaveDisplaySettings stores them later with its
    // WindowPosition keys. FilterIndex itself must already be set in the block.
    app.windowSettings.WindowPositionX = r.left;
    app.windowSettings.WindowPositionY = r.top;
    return WriteGroups(app, owner, 2133, {{u"OtherSetting", {In(u"FilterIndex")}}});
}

bool SaveBookmarkDialogGeometry(const AppSettings& app, WindowHandle owner) {
    // Entries 0 to 3. The start constants follow one another without gaps, so a group that grows
    // moves the start of each later one.
    return WriteGeometry(app, owner, 2134, kBookmarkDlg, 4);
}
bool SaveAccessLogDialogGeometry(const AppSettings& app, WindowHandle owner) {
    return WriteGeometry(app, owner, 2135, kAccessDlg, 4);
}
bool SaveAccessLogColumns(const AppSettings& app, WindowHandle owner) {
    // Entries 8 to 15, directly behind the four of the dialog's own geometry.
    return WriteGeometry(app, owner, 2135, kAccessColumns, 8);
}
bool SaveFavoriteDialogGeometry(const AppSettings& app, WindowHandle owner) {
    return WriteGeometry(app, owner, 2135, kFavoriteDlg, 4);
}
bool SaveFavoriteColumns(const AppSettings& app, WindowHandle owner) {
    // Entries 20 to 30; the folder dialog starts at 31.
    return WriteGeometry(app, owner, 2135, kFavoriteColumns, 11);
}
bool SaveFolderDialogGeometry(const AppSettings& app, WindowHandle owner) {
    return WriteGeometry(app, owner, 2135, kFolderDlg, 4);
}
bool SaveFolderColumns(const AppSettings& app, WindowHandle owner) {
    return WriteGeometry(app, owner, 2135, kFolderColumns, 9);
}

bool SaveSelectMode(const AppSettings& app, WindowHandle owner) {
    std::vector<platform::IniWrite> w;
    // The mode is a field of the context and not of a block, so the section is chosen here by
    // hand. Viewer and scrapbook thus remember separate modes.
    Append(w, IsScrapbookWindow(app) ? u"ScrapSetting" : u"Setting", u"SelectMode",
           app.selectMode ? u"1" : u"0");
    return Commit(app, owner, 2131, w);
}

bool SaveNavigationBarShown(const AppSettings& app, WindowHandle owner) {
    // The flag is read from the settings blocks, so the caller changes it there before calling.
    return WriteGroups(app, owner, 2143, {{u"OtherSetting", {Sw(u"NavigationBar")}}});
}

bool SaveNavigationBarPosition(const AppSettings& app, WindowHandle owner) {
    return WriteGroups(app, owner, 2144,
                       {{u"OtherSetting", {In(u"NavigationBarPosX"), In(u"NavigationBarPosY")}}});
}

bool SaveFavoriteShown(const AppSettings& app, WindowHandle owner) {
    return WriteGroups(app, owner, 2143, {{u"OtherSetting", {Sw(u"Favorite")}}});
}

namespace {
// The array references fix both lengths at three, so a list of another length does not compile.
// Key i is paired with value i.
bool WriteGroupState(const AppSettings& app, WindowHandle owner, const char16_t* section,
                     const char16_t* const (&keys)[3], const int32_t (&values)[3]) {
    std::vector<platform::IniWrite> w;
    for (int i = 0; i < 3; ++i)
        Append(w, section, keys[i], FormatIniInt(values[i]));
    return Commit(app, owner, 2144, w);
}
} // namespace

bool SaveFavoriteGroupState(const AppSettings& app, WindowHandle owner) {
    // The order must match favoriteGroups: element 0 goes to GroupId, 1 to GroupId2 and 2 to
    // DisplaySeq.
    static const char16_t* const keys[3] = {u"GroupId", u"GroupId2", u"DisplaySeq"};
    return WriteGroupState(app, owner, u"Favorite", keys, app.favoriteGroups);
}

bool SaveFolderGroupState(const AppSettings& app, WindowHandle owner) {
    // Same pairing as for the favourites, with folderGroups and key names of its own.
    static const char16_t* const keys[3] = {u"Group2Id", u"Group2Id2", u"Display2Seq"};
    return WriteGroupState(app, owner, u"Folder", keys, app.folderGroups);
}

bool SaveBookmarkOptions(const AppSettings& app, WindowHandle owner) {
    return WriteGroups(app, owner, 2131,
                       {{u"Setting", {Sw(u"BookMarkAutoClose"), Sw(u"BookMarkHeadingTrace")}}});
}

bool SaveFolderShown(const AppSettings& app, WindowHandle owner) {
    return WriteGroups(app, owner, 2147, {{u"OtherSetting", {Sw(u"Folder")}}});
}

bool SaveColorPicker(const AppSettings& app, WindowHandle owner) {
    return WriteGroups(app, owner, 2147, {{u"OtherSetting", {Sw(u"ColorPicker")}}});
}

bool SaveOtherSettings(const AppSettings& app, WindowHandle owner) {
    // Gathers one list so that all these keys go to the file in a single write. FilterIndex,
    // NavigationBar, Favorite, Folder, ColorPicker and EmojiFont share the section but are left to
    // their own writers.
    std::vector<Spec> keys;
    for (const char16_t* k : {u"Id1", u"ProgramPath1", u"Param1", u"Zparam1", u"Id2", u"ProgramPath2",
                              u"Param2", u"Zparam2", u"Id3", u"ProgramPath3", u"Param3", u"Zparam3", u"Id6",
                              u"ProgramPath6", u"Param6", u"Id7", u"ProgramPath7", u"Param7"})
        keys.push_back(Tx(k));
    for (const char16_t* k : {u"StartupFile", u"Vendalore", u"SingleWindow", u"EnableBackground"})
        keys.push_back(Sw(k));
    keys.insert(keys.end(), {Tx(u"BackgroundImage"), In(u"CopyinSelectmode"), Sw(u"LeftMouseupClipboardCopy"),
                             In(u"LeftMouseupAction"), Tx(u"Id4"), Tx(u"ProgramPath4"), Tx(u"Param4"),
                             Tx(u"Id5"), Tx(u"ProgramPath5"), Tx(u"Param5"), In(u"MaxExtract")});
    for (const char16_t* k : {u"FindOptionGaiji", u"FindOptionAccent", u"LinkProgram", u"MouseButtonFunction",
                              u"NextPrevFunction", u"AutoRemoveF"})
        keys.push_back(Sw(k));
    keys.insert(keys.end(), {In(u"AutoRemoveCount"), Sw(u"AutoRemoveFavoriteF"), Sw(u"HideMouseCursor"),
                             Sw(u"ActivateWindow")});
    return WriteGroups(app, owner, 2133, {{u"OtherSetting", keys}});
}

bool SaveEmojiFont(const AppSettings& app, WindowHandle owner) {
    // The face name lives in the context and not in a block, so it is written as it stands,
    // without FormatKey.
    std::vector<platform::IniWrite> w;
    Append(w, u"OtherSetting", u"EmojiFont", std::u16string(Text(app.emojiFace)));
    return Commit(app, owner, 2133, w);
}

} // namespace settings
