/*
 * Turns the command line and the INI file into the state the catalogue windows run on, with small
 * helpers for the download folder and message boxes. InitCatalogueContext goes first: it parses
 * the command line, derives the paths from the program's folder, opens a named mutex and clears
 * the state flags. LoadCatalogueSettings and LoadCatalogueQueryState come after it, because they
 * need iniPath, and mode picks the INI section of the per-window keys. Both read through a
 * short-lived Reader that applies defaults and length limits. ReloadFolderSettings later refreshes
 * just the two fields by which CurrentDownloadFolder decides.
 */
#include "catalogue/catalogue_context.h"

#include <cwchar>
#include <string>

#include "platform/base/command_line.h"
#include "platform/base/strings.h"
#include "platform/base/version.h"
#include "platform/fs/files.h"
#include "platform/ipc/named_mutex.h"
#include "platform/profile/ini_file.h"
#include "platform/ui/message_box.h"
#include "settings/command_line.h"
#include "settings/numbers.h"

namespace catalogue {

namespace {

// Limits a text to n UTF-16 units, not characters; a shorter text comes back unchanged.
std::u16string Cut(std::u16string text, size_t n) {
    if (text.size() > n) text.resize(n);
    return text;
}

// Typed access to one loaded INI file. It holds a reference, so the IniFile must outlive it; the
// callers keep both as locals of the same function.
struct Reader {
    const platform::IniFile& ini;
    int32_t Int(std::u16string_view section, std::u16string_view key, int32_t def) const {
        return ini.GetInt(section, key, def);
    }
    // Only the exact value 1 counts as on: 2 or -1 in the file reads as 0. The default goes
    // through the same test.
    uint8_t Switch(std::u16string_view section, std::u16string_view key, int32_t def) const {
        return ini.GetInt(section, key, def) == 1 ? 1 : 0;
    }
    std::u16string Text(std::u16string_view section, std::u16string_view key, std::u16string_view def,
                        size_t n) const {
        // The limits apply to the default as well as to a stored value, so no result is longer
        // than n.
        return Cut(Cut(ini.GetString(section, key, def), 1023), n);
    }
    // Read as text and parsed afterwards, which is why the defaults are passed as strings such as
    // "10.5".
    double Decimal(std::u16string_view section, std::u16string_view key, std::u16string_view def) const {
        return settings::ParseDecimal(Text(section, key, def, 1023));
    }
};

} // namespace

bool IsIndexWindow(const CatalogueContext& context) {
    return context.mode == kIndexMode;
}

// Every mode other than kIndexMode lands in "Bookshelf", including an unknown number from the
// command line.
std::u16string_view WindowSection(const CatalogueContext& context) {
    return IsIndexWindow(context) ? u"Index" : u"Bookshelf";
}

void ParseCatalogueCommandLine(std::u16string_view line, std::u16string& programPath, std::u16string& iniPath,
                               int16_t& mode) {
    size_t rest = 0;
    if (!line.empty() && line[0] == u'"') {
        // The search starts at 1 to skip the opening quote. For "D:/a b/v" -896 with its quotes,
        // close is 9, the path is the 8 units from index 1, and rest is 10. With no closing quote
        // the whole remainder is the path, and rest stops at the end of the line, so no mode is
        // found.
        size_t close = line.find(u'"', 1);
        if (close == std::u16string_view::npos) close = line.size();
        programPath = platform::CommandLineArgument(line.substr(1, close - 1));
        rest = std::min(line.size(), close + 1);
    } else {
        size_t blank = line.find(u' ');
        if (blank == std::u16string_view::npos) blank = line.size();
        programPath = line.substr(0, blank);
        rest = blank;
    }
    // The unpacking of an archive changes the current folder, so a path relative to the starting folder
    // would put the settings, databases and downloads into that folder afterwards.
    programPath = platform::AbsoluteProgramPath(programPath);
    // Has to follow the step that makes the path absolute, because the INI path is derived from
    // that result.
    iniPath = settings::ReplaceProgramExtension(programPath, u"ini");
    // Set before the search so that the early return below leaves a valid mode.
    mode = kIndexMode;
    // Searching from rest keeps a hyphen inside the program path, as in "my-books/v", from being
    // taken for the start of the mode.
    size_t dash = line.find(u'-', rest);
    if (dash == std::u16string_view::npos) return;
    // At most nine digits, so that the number cannot overflow.
    std::u16string_view digits = line.substr(dash + 1);
    // A second '-' ends the number, so "-896-5" gives 896.
    size_t end = digits.find(u'-');
    digits = digits.substr(0, std::min<size_t>(end == std::u16string_view::npos ? digits.size() : end, 9));
    int32_t value = platform::ParseLeadingInt(digits);
    mode = static_cast<int16_t>(value);
}

void BuildCataloguePaths(CatalogueContext& c, std::u16string_view commandLine) {
    ParseCatalogueCommandLine(commandLine, c.programPath, c.iniPath, c.mode);
    // The folder keeps its trailing slash, so names are appended directly: "D:/Apps/v" gives
    // "D:/Apps/" and then "D:/Apps/Index/". Without a slash the folder is empty and the paths are
    // relative to the current folder.
    size_t slash = c.programPath.rfind(u'/');
    std::u16string folder =
        slash == std::u16string::npos ? std::u16string() : c.programPath.substr(0, slash + 1);
    std::u16string index = folder + u"Index/";
    if (!platform::IsDirectory(index)) platform::CreateDirectory(index);
    c.indexArchivePath = index + u"AozoraIndex.zip";
    c.viewerPath = folder + u"RektaViewer";
    c.grepPath = folder + u"kibGrep";
    c.catalogueDatabasePath = folder + u"Vendalore.db";
    c.pageCountDatabasePath = folder + std::u16string(kPageCountFileName);
    c.historyDatabasePath = folder + u"RektaViewer.db";
    c.downloadFolder = folder + u"Download/";
    if (!platform::IsDirectory(c.downloadFolder)) platform::CreateDirectory(c.downloadFolder);
    c.helpPath = folder + u"Help/青空ヴェンダロア.html";
}

CatalogueContext& InitCatalogueContext(CatalogueContext& c) {
    return InitCatalogueContext(c, platform::CommandLine());
}

CatalogueContext& InitCatalogueContext(CatalogueContext& c, std::u16string_view commandLine) {
    BuildCataloguePaths(c, commandLine);
    // A handle already held is kept, so a repeated call does not open the mutex again. If opening
    // fails, initMutex stays empty and initialisation goes on. On success the context owns the
    // handle.
    if (!c.initMutex) {
        if (auto mutex = platform::NamedMutex::Open(u"REKTAVIEWER_INIT_MUTEX"))
            c.initMutex = settings::OpaqueHandle::Own(std::move(mutex));
    }
    c.singleWindow = 0;
    c.closing = c.sizing = c.busy = c.closeRequested = c.dialogOpen = c.closePending = c.endingSession =
        c.cancelRequested = 0;
    return c;
}

// Needs iniPath and mode from BuildCataloguePaths. Keys read with win belong to the index or
// bookshelf window alone; the other sections are shared by both.
bool LoadCatalogueSettings(CatalogueContext& c, double dpi) {
    platform::IniFile file = platform::IniFile::Load(c.iniPath);
    Reader r{file};
    CatalogueSettings& s = c.settings;
    std::u16string_view win = WindowSection(c);
    // Version 6.3 is Windows 8.1, which ships with 游ゴシック and 游明朝; older systems get メイリオ. This
    // affects only the defaults of the main font and the style.
    bool modern = platform::IsWindowsVersionOrGreater(6, 3);
    s.stamp = kSettingsStamp;
    s.rubyAuthor = r.Switch(u"Setting", u"RubiAuthor", 1);
    s.rubyProduct = r.Switch(u"Setting", u"RubiProduct", 1);
    s.charset = r.Text(u"Font", u"Charset", u"日本語", 31);
    s.faceNameMain = r.Text(u"Font", u"FaceNameMain", modern ? u"游ゴシック" : u"メイリオ", 31);
    s.fontSizeMain = r.Decimal(u"Font", u"FontSizeMain", u"10.5");
    s.faceMainBold = r.Switch(u"Font", u"FaceMainBold", 0);
    s.antiAliasing = static_cast<int16_t>(r.Int(u"Font", u"AntiAliasing", 0));
    s.font3Rate = r.Decimal(u"Setting", u"Font3Rate", u"60.0");
    s.dpiX = r.Decimal(u"Setting", u"DpiX", u"96.0");
    s.dpiY = r.Decimal(u"Setting", u"DpiY", u"96.0");
    s.dpiPreset = static_cast<int16_t>(r.Int(u"Setting", u"DpiPreset", 0));
    s.styleName = r.Text(u"Setting", u"StyleName",
                         modern ? u"青空 縦 見開 @游明朝 40桁17行 全" : u"青空 縦 見開 @メイリオ 12", 64);
    s.windowMax = r.Switch(win, u"WindowMax", 1);
    s.windowPositionX = r.Int(win, u"WindowPositionX", 0);
    s.windowPositionY = r.Int(win, u"WindowPositionY", 0);
    s.windowSizeX = r.Int(win, u"WindowSizeX", 800);
    s.windowSizeY = r.Int(win, u"WindowSizeY", 600);
    // Default positions of Pos02 to Pos10 at 144 dpi, scaled to the screen. At 96 dpi, 230 becomes
    // 230 * 96 / 144 = 153 after truncation, and 1790 becomes 1193. Pos01 has no entry here and
    // defaults to 0, hence the index i - 1 below.
    static constexpr int kColumnSteps[9] = {230, 315, 950, 1080, 1260, 1400, 1500, 1660, 1790};
    for (int i = 0; i < 10; ++i) {
        // Pads to two digits: i = 8 gives "Pos09", i = 9 gives "Pos10".
        std::u16string key = u"Pos" + std::u16string(i + 1 < 10 ? u"0" : u"") + platform::ToU16(i + 1);
        int32_t def = i == 0 ? 0 : static_cast<int32_t>(dpi * kColumnSteps[i - 1] / 144.0);
        s.columnPositions[i] = r.Int(win, key, def);
    }
    s.encodeFix = r.Switch(u"Encode", u"EncodeFix", 0);
    s.fixedEncode = static_cast<int16_t>(r.Int(u"Encode", u"FixedEncode", 0));
    // The order fixes the meaning of each index in detectionSwitches, so a key must not be moved
    // without changing whoever reads the array.
    static constexpr const char16_t* kSwitchKeys[11] = {u"SJIS",    u"EUCJP",   u"JIS",    u"UTF8",
                                                        u"UTF16LE", u"UTF16BE", u"UTF7",   u"CP1252",
                                                        u"UHC",     u"UTF32LE", u"UTF32BE"};
    for (int i = 0; i < 11; ++i)
        s.detectionSwitches[i] = r.Switch(u"Encode", kSwitchKeys[i], 1);
    static constexpr const char16_t* kRateKeys[5] = {u"UTF7_Rate", u"JIS_Rate", u"EUCJP_Rate", u"UHC_Rate",
                                                     u"CP1252_Rate"};
    // Runs parallel to kRateKeys, and both follow the index order of detectionRates; change the
    // three together.
    static constexpr const char16_t* kRateDefaults[5] = {u"6.5", u"0.0", u"2.0", u"2.0", u"0.01"};
    for (int i = 0; i < 5; ++i)
        s.detectionRates[i] = r.Decimal(u"Encode", kRateKeys[i], kRateDefaults[i]);
    s.checkSize = platform::ParseLeadingInt(r.Text(u"Encode", u"CheckSize", u"64", 1023));
    s.maxDownloadX = r.Int(u"Setting", u"MaxDownloadX", 3);
    if (s.maxDownloadX > 3) s.maxDownloadX = 3;
    s.folderAssign = r.Switch(u"Setting", u"FolderAssign", 0);
    s.folderPath = r.Text(u"Setting", u"FolderPath", u"", 511);
    s.categoryDlgPosX = r.Int(win, u"CategoryDlgPosX", -9999);
    s.categoryDlgPosY = r.Int(win, u"CategoryDlgPosY", -9999);
    s.navigationBarPosX = r.Int(win, u"NavigationBarPosX", -9999);
    s.navigationBarPosY = r.Int(win, u"NavigationBarPosY", -9999);
    s.navigationBar = r.Switch(win, u"NavigationBar", 1);
    s.vendaloreDownload = r.Switch(u"Setting", u"VendaloreDownload", 1);
    s.newProductDay = r.Int(u"Setting", u"NewProductDay", 30);
    s.indexServer = r.Text(u"Setting", u"IndexServer", kDefaultIndexServer, 511);
    s.pageCountServer = r.Text(u"Setting", u"PageCountServer", u"", 511);
    // A download always has a deadline: a value out of range takes the default.
    auto seconds = [&](std::u16string_view key, int32_t def) {
        // An out-of-range value is replaced, not clamped: an IndexDownloadSeconds of 7200 gives
        // 120, not 3600, and 0 gives 120 as well.
        int32_t v = r.Int(u"Setting", key, def);
        return v >= 1 && v <= kMaxDownloadSeconds ? v : def;
    };
    s.indexDownloadSeconds = seconds(u"IndexDownloadSeconds", kDefaultIndexDownloadSeconds);
    s.workDownloadSeconds = seconds(u"WorkDownloadSeconds", kDefaultWorkDownloadSeconds);
    return s.vendaloreDownload != 0;
}

// Fills every field of q except mainWindow, which keeps the caller's value. Depends on iniPath and
// mode being set.
void LoadCatalogueQueryState(const CatalogueContext& c, CatalogueQueryState& q) {
    platform::IniFile file = platform::IniFile::Load(c.iniPath);
    Reader r{file};
    std::u16string_view win = WindowSection(c);
    q.queryNewKana = r.Switch(win, u"QueryNewKana", 0);
    q.queryAuthorType = static_cast<int16_t>(r.Int(win, u"QueryAuthorType", 0));
    q.querySelect = static_cast<int16_t>(r.Int(win, u"QuerySelect", 0));
    q.queryString = r.Text(win, u"QueryString", u"", 1000);
    q.categoryParm = r.Text(win, u"CategoryParm", u"%", 5);
    int32_t kind = r.Int(win, u"CategoryQuery", 0);
    // The range is tested on the 32-bit value before narrowing; otherwise 65537 would wrap to 1
    // and pass as a category query.
    q.categoryQuery = static_cast<int16_t>(kind >= 0 && kind <= 3 ? kind : 0);
    q.authorId = r.Int(win, u"AuthorId", -1);
}

// Loads the file afresh but leaves all other settings as they are in memory. Key names, defaults
// and the 511 limit must match those in LoadCatalogueSettings.
void ReloadFolderSettings(CatalogueContext& c) {
    platform::IniFile file = platform::IniFile::Load(c.iniPath);
    Reader r{file};
    c.settings.folderAssign = r.Switch(u"Setting", u"FolderAssign", 0);
    c.settings.folderPath = r.Text(u"Setting", u"FolderPath", u"", 511);
}

// The result ends in '/' on both branches, so a file name can be appended: "D:/Books" gives
// "D:/Books/". The test for an empty path also protects the call to back().
std::u16string CurrentDownloadFolder(const CatalogueSettings& s, const CatalogueContext& c) {
    if (s.folderAssign && !s.folderPath.empty()) {
        std::u16string folder = s.folderPath;
        if (folder.back() != u'/') folder += u'/';
        return folder;
    }
    return c.downloadFolder;
}

void ShowCatalogueSqlError(platform::WindowHandle owner, std::string_view text, int place, int code) {
    std::string line =
        std::string(text) + " Place=" + std::to_string(place) + " LastCode=" + std::to_string(code);
    // The limit counts bytes of the whole line, message and numbers together, and is applied
    // before the conversion to UTF-16.
    if (line.size() > 999) line.resize(999);
    platform::MessageBox(owner, platform::Utf8ToUtf16(line), u"RektaViewer", platform::kMbIconWarning);
}

// Passes on the box's result, so a caller whose flags show several buttons can tell which one was
// chosen.
int ShowCatalogueMessage(platform::WindowHandle owner, std::u16string_view text, uint32_t flags) {
    return platform::MessageBox(owner, text, kProgramName, flags);
}

bool EndsWithZip(std::u16string_view path) {
    // At least five units means a bare ".zip" is refused, while "a.zip" and "A.ZIP" are accepted.
    return path.size() >= 5 && platform::EndsWithNoCase(path, u".zip");
}

} // namespace catalogue
