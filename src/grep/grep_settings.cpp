/*
 * Finds the program's files from its command line and moves settings between the ini files and
 * GrepSettings. SetUpGrepPaths has to run first, because loading and saving take their paths from
 * the fields it fills. LoadGrepSettings reads two files: the viewer's, through a lookup that hides
 * some keys and supplies some defaults, and the search program's own, where each key has its
 * fallback beside it. The saving functions turn values into text and pass them to Write, which
 * gets the own file's path from all of them; the viewer's file is only read.
 */
#include "grep/grep_settings.h"

#include <cstring>
#include <vector>

#include "grep/result_list.h"
#include "platform/base/command_line.h"
#include "platform/base/last_error.h"
#include "platform/base/strings.h"
#include "platform/base/version.h"
#include "platform/fs/files.h"
#include "platform/profile/ini_file.h"
#include "settings/command_line.h"
#include "settings/error_box.h"
#include "settings/numbers.h"

namespace grep {

std::u16string ProgramPathFromCommandLine(std::u16string_view line) {
    if (!line.empty() && line.front() == u'"') {
        // The search starts at 1 to pass the opening quote, and close - 1 is the length between
        // the quotes: in "ab" the closing quote is at 3, so 2 units are taken. Without a closing
        // quote the rest of the line counts as the path.
        size_t close = line.find(u'"', 1);
        return platform::CommandLineArgument(
            line.substr(1, close == std::u16string_view::npos ? std::u16string_view::npos : close - 1));
    }
    // An unquoted path ends at the first space, so /opt/a b gives /opt/a; a line without a space
    // is taken whole.
    return std::u16string(line.substr(0, line.find(u' ')));
}

namespace {

using settings::SetText;
using settings::Text;

std::u16string ProgramPathOf(std::u16string_view line) {
    return ProgramPathFromCommandLine(line);
}

void MakeFolder(const std::u16string& path) {
    if (!platform::IsDirectory(path)) platform::CreateDirectory(path);
}

// Keys the search program does not read: their fields stay zero.
bool IsUnreadKey(std::u16string_view section, std::u16string_view key, bool& text) {
    // Tells the caller which empty value suits the field: an empty string for text, "0" for a
    // number. It is set before the section test because NormalColor matches as a whole section,
    // with numbers only.
    text = false;
    if (platform::EqualsNoCase(section, u"NormalColor")) return true;
    struct Key {
        const char16_t* section;
        const char16_t* key;
        bool text;
    };
    static const Key kUnread[] = {
        {u"Setting", u"Oikomigumi", false},
        {u"Setting", u"AozoraComment", false},
        {u"Setting", u"IgnoredNote", false},
        {u"Setting", u"AdjustFolderColumn13", false},
        {u"Font", u"Ligature", false},
        {u"OtherSetting", u"Id6", true},
        {u"OtherSetting", u"ProgramPath6", true},
        {u"OtherSetting", u"Param6", true},
        {u"OtherSetting", u"Id7", true},
        {u"OtherSetting", u"ProgramPath7", true},
        {u"OtherSetting", u"Param7", true},
        {u"OtherSetting", u"AutoRemoveF", false},
        {u"OtherSetting", u"AutoRemoveCount", false},
        {u"OtherSetting", u"AutoRemoveFavoriteF", false},
        {u"OtherSetting", u"ColorPicker", false},
        {u"OtherSetting", u"HideMouseCursor", false},
        {u"OtherSetting", u"ActivateWindow", false},
        {u"Folder", u"Group2Id", false},
        {u"Folder", u"Group2Id2", false},
        {u"Folder", u"Display2Seq", false},
    };
    for (const Key& k : kUnread) {
        if (platform::EqualsNoCase(section, k.section) && platform::EqualsNoCase(key, k.key)) {
            text = k.text;
            return true;
        }
    }
    return false;
}

// Stands in for a KinsokuH key that the viewer's file lacks; a value in the file wins.
constexpr char16_t kGrepKinsokuH[] = u"〵),.:;]}°’”′″、。〉》」』】〕゛゜），．：；］｝｡｣､･ﾞﾟ";

// Version 6.3 is Windows 8.1, so Windows 8 itself (6.2) gives false.
bool NewerThanWindows8() {
    return platform::IsWindowsVersionOrGreater(6, 3);
}

// The default passes through ColorFromIni as well, so the defaults in LoadGrepSettings are written
// in the file's number form.
settings::ColorRgb ReadColor(const platform::IniFile& ini, const char16_t* key, int32_t def) {
    return settings::ColorFromIni(ini.GetInt(u"GrepColor", key, def));
}

// Only 1 counts as on; a 2 or -1 typed into the file reads as off.
bool Flag(const platform::IniFile& ini, const char16_t* section, const char16_t* key, int32_t def) {
    return ini.GetInt(section, key, def) == 1;
}

template <size_t N>
void ReadText(const platform::IniFile& ini, const char16_t* section, const char16_t* key,
              std::u16string_view def, char16_t (&field)[N]) {
    // Values longer than the field are cut.
    SetText(field, ini.GetString(section, key, def));
}

std::u16string Bit(uint8_t v) {
    return v ? u"1" : u"0";
}
std::u16string Number(int32_t v) {
    return platform::ToU16(v);
}

// Makes sure the file exists before writing. When it cannot be created, the user sees a box with
// the place number and the system error, and the values are dropped. The place numbers come from
// the callers; the column positions and the display settings share 2133.
void Write(std::u16string_view path, platform::WindowHandle owner, int place,
           const std::vector<platform::IniWrite>& writes) {
    if (!platform::PathExists(path) && !platform::EnsureIniFile(path)) {
        settings::ShowErrorBox(owner, u"構成ファイルが開けません", place, platform::GetLastError());
        return;
    }
    platform::WriteIniValues(path, writes);
}

// Loading and saving both go through this table, so entry i belongs to Pos[i]; a changed order
// would give stored positions to the wrong columns.
const char16_t* const kPosKeys[7] = {u"Pos01", u"Pos02", u"Pos03", u"Pos04", u"Pos05", u"Pos06", u"Pos07"};

void SaveSearchOptions(const GrepSettings& s, platform::WindowHandle owner, bool column) {
    const GrepOwnSettings& o = s.own;
    const char16_t* m = column ? u"C" : u"S";
    // Adds the search's letter to the name: ZipFile becomes ZipFileS for the file search and
    // ZipFileC for the column search. LoadGrepSettings spells these names out in full, so a
    // renamed key has to change in both places.
    auto key = [&](const char16_t* name) { return std::u16string(name) + m; };
    std::vector<platform::IniWrite> w = {
        {u"Find", key(u"ZipFile"), Bit(column ? o.ZipFileC : o.ZipFileS)},
        {u"Find", key(u"Subfolder"), Bit(column ? o.SubfolderC : o.SubfolderS)},
        {u"Find", key(u"Aozora"), Bit(column ? o.AozoraC : o.AozoraS)},
        {u"Find", key(u"IgnoredNote"), Bit(column ? o.IgnoredNoteC : o.IgnoredNoteS)},
        {u"Find", key(u"Gaiji"), Bit(column ? o.GaijiC : o.GaijiS)},
        {u"Find", key(u"Accent"), Bit(column ? o.AccentC : o.AccentS)},
        {u"Find", key(u"FileName"), settings::FormatIntLastDigits(column ? o.FileNameC : o.FileNameS, 2)},
        {u"Find", key(u"Encode"), settings::FormatIntLastDigits(column ? o.EncodeC : o.EncodeS, 2)},
    };
    Write(Text(s.grepIniPath), owner, 2130, w);
}

} // namespace

// Derives all paths from the program's own, and touches the disk on the way: the folders
// Scrapbook, Image and Style are made when they are missing.
bool SetUpGrepPaths(std::u16string_view commandLine, GrepSettings& s) {
    const std::u16string program = ProgramPathOf(commandLine);
    const size_t slash = program.rfind(u'/');
    // The slash stays on the folder so that names can be appended directly: /opt/kib/kibGrep gives
    // /opt/kib/ and then /opt/kib/RektaViewer.ini. A command line without a slash gives an empty
    // folder, and the names are then relative to the current directory.
    const std::u16string folder =
        slash == std::u16string::npos ? std::u16string() : program.substr(0, slash + 1);
    SetText(s.programPath, program);
    // These three follow the program's own file name, so a renamed copy works with other files;
    // the viewer's files below have fixed names in the same folder.
    SetText(s.grepIniPath, settings::ReplaceProgramExtension(program, u"ini"));
    SetText(s.folderHistoryPath, settings::ReplaceProgramExtension(program, u"log"));
    SetText(s.fileTypeHistoryPath, settings::ReplaceProgramExtension(program, u"lo2"));
    SetText(s.viewerIniPath, folder + u"RektaViewer.ini");
    SetText(s.findHistoryPath, folder + u"RektaViewer.log");
    MakeFolder(folder + u"Scrapbook");
    SetText(s.scrapbookPath, folder + u"Scrapbook/RektaViewer.srp");
    SetText(s.catalogueProgramPath, folder + u"青空ヴェンダロア");
    SetText(s.viewerProgramPath, folder + u"RektaViewer");
    SetText(s.historyDbPath, folder + u"RektaViewer.db");
    SetText(s.favoriteDbPath, folder + u"Favorite.db");
    SetText(s.fontFallbackDbPath, folder + u"FontFallback.db");
    SetText(s.folderDbPath, folder + u"Folder.db");
    SetText(s.helpPath, folder + u"Help/kibGrep.html");
    MakeFolder(folder + u"Image");
    SetText(s.imageFolder, folder + u"Image/");
    MakeFolder(folder + u"Style");
    s.documentTitle[0] = 0;
    s.charSelect = -1;
    s.lineOption = -1;
    s.windowNumber = kGrepWindowNumber;
    return true;
}

// Wraps a lookup in three steps: keys of the unread table, then the file, then the defaults that
// belong to this program. A nullopt at the end leaves the default to the loader. What the passed
// lookup refers to has to outlive the returned one.
settings::IniLookup GrepViewerLookup(settings::IniLookup file) {
    return [file = std::move(file)](std::u16string_view section,
                                    std::u16string_view key) -> std::optional<std::u16string> {
        bool text = false;
        // Comes before the file is asked, so a value stored there is ignored. Returning "0" or an
        // empty text rather than nullopt also keeps the loader from putting in a default of its
        // own.
        if (IsUnreadKey(section, key, text)) return text ? std::u16string() : std::u16string(u"0");
        std::optional<std::u16string> v = file(section, key);
        if (v) return v;
        if (platform::EqualsNoCase(section, u"Setting") && platform::EqualsNoCase(key, u"KinsokuH"))
            return std::u16string(kGrepKinsokuH);
        // The space in this default and the next is a no-break space (U+00A0); an ordinary space
        // would make a different text.
        if (platform::EqualsNoCase(section, u"OtherSetting") && platform::EqualsNoCase(key, u"NarouNext"))
            return std::u16string(u"次へ\u00A0>>");
        if (platform::EqualsNoCase(section, u"OtherSetting") && platform::EqualsNoCase(key, u"NarouPrev"))
            return std::u16string(u"<<\u00A0前へ");
        return std::nullopt;
    };
}

// Can be called again to reload: the window settings are reset first and the fields of the own
// block are read again with their defaults. The resolution is used just for the default column
// positions.
void LoadGrepSettings(GrepSettings& s, int32_t dpiX) {
    const platform::IniFile viewer = platform::IniFile::Load(Text(s.viewerIniPath));
    settings::IniLookup lookup =
        GrepViewerLookup([&viewer](std::u16string_view section, std::u16string_view key) {
            // Holds the loaded file by reference, so the lookup must not be kept beyond this
            // function.
            return viewer.Find(section, key);
        });
    s.windowSettings = {};
    settings::LoadBlocks(lookup, false, s.windowSettings, s.sharedSettings);
    // Has to stay below the reset of windowSettings, which would clear it.
    s.windowSettings.versionStamp = 2061900;
    {
        // The context fields are loaded into a temporary block from which three are kept; the rest
        // goes with the block. The copies take their length from the destination, so the arrays on
        // both sides must keep the same size.
        auto app = std::make_unique<settings::AppSettings>();
        settings::LoadContextFields(lookup, false, *app);
        std::memcpy(s.emojiFace, app->emojiFace, sizeof s.emojiFace);
        s.selectMode = app->selectMode;
        std::memcpy(s.webNovelLinkTexts, app->webNovelLinkTexts, sizeof s.webNovelLinkTexts);
    }

    const platform::IniFile own = platform::IniFile::Load(Text(s.grepIniPath));
    GrepOwnSettings& o = s.own;
    // The default positions are in units of 1/144 inch and become pixels here: 100 units at 96 dpi
    // give 9600 / 144 = 66. Multiplying first matters, as 100 / 144 alone would be 0 in whole
    // numbers. A position found in the file is taken as it stands, without scaling.
    for (int i = 0; i < 7; ++i)
        o.Pos[i] = own.GetInt(u"Setting", kPosKeys[i], dpiX * kDefaultColumnPositions[i] / 144);
    // The decimal defaults are given as text because they go through the same parser as a value
    // from the file.
    o.Second = settings::ParseDecimal(own.GetString(u"Setting", u"Second", u"2.0"));
    o.CheckSize = static_cast<int16_t>(own.GetInt(u"Setting", u"CheckSize", 4));
    // The Yu fonts come with Windows 8.1, so older systems get Meiryo in the default style and
    // face. A name in the file wins over both.
    const bool newer = NewerThanWindows8();
    ReadText(own, u"Setting", u"StyleName", newer ? u"青空 縦 見開 @游明朝 12" : u"青空 縦 見開 @メイリオ 12",
             o.StyleName);
    o.Ligature = Flag(own, u"Setting", u"Ligature", 1);
    o.MultiThread = Flag(own, u"Setting", u"MultiThread", 1);
    o.ZipFileS = Flag(own, u"Find", u"ZipFileS", 1);
    o.ZipFileC = Flag(own, u"Find", u"ZipFileC", 1);
    o.SubfolderS = Flag(own, u"Find", u"SubfolderS", 1);
    o.SubfolderC = Flag(own, u"Find", u"SubfolderC", 1);
    o.AozoraS = Flag(own, u"Find", u"AozoraS", 1);
    o.AozoraC = Flag(own, u"Find", u"AozoraC", 1);
    o.GaijiS = Flag(own, u"Find", u"GaijiS", 1);
    o.GaijiC = Flag(own, u"Find", u"GaijiC", 1);
    o.AccentS = Flag(own, u"Find", u"AccentS", 1);
    o.AccentC = Flag(own, u"Find", u"AccentC", 1);
    o.IgnoredNoteS = Flag(own, u"Find", u"IgnoredNoteS", 1);
    o.IgnoredNoteC = Flag(own, u"Find", u"IgnoredNoteC", 1);
    o.EncodeS = static_cast<int16_t>(own.GetInt(u"Find", u"EncodeS", 0));
    o.EncodeC = static_cast<int16_t>(own.GetInt(u"Find", u"EncodeC", 0));
    o.FileNameS = static_cast<int16_t>(own.GetInt(u"Find", u"FileNameS", 0));
    o.FileNameC = static_cast<int16_t>(own.GetInt(u"Find", u"FileNameC", 0));
    ReadText(own, u"Font", u"Charset", u"日本語", o.Charset);
    ReadText(own, u"Font", u"FaceNameMain", newer ? u"游ゴシック" : u"メイリオ", o.FaceNameMain);
    o.FontSizeMain = settings::ParseDecimal(own.GetString(u"Font", u"FontSizeMain", u"10.5"));
    o.FaceMainBold = Flag(own, u"Font", u"FaceMainBold", 0);
    o.Standard = ReadColor(own, u"Standard", 0);
    o.Header = ReadColor(own, u"Header", 0);
    o.Reserved = ReadColor(own, u"Reserved", 0);
    o.HeaderBorder = ReadColor(own, u"HeaderBorder", 12578815);
    o.FooterBorder = ReadColor(own, u"FooterBorder", 12578815);
    o.Highlight = ReadColor(own, u"Highlight", 16703600);
    o.Border = ReadColor(own, u"Border", 16777215);
    for (int i = 0; i < 16; ++i) {
        // The number is padded to two digits, giving Palette00 to Palette15. SaveGrepPalette
        // builds the same names, so a change here has to be made there too.
        std::u16string key = u"Palette" + std::u16string(i < 10 ? u"0" : u"") + platform::ToU16(i);
        o.Palette[static_cast<size_t>(i)] = ReadColor(own, key.c_str(), 16777215);
    }
}

// Copies the three value blocks only. The target keeps its own paths, window list and registry
// handles, so values can be passed between two settings objects without mixing those up.
void CopyGrepSettingsBlocks(const GrepSettings& from, GrepSettings& to) {
    to.windowSettings = from.windowSettings;
    to.sharedSettings = from.sharedSettings;
    to.own = from.own;
}

void SaveFileSearchOptions(const GrepSettings& s, platform::WindowHandle owner) {
    SaveSearchOptions(s, owner, false);
}

void SaveColumnSearchOptions(const GrepSettings& s, platform::WindowHandle owner) {
    SaveSearchOptions(s, owner, true);
}

void SaveResultColumnPositions(const GrepSettings& s, platform::WindowHandle owner) {
    // Written whole: the text column's end grows with the widest line and may pass four digits.
    std::vector<platform::IniWrite> w;
    for (int i = 0; i < 7; ++i)
        w.push_back({u"Setting", kPosKeys[i], Number(s.own.Pos[i])});
    Write(Text(s.grepIniPath), owner, 2133, w);
}

void SaveGrepDisplaySettings(const GrepSettings& s, platform::WindowHandle owner) {
    const GrepOwnSettings& o = s.own;
    // ColorToIni is the counterpart of the ColorFromIni used in ReadColor, so a saved colour is in
    // the form the next load expects.
    auto color = [](settings::ColorRgb c) { return Number(settings::ColorToIni(c)); };
    std::vector<platform::IniWrite> w = {
        {u"Font", u"FaceNameMain", std::u16string(Text(o.FaceNameMain))},
        {u"Font", u"FontSizeMain", settings::FormatFixedNumber(o.FontSizeMain, 4, 1)},
        {u"Font", u"FaceMainBold", Bit(o.FaceMainBold)},
        {u"Setting", u"Ligature", Bit(o.Ligature)},
        {u"Setting", u"MultiThread", Bit(o.MultiThread)},
        {u"Setting", u"Second", settings::FormatFixedNumber(o.Second, 5, 1)},
        {u"Setting", u"CheckSize", settings::FormatFixedNumber(o.CheckSize, 5, 0)},
        {u"GrepColor", u"Standard", color(o.Standard)},
        {u"GrepColor", u"Header", color(o.Header)},
        {u"GrepColor", u"HeaderBorder", color(o.HeaderBorder)},
        {u"GrepColor", u"FooterBorder", color(o.FooterBorder)},
        {u"GrepColor", u"Highlight", color(o.Highlight)},
        {u"GrepColor", u"Border", color(o.Border)},
    };
    Write(Text(s.grepIniPath), owner, 2133, w);
}

void SaveGrepStyleName(const GrepSettings& s, platform::WindowHandle owner) {
    Write(Text(s.grepIniPath), owner, 2134,
          {{u"Setting", u"StyleName", std::u16string(Text(s.own.StyleName))}});
}

void SaveGrepPalette(const GrepSettings& s, platform::WindowHandle owner) {
    std::vector<platform::IniWrite> w;
    for (int i = 0; i < 16; ++i) {
        std::u16string key = u"Palette" + std::u16string(i < 10 ? u"0" : u"") + platform::ToU16(i);
        w.push_back({u"GrepColor", key, Number(settings::ColorToIni(s.own.Palette[static_cast<size_t>(i)]))});
    }
    Write(Text(s.grepIniPath), owner, 2129, w);
}

} // namespace grep

namespace grep {

// A maximised window writes just its mark and leaves the stored size alone, so the file keeps the
// last normal size instead of the screen's. Otherwise the size is the difference of the edges:
// left 100 and right 900 give 800.
void SaveGrepWindowSize(const GrepSettings& s, platform::WindowHandle owner, bool maximised,
                        const platform::Rect& r) {
    if (maximised) {
        Write(Text(s.grepIniPath), owner, 2131, {{u"Setting", u"WindowMax", u"1"}});
        return;
    }
    Write(Text(s.grepIniPath), owner, 2131,
          {{u"Setting", u"WindowMax", u"0"},
           {u"Setting", u"WindowSizeX", Number(r.right - r.left)},
           {u"Setting", u"WindowSizeY", Number(r.bottom - r.top)}});
}

// Kept apart from the size, so a move can be stored alone. Left and top can be negative on a
// monitor left of or above the main one, and are written as they are.
void SaveGrepWindowPosition(const GrepSettings& s, platform::WindowHandle owner, const platform::Rect& r) {
    Write(Text(s.grepIniPath), owner, 2132,
          {{u"Setting", u"WindowPositionX", Number(r.left)}, {u"Setting", u"WindowPositionY", Number(r.top)}});
}

} // namespace grep
