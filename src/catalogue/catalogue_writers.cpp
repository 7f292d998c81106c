/*
 * Turns parts of the catalogue's settings and query state into lists of section, key and text, and
 * hands each list to the INI file in a single call through Write. Keys that belong to one window
 * go under the section WindowSection picks for the context; the rest go under fixed sections. The
 * window size and position writers take the new rectangle and update the settings as well, and
 * those values stay in memory even if the write fails. The other writers only read what they are
 * given, so the caller must store new values there first.
 */
#include "catalogue/catalogue_writers.h"

#include <vector>

#include "platform/base/last_error.h"
#include "platform/profile/ini_file.h"
#include "platform/ui/message_box.h"
#include "settings/error_box.h"
#include "settings/ini_writers.h"
#include "settings/numbers.h"

namespace catalogue {

namespace {

using Writes = std::vector<platform::IniWrite>;

// Any nonzero value is stored as "1", so a setting of 2 is written as "1".
std::u16string Switch(uint8_t on) {
    return on ? u"1" : u"0";
}

// Section and key are copied into strings of their own, so a key built inside a loop, as in
// SaveCatalogueColumnPositions, need not outlive the call.
void Add(Writes& w, std::u16string_view section, std::u16string_view key, std::u16string value) {
    w.push_back({std::u16string(section), std::u16string(key), std::move(value)});
}

void AddInt(Writes& w, std::u16string_view section, std::u16string_view key, int32_t value) {
    Add(w, section, key, settings::FormatIniInt(value));
}

// The place serves only the text of the error box. A false from WriteIniValues is passed on
// without a box here, so false does not tell the caller that the user has seen a message.
bool Write(std::u16string_view iniPath, const Writes& writes, int place, platform::WindowHandle owner) {
    if (!platform::EnsureIniFile(iniPath)) {
        // Read before the text is formatted and the box shown, since calls made there could
        // replace the code.
        uint32_t code = platform::GetLastError();
        platform::MessageBox(owner, settings::FormatErrorBoxText(u"構成ファイルが開けません", place, code),
                             kProgramName, platform::kMbIconWarning);
        return false;
    }
    return platform::WriteIniValues(iniPath, writes);
}

// Takes the geometry from the settings, not from the live window, and writes the size even when
// WindowMax is on, unlike SaveCatalogueWindowSize.
void AddWindowKeys(Writes& w, const CatalogueContext& c) {
    std::u16string_view win = WindowSection(c);
    const CatalogueSettings& s = c.settings;
    Add(w, win, u"WindowMax", Switch(s.windowMax));
    AddInt(w, win, u"WindowPositionX", s.windowPositionX);
    AddInt(w, win, u"WindowPositionY", s.windowPositionY);
    AddInt(w, win, u"WindowSizeX", s.windowSizeX);
    AddInt(w, win, u"WindowSizeY", s.windowSizeY);
}

} // namespace

bool WriteCatalogueSettingsExport(const CatalogueContext& c, platform::WindowHandle owner) {
    const CatalogueSettings& s = c.settings;
    Writes w;
    Add(w, u"Font", u"FaceNameMain", s.faceNameMain);
    Add(w, u"Font", u"FontSizeMain", settings::FormatFixedNumber(s.fontSizeMain, 4, 1));
    AddInt(w, u"Font", u"AntiAliasing", s.antiAliasing);
    Add(w, u"Font", u"FaceMainBold", Switch(s.faceMainBold));
    Add(w, u"Setting", u"RubiAuthor", Switch(s.rubyAuthor));
    Add(w, u"Setting", u"RubiProduct", Switch(s.rubyProduct));
    AddWindowKeys(w, c);
    AddInt(w, u"Setting", u"DpiPreset", s.dpiPreset);
    Add(w, u"Setting", u"DpiX", settings::FormatFixedNumber(s.dpiX, 9, 5));
    Add(w, u"Setting", u"DpiY", settings::FormatFixedNumber(s.dpiY, 9, 5));
    AddInt(w, u"Setting", u"NewProductDay", s.newProductDay);
    Add(w, u"Setting", u"VendaloreDownload", Switch(s.vendaloreDownload));
    // The success box below must not appear after a failed write, so both kinds of failure leave
    // here.
    if (!Write(c.iniPath, w, 2128, owner)) return false;
    platform::MessageBox(owner, u"初期設定ファイルを出力しました!", kProgramName, platform::kMbIconInformation);
    return true;
}

bool SaveCatalogueWindowSize(CatalogueContext& c, platform::WindowHandle owner, bool maximised,
                             const platform::Rect& r) {
    Writes w;
    std::u16string_view win = WindowSection(c);
    c.settings.windowMax = maximised ? 1 : 0;
    // A maximised window stores only the switch: its rectangle would otherwise replace the normal
    // size, which stays as it was in the settings and in the file.
    if (maximised) {
        Add(w, win, u"WindowMax", u"1");
    } else {
        // Extents, not corners: left 100 and right 900 give a WindowSizeX of 800.
        c.settings.windowSizeX = r.right - r.left;
        c.settings.windowSizeY = r.bottom - r.top;
        Add(w, win, u"WindowMax", u"0");
        AddInt(w, win, u"WindowSizeX", c.settings.windowSizeX);
        AddInt(w, win, u"WindowSizeY", c.settings.windowSizeY);
    }
    return Write(c.iniPath, w, 2131, owner);
}

// Has no maximised case of its own: whatever corner is passed replaces the stored one, so the
// caller decides when a position is worth keeping.
bool SaveCatalogueWindowPosition(CatalogueContext& c, platform::WindowHandle owner, const platform::Rect& r) {
    c.settings.windowPositionX = r.left;
    c.settings.windowPositionY = r.top;
    Writes w;
    AddInt(w, WindowSection(c), u"WindowPositionX", r.left);
    AddInt(w, WindowSection(c), u"WindowPositionY", r.top);
    return Write(c.iniPath, w, 2132, owner);
}

bool SaveCatalogueColumnPositions(const CatalogueContext& c, platform::WindowHandle owner) {
    Writes w;
    for (int i = 0; i < 10; ++i) {
        // Keys count from one and are padded to two digits: i = 0 gives Pos01, i = 8 gives Pos09
        // and i = 9 gives Pos10.
        std::u16string key = u"Pos" + std::u16string(i + 1 < 10 ? u"0" : u"") + settings::FormatIniInt(i + 1);
        AddInt(w, WindowSection(c), key, c.settings.columnPositions[i]);
    }
    return Write(c.iniPath, w, 2133, owner);
}

// Stored under Setting rather than the window's section, so the INI file holds one style name
// whatever WindowSection returns.
bool SaveCatalogueStyleName(const CatalogueContext& c, platform::WindowHandle owner) {
    Writes w;
    Add(w, u"Setting", u"StyleName", c.settings.styleName);
    return Write(c.iniPath, w, 2134, owner);
}

// Takes a path and settings instead of a context, so settings held outside a context can be saved
// too. The path is written even when FolderAssign is off.
bool SaveDownloadFolderSettings(std::u16string_view iniPath, const CatalogueSettings& s,
                                platform::WindowHandle owner) {
    Writes w;
    Add(w, u"Setting", u"FolderAssign", Switch(s.folderAssign));
    Add(w, u"Setting", u"FolderPath", s.folderPath);
    return Write(iniPath, w, 2135, owner);
}

bool SaveNarrowingQueryState(const CatalogueContext& c, const CatalogueQueryState& q, platform::WindowHandle owner) {
    Writes w;
    std::u16string_view win = WindowSection(c);
    Add(w, win, u"QueryNewKana", Switch(q.queryNewKana));
    AddInt(w, win, u"QuerySelect", q.querySelect);
    AddInt(w, win, u"QueryAuthorType", q.queryAuthorType);
    Add(w, win, u"QueryString", q.queryString);
    // Replaces a kind "1" to "3" left by SaveKind, marking the stored query as a narrowing one;
    // CategoryParm keeps its old text.
    Add(w, win, u"CategoryQuery", u"0");
    AddInt(w, win, u"AuthorId", q.authorId);
    return Write(c.iniPath, w, 2136, owner);
}

namespace {
// Shared by the three writers below, which differ only in the kind: "1" category, "2" new works,
// "3" access ranking. The keys of the narrowing query are not touched, so its last values remain
// in the file.
bool SaveKind(const CatalogueContext& c, const CatalogueQueryState& q, platform::WindowHandle owner,
              const char16_t* kind) {
    Writes w;
    Add(w, WindowSection(c), u"CategoryParm", q.categoryParm);
    Add(w, WindowSection(c), u"CategoryQuery", kind);
    return Write(c.iniPath, w, 2137, owner);
}
} // namespace

bool SaveCategoryQueryState(const CatalogueContext& c, const CatalogueQueryState& q, platform::WindowHandle owner) {
    return SaveKind(c, q, owner, u"1");
}
bool SaveNewWorksQueryState(const CatalogueContext& c, const CatalogueQueryState& q, platform::WindowHandle owner) {
    return SaveKind(c, q, owner, u"2");
}
bool SaveAccessRankingQueryState(const CatalogueContext& c, const CatalogueQueryState& q,
                                 platform::WindowHandle owner) {
    return SaveKind(c, q, owner, u"3");
}

bool SaveCatalogueCategoryDialogPosition(const CatalogueContext& c, platform::WindowHandle owner) {
    Writes w;
    AddInt(w, WindowSection(c), u"CategoryDlgPosX", c.settings.categoryDlgPosX);
    AddInt(w, WindowSection(c), u"CategoryDlgPosY", c.settings.categoryDlgPosY);
    return Write(c.iniPath, w, 2138, owner);
}

bool SaveCatalogueNavBarPosition(const CatalogueContext& c, platform::WindowHandle owner) {
    Writes w;
    AddInt(w, WindowSection(c), u"NavigationBarPosX", c.settings.navigationBarPosX);
    AddInt(w, WindowSection(c), u"NavigationBarPosY", c.settings.navigationBarPosY);
    return Write(c.iniPath, w, 2138, owner);
}

// Kept apart from the position, so switching the bar off or on leaves its stored coordinates
// unchanged.
bool SaveCatalogueNavBarSwitch(const CatalogueContext& c, platform::WindowHandle owner) {
    Writes w;
    Add(w, WindowSection(c), u"NavigationBar", Switch(c.settings.navigationBar));
    return Write(c.iniPath, w, 2143, owner);
}

} // namespace catalogue
