// The viewer's menus and switches pinned whole: in each state a user reaches (a text at its first,
// middle and last page, an archive, an HTML page, the clipboard, the scrapbook, full screen, each tool
// window, back and forward, a long operation) every item of the menu bar and of the context menu (its
// id, greyed, checked, text) and the key table's enabled column; and for each command that switches a
// setting, every field of the window settings, the shared settings and the window's flags it changes. A
// slip that greys, checks or switches the wrong thing changes some row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../settings/support/zip_maker.h"
#include "../support/property_sheet_driver.h"
#include "../support/text_digest.h"
#include "pageview/page_view.h"
#include "pageview/view_position.h"
#include "platform/base/strings.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "resources/aozora_sheet.h"
#include "resources/display_sheet.h"
#include "resources/encoding_dialog.h"
#include "settings/instance_map.h"
#include "settings/scale_context.h"
#include "settings/style_settings.h"
#include "support/fresh_folder_window.h"
#include "support/viewer_fixture.h"
#include "viewer/key_binding_file.h"
#include "viewer/main_window.h"
#include "viewer/private_messages.h"
#include "viewer/view_layout.h"

using namespace viewer;
namespace ui = platform::ui;
using rekta::testing::DigestText;
using rekta::testing::PrintPinnedValues;
using rekta::testing::TextDigest;
using testviewer::Literal;

namespace {

// ---- Menus and key rows -------------------------------------------------------------------------

struct MenuCapture {
    std::vector<std::string> items; // one line per item, in the order of `flags` without brackets
    std::string flags;              // per item: '-' separator, '.' plain, 'g' greyed, 'c' checked, 'G' both;
                                    // a submenu's items follow its own in brackets
    std::string keys;               // per key row: '1', '0' or '-' (suspended)
    // These totals cover both menus and each submenu. An item that is greyed and checked at once
    // has the letter 'G' and adds to both, so the totals need not agree with a count of 'g' and
    // 'c' letters.
    int greyed = 0, checked = 0;
    // Taken over the item lines and the key string, not over `flags`, since each item line already
    // carries its own letter. It is what notices a changed text or id.
    uint64_t digest = 0;
};

// Replaces each mention of the test's folder with a fixed word, so that a path shown in a menu
// gives the same digest whatever folder the test ran in. The text is taken by value and edited in
// place.
std::u16string Normalised(std::u16string text, const std::u16string& folder) {
    // The test for an empty folder has to come first: searching for an empty string succeeds at
    // position 0 each time, and the loop would not end.
    for (size_t at; !folder.empty() && (at = text.find(folder)) != std::u16string::npos;)
        text.replace(at, folder.size(), u"<dir>");
    return text;
}

// The recent files opened within one second of each other share their stored time, so their order
// is not the program's to keep: they are pinned as a sorted list without their positions.
void SortRecentFiles(std::vector<std::string>& items, size_t from) {
    // Rewrites everything from `from` to the end of the list, so it has to run directly after the
    // recent submenu was walked, while its items are still the last ones.
    for (size_t i = from; i < items.size(); ++i) {
        std::string& line = items[i];
        // Walk writes a line as path, id, flag and text with single spaces between, and only the
        // text can hold further spaces, so the text starts after the third. In "bar/0/9/0 5 . &1
        // x" the spaces are at 9, 11 and 13, so the text starts at 14 and the flag letter is at 14
        // - 2 = 12.
        const size_t text = line.find(' ', line.find(' ', line.find(' ') + 1) + 1) + 1;
        std::string name = line.substr(text);
        // Drops a numbering of the form "&1 ", which tells the position just as the path does.
        // Only a single character between '&' and the space is matched; other texts stay whole.
        if (name.size() > 3 && name[0] == '&' && name[2] == ' ') name.erase(0, 3);
        // Path and id are left out because both depend on the position; the flag letter is kept,
        // so greying or checking a recent file still changes the digest. The example above becomes
        // "recent . x".
        line = "recent " + line.substr(text - 2, 1) + " " + name;
    }
    std::sort(items.begin() + static_cast<std::ptrdiff_t>(from), items.end());
}

// Walks a menu depth first and appends to `out`, so one capture can gather several menus in turn.
// `path` names the place reached so far, and `recent` is the handle of the one submenu whose lines
// are sorted afterwards.
void Walk(ui::MenuHandle menu, const std::string& path, const std::u16string& folder, ui::MenuHandle recent,
          MenuCapture& out) {
    const int n = ui::GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        // Asked by position, since separators and submenus have no command id of their own by
        // which they could be looked up.
        const int32_t state = ui::GetMenuState(menu, static_cast<uint32_t>(i), ui::MF_BYPOSITION);
        const ui::MenuHandle sub = ui::GetSubMenu(menu, i);
        // A submenu's state carries its item count above the low byte.
        const bool separator = !sub && (state & ui::MF_SEPARATOR) != 0;
        const bool grey = (state & ui::MF_GRAYED) != 0, check = (state & ui::MF_CHECKED) != 0;
        // The separator test comes first, so a separator is written '-' whatever its other bits
        // say. 'G' has to be tried before 'g' and 'c', or an item with both states would show only
        // one of them.
        out.flags += separator ? '-' : grey && check ? 'G' : grey ? 'g' : check ? 'c' : '.';
        out.greyed += grey;
        out.checked += check;
        // Positions count from 0 and include separators: "bar/0/3" is the fourth entry of the
        // first menu on the bar. Inserting an item therefore changes the lines of those after it
        // as well.
        const std::string at = path + "/" + std::to_string(i);
        const std::string text = platform::Utf16ToUtf8(
            Normalised(ui::GetMenuString(menu, static_cast<uint32_t>(i), ui::MF_BYPOSITION), folder));
        // `flags.back()` is this item's own letter only as long as no bracket has been added, so
        // the line is built before the submenu below is opened.
        out.items.push_back(at + " " + std::to_string(ui::GetMenuItemID(menu, i)) + " " +
                            std::string(1, out.flags.back()) + " " + text);
        if (sub) {
            out.flags += '[';
            // Remembers where the submenu's lines begin. The submenu's own line is already in the
            // list and lies before this index, so sorting leaves it alone.
            const size_t first = out.items.size();
            Walk(sub, at, folder, recent, out);
            if (sub == recent) SortRecentFiles(out.items, first);
            out.flags += ']';
        }
    }
}

// Takes a snapshot of both menus and the key table. The menus come from the handles kept in the
// state, not from the window, because in full screen the window has no menu bar attached while the
// main menu still exists and carries its check marks.
MenuCapture CaptureMenus(const MainWindowState& s, const std::u16string& folder) {
    MenuCapture out;
    if (s.mainMenu) Walk(s.mainMenu, "bar", folder, s.recentMenu, out);
    // Written even when one of the menus is missing, so the bar's letters and the context menu's
    // letters cannot run together.
    out.flags += '|';
    if (s.contextPopup) Walk(s.contextPopup, "context", folder, s.recentMenu, out);
    // Writes one character per row in table order, which lets CheckMenus turn an index in this
    // string back into a command id. A value other than 1, 0 or -1 becomes '?', so it shows as a
    // difference and is not counted as one of the known states.
    for (const frame::CommandKeyRow& row : CommandKeyTable())
        out.keys += row.enabled == 1 ? '1' : row.enabled == 0 ? '0' : row.enabled == -1 ? '-' : '?';
    // The line break after each item makes the borders between items count: "ab" then "c" gives
    // other bytes than "a" then "bc". The key string goes in last, closed the same way.
    TextDigest d;
    for (const std::string& line : out.items) {
        d.AddBytes(line.data(), line.size());
        d.AddBytes("\n", 1);
    }
    d.AddBytes(out.keys.data(), out.keys.size());
    d.AddBytes("\n", 1);
    out.digest = d.value();
    return out;
}

// The expected capture of one state. The order of the members is the order in which MenuRow writes
// them, so a printed row can be pasted into the table as it is; change both together.
struct PinnedMenus {
    const char* name;
    int items, greyed, checked;
    const char* flags;
    const char* keys;
    uint64_t digest;
};

// Writes a capture as an initialiser for kPinnedMenus. The name goes between plain quotes without
// escaping, so a state's name must not contain a quote or a backslash.
std::string MenuRow(const char* name, const MenuCapture& got) {
    std::ostringstream row;
    row << "    {\"" << name << "\", " << got.items.size() << ", " << got.greyed << ", " << got.checked
        << ",\n     " << Literal(got.flags) << ",\n     " << Literal(got.keys) << ",\n     "
        << DigestText(got.digest) << "},";
    return row.str();
}

// Says nothing when digest, flags and keys all agree. Otherwise it reports a single failure
// holding the new row and the items or key rows that differ. The three counts are not compared
// here; the test does that itself.
void CheckMenus(const PinnedMenus& want, const MenuCapture& got) {
    SCOPED_TRACE(want.name);
    const std::string row = MenuRow(want.name, got);
    // Stands before the early return so that a printing run gives a row for matching states too,
    // and the table can be replaced as a whole.
    if (PrintPinnedValues()) std::printf("%s\n", row.c_str());
    if (got.digest == want.digest && got.flags == want.flags && got.keys == want.keys) return;
    std::ostringstream why;
    why << "the menus changed; new row:\n" << row << "\n";
    const std::string wantFlags = want.flags, wantKeys = want.keys;
    // Letters can be compared place by place only while the strings are equally long. After an
    // added or removed item all later letters are shifted, so the other branch lists the items as
    // they are now.
    if (wantFlags.size() == got.flags.size()) {
        // `i` runs over the letters and `item` over the lines; brackets and '|' have no line, so
        // they are skipped without advancing `item`. In ".[g]|." the letters at 0, 2 and 5 belong
        // to items 0, 1 and 2.
        for (size_t i = 0, item = 0; i < got.flags.size(); ++i) {
            const char c = got.flags[i];
            if (c == '[' || c == ']' || c == '|') continue;
            if (c != wantFlags[i]) why << "  " << got.items[item] << "  (was '" << wantFlags[i] << "')\n";
            ++item;
        }
    } else {
        why << "  the items are now:\n";
        for (const std::string& line : got.items)
            why << "  " << line << "\n";
    }
    // Stops at the shorter string, so a table that grew or shrank is compared only over the common
    // rows; the full key string can be read in the new row above.
    for (size_t i = 0; i < got.keys.size() && i < wantKeys.size(); ++i)
        if (got.keys[i] != wantKeys[i])
            why << "  key row " << i << " (command " << CommandKeyTable()[i].commandId << "): '"
                << got.keys[i] << "' was '" << wantKeys[i] << "'\n";
    // With flags and keys equal, only the digest can have differed. It cannot tell which line
    // changed, so all of them are listed.
    if (got.flags == wantFlags && got.keys == wantKeys) {
        why << "  only texts or ids changed; the items are now:\n";
        for (const std::string& line : got.items)
            why << "  " << line << "\n";
    }
    // A non-fatal failure, so the test goes on and reports the remaining states in the same run.
    ADD_FAILURE() << why.str();
}

// ---- Settings and flags -------------------------------------------------------------------------

struct FieldRef {
    const char* name;
    // Place and length in bytes within the record, which lets one routine copy members of
    // different types without knowing them.
    size_t offset, size;
};

// clang-format off
#define W(f) FieldRef{#f, offsetof(settings::WindowSettings, f), sizeof(settings::WindowSettings::f)}
// The list is kept by hand. A member of WindowSettings that is not named here is not captured, and
// a command changing it would go unnoticed, so new members belong here as well. The order counts
// too: it decides the order of the names in `changed` and of the bytes in each digest.
const FieldRef kWindowFields[] = {
    W(versionStamp), W(PageSizeSel), W(PageUnit), W(PageSizeX), W(PageSizeY), W(PageMargineLeft),
    W(PageMargineTop), W(PageMargineRight), W(PageMargineBottom), W(writingDirection), W(PageWay),
    W(Pattern), W(PageNumberPosition), W(IntervalX), W(IntervalY), W(PageNumber), W(gap81), W(Charset),
    W(FaceNameMain), W(FaceNameRuler), W(FaceNamePageN), W(FaceNameSub), W(FaceNamePole),
    W(FaceNameDotmark), W(FaceNameOdorizi), W(gap594), W(FontSizeMain), W(FontSizeRuler),
    W(FontSizePageN), W(FontSizePole), W(Font2Rate), W(Font3Rate), W(Font4Rate), W(Font5Rate),
    W(FaceMainBold), W(FaceSubBold), W(FacePoleBold), W(FaceDotmarkBold), W(FaceOdoriziBold),
    W(Kerning), W(KerningScope), W(Spacing), W(AntiAliasing), W(AntiAliasingSub), W(AntiAliasingPole),
    W(AntiAliasingOdorizi), W(UnitI), W(UnitG), W(Indent), W(LPos), W(RPos), W(BeforeL), W(AfterL),
    W(Feed), W(TabWidth), W(FeedType), W(StyleRun), W(UnitT), W(RulerTop), W(RulerLeft), W(Return),
    W(Tab), W(PageFrame), W(AreaSeparator), W(Aozora), W(Wordwrap), W(KinsokuCheck), W(gap759),
    W(KinsokuT), W(KinsokuH), W(KinsokuB), W(Yokofont), W(Cache), W(Separate), W(Rubi), W(Dotmark),
    W(Linemark), W(RubiCentering), W(gap1790), W(RubiAdjust), W(DotmarkAdjust), W(LinemarkAdjust),
    W(DpiX), W(DpiY), W(DpiPreset), W(WindowMax), W(gap1835), W(WindowPositionX), W(WindowPositionY),
    W(WindowSizeX), W(WindowSizeY), W(EncodeFix), W(gap1853), W(FixedEncode), W(SJIS), W(EUCJP), W(JIS),
    W(UTF8), W(UTF16LE), W(UTF16BE), W(UTF7), W(CP1252), W(UHC), W(UTF32LE), W(UTF32BE), W(gap1867),
    W(UTF7_Rate), W(JIS_Rate), W(EUCJP_Rate), W(UHC_Rate), W(CP1252_Rate), W(CheckSize), W(WordUnit),
    W(Uppercase), W(RegularExpression), W(AutoClose), W(Title), W(Picture), W(Hashira),
    W(AozoraComment), W(IgnoredNote), W(gap1923), W(HashiraHoseiX), W(HashiraHoseiY), W(LogSequence),
    W(MouseWheel), W(VScrollBar), W(TPageNumber), W(Ligature), W(PrintMode), W(FaceNameDash),
    W(FaceDashBold), W(gap2017), W(AntiAliasingDash), W(DashReplace), W(gap2021), W(NumOfPage),
    W(NormalColor), W(Palette), W(MargineSwap), W(gap2127), W(PagenumAdjustX), W(PagenumAdjustY),
    W(DisableWarichu), W(TotalPageNumber), W(TeihonOff), W(DisableCaption), W(AutoAdjustment),
    W(Oikomigumi), W(NumOfDigits), W(NumOfLines), W(FullScreenMode), W(AozoraCover),
    W(DisableHyperlink), W(AutoTate), W(AutoTateChars), W(HeadingPriority), W(TitleFlag), W(DWriteFlag),
    W(ColorFont), W(RenderingMode), W(gap2166), W(Gamma), W(EnhancedContrast), W(ClearTypeLevel),
    W(PixelGeometry), W(PictScaling), W(TateReplace), W(reserved),
};
#undef W
// Has to be undefined again after the table, because the tests below call a method named S and
// this macro would replace those calls.
#define S(f) FieldRef{#f, offsetof(settings::SharedSettings, f), sizeof(settings::SharedSettings::f)}
// The same rules as for kWindowFields: an unlisted member is not watched, and moving an entry
// changes the digests of all pinned switches.
const FieldRef kSharedFields[] = {
    S(Id1), S(ProgramPath1), S(Param1), S(Zparam1), S(Id2), S(ProgramPath2), S(Param2), S(Zparam2),
    S(Id3), S(ProgramPath3), S(Param3), S(Zparam3), S(StartupFile), S(Vendalore), S(SingleWindow),
    S(EnableBackground), S(BackgroundImage), S(FilterIndex), S(CopyinSelectmode),
    S(LeftMouseupClipboardCopy), S(ColorPicker), S(LeftMouseupAction), S(Id4), S(ProgramPath4),
    S(Param4), S(Id5), S(ProgramPath5), S(Param5), S(FindOptionGaiji), S(FindOptionAccent),
    S(MaxExtract), S(LinkProgram), S(NavigationBar), S(HideMouseCursor), S(ActivateWindow),
    S(NavigationBarPosX), S(NavigationBarPosY), S(Favorite), S(MouseButtonFunction),
    S(NextPrevFunction), S(BookMarkAutoClose), S(BookMarkHeadingTrace), S(Folder), S(AutoRemoveF),
    S(AutoRemoveFavoriteF), S(AutoRemoveCount), S(Id6), S(ProgramPath6), S(Param6), S(Id7),
    S(ProgramPath7), S(Param7),
};
#undef S
// clang-format on

struct Field {
    std::string name;
    // A copy, so a snapshot taken before a command keeps the old values while the settings
    // themselves change.
    std::vector<unsigned char> bytes;
};

// Stores the value as it lies in memory. This suits plain numbers and flags; for a type with
// pointers or padding the bytes could differ between equal values.
template <class T> void AddField(std::vector<Field>& out, const std::string& name, const T& value) {
    const auto* p = reinterpret_cast<const unsigned char*>(&value);
    out.push_back({name, std::vector<unsigned char>(p, p + sizeof value)});
}

// `record` must be of the struct from which the offsets in `fields` were taken; nothing here can
// check it. A member that is an array is copied whole, with whatever follows the end of a string
// in it.
void AddFields(std::vector<Field>& out, const std::string& prefix, const void* record, const FieldRef* fields,
               size_t count) {
    const auto* base = static_cast<const unsigned char*>(record);
    for (size_t i = 0; i < count; ++i)
        out.push_back(
            {prefix + fields[i].name,
             std::vector<unsigned char>(base + fields[i].offset, base + fields[i].offset + fields[i].size)});
}

// Every field of the window settings and the shared settings, and the window's own switches.
std::vector<Field> CaptureSettings(const MainWindowState& s) {
    const settings::AppSettings& app = *s.app;
    std::vector<Field> out;
    // Window settings have no prefix, while the shared ones start with "shared.". In the pinned
    // rows "Rubi" is thus a field of the first record and "shared.Folder" one of the second.
    AddFields(out, "", &app.windowSettings, kWindowFields, std::size(kWindowFields));
    AddFields(out, "shared.", &app.sharedSettings, kSharedFields, std::size(kSharedFields));
    AddField(out, "app.busyFlag", app.busyFlag);
    AddField(out, "app.closeRequested", app.closeRequested);
    AddField(out, "app.relayoutFlag", app.relayoutFlag);
    AddField(out, "app.keptCloseCode", app.keptCloseCode);
    AddField(out, "app.shutdownFlag", app.shutdownFlag);
    AddField(out, "app.archiveFlag", app.archiveFlag);
    AddField(out, "app.sizeChangeSkip", app.sizeChangeSkip);
    AddField(out, "app.printingFlag", app.printingFlag);
    AddField(out, "app.fullScreenFlag", app.fullScreenFlag);
    AddField(out, "app.fullScreenSwitchFlag", app.fullScreenSwitchFlag);
    AddField(out, "app.findHandOverFlag", app.findHandOverFlag);
    AddField(out, "app.selectMode", app.selectMode);
    AddField(out, "app.pointerOperationFlag", app.pointerOperationFlag);
    AddField(out, "app.closingFlag", app.closingFlag);
    AddField(out, "app.sizeMoveFlag", app.sizeMoveFlag);
    AddField(out, "app.charSelect", app.charSelect);
    // Only whether a style name is set is recorded, as one byte, and not the name. Going from no
    // style to some style shows; going from one style to another does not show here.
    AddField(out, "app.styleNameEmpty", static_cast<uint8_t>(app.styleName[0] == 0));
    // The zoom level lies in the scale context and not in the settings, so it has to be added by
    // itself. Many commands change it along with their own field.
    AddField(out, "view.zoomLevel", s.scale->zoomLevel);
    return out;
}

struct PinnedSwitch {
    const char* name;
    // Separated by single spaces, in the order of CaptureSettings and not of the changes. An empty
    // string means that the command must change nothing.
    const char* changed; // the fields the command changed, by name
    // Includes the fields that did not change, so it also depends on the state in which the
    // command was started.
    uint64_t digest;     // of every field after the command
};

// Two hex digits per byte in memory order: on a little-endian machine a four-byte 1 reads
// 01000000.
std::string Bytes(const std::vector<unsigned char>& b) {
    std::string out;
    char text[4];
    for (unsigned char c : b) {
        std::snprintf(text, sizeof text, "%02x", c);
        out += text;
    }
    return out;
}

// Both lists must come from CaptureSettings. The fields are paired by index alone, so a list of
// another length or order would compare unrelated fields or read past the end.
void CheckSwitch(const PinnedSwitch& want, const std::vector<Field>& before,
                 const std::vector<Field>& after) {
    SCOPED_TRACE(want.name);
    std::string changed;
    std::ostringstream values;
    TextDigest d;
    for (size_t i = 0; i < after.size(); ++i) {
        // Added before the comparison skips unchanged fields; the digest stands for the whole
        // state after the command, not only for the difference.
        d.AddBytes(after[i].bytes.data(), after[i].bytes.size());
        if (after[i].bytes == before[i].bytes) continue;
        changed += (changed.empty() ? "" : " ") + after[i].name;
        values << "  " << after[i].name << ": " << Bytes(before[i].bytes) << " -> " << Bytes(after[i].bytes)
               << "\n";
    }
    std::ostringstream row;
    row << "    {\"" << want.name << "\", \"" << changed << "\", " << DigestText(d.value()) << "},";
    if (PrintPinnedValues()) std::printf("%s\n", row.str().c_str());
    // Names and values are checked apart. If the names agree and only the digest differs, the same
    // fields took other values, or a field the command leaves alone started out different.
    EXPECT_EQ(changed, want.changed) << "new row:\n" << row.str() << "\nthe changes:\n" << values.str();
    EXPECT_EQ(d.value(), want.digest) << "new row:\n" << row.str() << "\nthe changes:\n" << values.str();
}

using MenuStatePinnedTest = testviewer::FreshFolderWindowTest;

} // namespace

// Declared ahead because StateCase names the class in its function type before the class is
// defined.
class MenuStatePinnedAccess;

namespace {
struct StateCase {
    const char* name;
    // Handed to Prepare before `reach` starts the window, so the window already finds these
    // settings at start-up.
    const char* ini;
    std::function<void(MenuStatePinnedAccess&)> reach;
};
} // namespace

// Reached as a user reaches them: from the command line, by commands, drops and the clipboard.
class MenuStatePinnedAccess : public MenuStatePinnedTest {
public:
    // Prepare has to come first, as `reach` does its own Launch and needs the folder and settings
    // in place. The using declarations below make the fixture's helpers public, so the lambdas in
    // kStates can call them from outside the class.
    void Run(const StateCase& c) {
        Prepare(c.ini);
        c.reach(*this);
    }
    using MenuStatePinnedTest::ClipboardText;
    using MenuStatePinnedTest::Command;
    using MenuStatePinnedTest::Drop;
    using MenuStatePinnedTest::File;
    using MenuStatePinnedTest::File16;
    using MenuStatePinnedTest::GoToPage;
    using MenuStatePinnedTest::Launch;
    using MenuStatePinnedTest::S;
    using MenuStatePinnedTest::window;
};

namespace {

using T = MenuStatePinnedAccess;
// On Windows an '@' before a font's name selects its form for vertical writing.
const char* const kVertical = "[Font]\r\nFaceNameMain=@メイリオ\r\n";

// Each name is the key by which FindMenus looks for the pinned row, so it must match there letter
// for letter. The order of the two tables need not agree, since each state is prepared anew.
const std::vector<StateCase> kStates = {
    {"no document", "", [](T& t) { t.Launch({}); }},
    {"text at its first page", "", [](T& t) { t.Launch({t.File("a.txt")}); }},
    {"text at a middle page", "",
     [](T& t) {
         t.Launch({t.File("a.txt")});
         // At least page 2, so that a short text does not end up on its first page: 3 pages give
         // max(2, 1) = 2 and 10 pages give 5.
         t.GoToPage(std::max(2, t.S().pageView->pageCount / 2));
     }},
    {"text at its last page", "",
     [](T& t) {
         t.Launch({t.File("a.txt")});
         // The rows for the first, middle and last page are pinned with the same digest, in
         // horizontal and vertical writing alike: the place within a text changes no item and no
         // key row.
         t.Command(40348);
     }},
    {"vertical text", kVertical, [](T& t) { t.Launch({t.File("a.txt")}); }},
    {"vertical text at its last page", kVertical,
     [](T& t) {
         t.Launch({t.File("a.txt")});
         t.Command(40348);
     }},
    {"text with a fixed encoding", "[Encode]\r\nEncodeFix=1\r\nFixedEncode=1\r\n",
     [](T& t) { t.Launch({t.File("a.txt")}); }},
    {"text with a bookmark", "",
     [](T& t) {
         t.Launch({t.File("a.txt")});
         t.Command(40224);
         // The two commands together leave two more items than plain text has, 133 against 131:
         // the fourth menu reads ".-.-." where it otherwise reads ".-.".
         t.Command(40074);
     }},
    {"archive at its first file", "",
     [](T& t) {
         t.Launch({});
         // The drop leaves the window at the archive's first file. Its row greys only the second
         // of two neighbouring items in the edit menu's submenu (".g"), where plain text has both
         // greyed ("gg").
         t.Drop({t.File16("three.zip")});
     }},
    {"archive at its middle file", "",
     [](T& t) {
         t.Launch({});
         t.Drop({t.File16("three.zip")});
         // One step on from the first file. With neighbours on both sides the same pair of items
         // is usable, "..".
         t.Command(40397);
     }},
    {"archive at its last file", "",
     [](T& t) {
         t.Launch({});
         t.Drop({t.File16("three.zip")});
         t.Command(40397);
         // The second step reaches the last of the three files, where the pair reads "g.", the
         // mirror image of the first file.
         t.Command(40397);
     }},
    {"HTML page", "", [](T& t) { t.Launch({t.File("page.html")}); }},
    {"text without the catalogue program", "Vendalore=0\r\n", [](T& t) { t.Launch({t.File("a.txt")}); }},
    {"clipboard text", "",
     [](T& t) {
         t.Launch({});
         // The clipboard is filled before the command that opens its text. The pinned row also has
         // an item in the first menu usable that the row without a document shows greyed.
         t.ClipboardText(u"吾輩は猫である。\r\n名前はまだ無い。");
         t.Command(40414);
     }},
    {"scrapbook", "",
     [](T& t) {
         // These start arguments give a window with its own, smaller menus: 64 items against the
         // 131 of an ordinary window without a document.
         t.Launch({"", "-0-888"});
     }},
    {"scrapbook while its commands are suspended", "",
     [](T& t) {
         t.Launch({"", "-0-888"});
         // SendMessage returns only after the window has handled the message, so the menus are
         // already switched when the state is captured. 14 items are greyed against 1 before, and
         // some key rows turn to '-'.
         ui::SendMessage(t.window, kDisableScrapbookCommandsMessage, 0, 0);
     }},
    {"full screen", "",
     [](T& t) {
         t.Launch({t.File("a.txt")});
         // Adds a check mark in the menu bar and one in the context menu, 5 against 3.
         t.Command(40413);
     }},
    {"navigation bar switched", "",
     [](T& t) {
         t.Launch({t.File("a.txt")});
         // The bar starts out switched on, so the command takes both of its check marks away and
         // leaves 1 of 3.
         t.Command(40443);
     }},
    {"favourites switched", "",
     [](T& t) {
         t.Launch({t.File("a.txt")});
         t.Command(40448);
     }},
    {"serial folders switched", "",
     [](T& t) {
         t.Launch({t.File("a.txt")});
         // Only the main menu has a mark for this one, so the count rises by one, to 4, while
         // favourites adds two.
         t.Command(40537);
     }},
    {"select mode", "",
     [](T& t) {
         t.Launch({t.File("a.txt")});
         t.Command(40415);
     }},
    {"back possible", "",
     [](T& t) {
         t.Launch({t.File("a.txt")});
         // Opening a second document is what gives the history something to go back to; one
         // document alone leaves that item greyed.
         t.Drop({t.File16("b.txt")});
     }},
    {"forward possible", "",
     [](T& t) {
         t.Launch({t.File("a.txt")});
         t.Drop({t.File16("b.txt")});
         // Going back from the second document to the first leaves the second one ahead, which
         // makes going forward possible.
         t.Command(40444);
     }},
    {"text during a long operation", "",
     [](T& t) {
         t.Launch({t.File("a.txt")});
         ui::SendMessage(t.window, kDisableCommandsMessage, 0, 0);
     }},
    {"text after a long operation", "",
     [](T& t) {
         t.Launch({t.File("a.txt")});
         ui::SendMessage(t.window, kDisableCommandsMessage, 0, 0);
         // Taking the suspension back must restore each item and key row; this row is pinned with
         // the same digest as the text that was never suspended.
         ui::SendMessage(t.window, kEnableCommandsMessage, 0, 0);
     }},
    {"HTML page during a long operation with several windows", "",
     [](T& t) {
         t.Launch({t.File("page.html")});
         // Set before the message, because the suspending is finished when SendMessage returns.
         // The pinned row keeps one item of the first menu usable that the text's row greys, 79
         // greyed against 80.
         t.S().app->sharedSettings.SingleWindow = 0;
         ui::SendMessage(t.window, kDisableCommandsMessage, 0, 0);
     }},
};

// The values were taken from the program as it stands, with the readable parts (item and greyed counts,
// the flag strings against the menus, the changed fields) checked by eye. An intended change updates
// them: run with REKTA_PRINT_PINNED=1 to print each table's new rows.
const std::vector<PinnedMenus> kPinnedMenus = {
    {"no document", 131, 20, 3,
     ".[..-.g-.[ggggggggggggg]..-.[..]-..-.[g].].[.-.[...]-.[.....-gg-ggg]-.].[...-..."
         "..-.-.].[.-.].[..-.[.-.]-.c..].[.......-.].[....-c].[.-.]|.-.....-...-.-..-.c.-.",
     "11111111111110000000000000111110000000000111011111111111100000000001111111111111"
         "111001100101011100011100111",
     0xa8870b5a2956b14full},
    {"text at its first page", 131, 8, 3,
     ".[..-.g-.[.............]..-.[..]-..-.[g].].[.-.[...]-.[.....-gg-gg.]-.].[...-..."
         "..-.-.].[.-.].[..-.[.-.]-.c..].[.......-.].[....-c].[.-.]|.-.....-gg.-.-..-.c.-.",
     "11111111111111111111111111111110000000000111011111111111100000000001111111111111"
         "111001100101011100111100111",
     0x7164dcbe3a6c0507ull},
    {"text at a middle page", 131, 8, 3,
     ".[..-.g-.[.............]..-.[..]-..-.[g].].[.-.[...]-.[.....-gg-gg.]-.].[...-..."
         "..-.-.].[.-.].[..-.[.-.]-.c..].[.......-.].[....-c].[.-.]|.-.....-gg.-.-..-.c.-.",
     "11111111111111111111111111111110000000000111011111111111100000000001111111111111"
         "111001100101011100111100111",
     0x7164dcbe3a6c0507ull},
    {"text at its last page", 131, 8, 3,
     ".[..-.g-.[.............]..-.[..]-..-.[g].].[.-.[...]-.[.....-gg-gg.]-.].[...-..."
         "..-.-.].[.-.].[..-.[.-.]-.c..].[.......-.].[....-c].[.-.]|.-.....-gg.-.-..-.c.-.",
     "11111111111111111111111111111110000000000111011111111111100000000001111111111111"
         "111001100101011100111100111",
     0x7164dcbe3a6c0507ull},
    {"vertical text", 131, 8, 3,
     ".[..-.g-.[.............]..-.[..]-..-.[g].].[.-.[...]-.[.....-gg-gg.]-.].[...-..."
         "..-.-.].[.-.].[..-.[.-.]-.c..].[.......-.].[....-c].[.-.]|.-.....-gg.-.-..-.c.-.",
     "11111111111111111111111111111110000000000111011111111111100000000001111111111111"
         "111001100101011100111100111",
     0x7164dcbe3a6c0507ull},
    {"vertical text at its last page", 131, 8, 3,
     ".[..-.g-.[.............]..-.[..]-..-.[g].].[.-.[...]-.[.....-gg-gg.]-.].[...-..."
         "..-.-.].[.-.].[..-.[.-.]-.c..].[.......-.].[....-c].[.-.]|.-.....-gg.-.-..-.c.-.",
     "11111111111111111111111111111110000000000111011111111111100000000001111111111111"
         "111001100101011100111100111",
     0x7164dcbe3a6c0507ull},
    {"text with a fixed encoding", 131, 9, 3,
     ".[..-.g-.[g............]..-.[..]-..-.[g].].[.-.[...]-.[.....-gg-gg.]-.].[...-..."
         "..-.-.].[.-.].[..-.[.-.]-.c..].[.......-.].[....-c].[.-.]|.-.....-gg.-.-..-.c.-.",
     "11111111111110111111111111111110000000000111011111111111100000000001111111111111"
         "111001100101011100111100111",
     0x8070156576211d24ull},
    {"text with a bookmark", 133, 8, 3,
     ".[..-.g-.[.............]..-.[..]-..-.[g].].[.-.[...]-.[.....-gg-gg.]-.].[...-..."
         "..-.-.].[.-.-.].[..-.[.-.]-.c..].[.......-.].[....-c].[.-.]|.-.....-gg.-.-..-.c."
         "-.",
     "11111111111111111111111111111110000000000111011111111111110000000001111111111111"
         "111001100101011100111100111",
     0x83dd539626160437ull},
    {"archive at its first file", 131, 7, 3,
     ".[..-.g-.[.............]..-.[..]-..-.[g].].[.-.[...]-.[.....-.g-gg.]-.].[...-..."
         "..-.-.].[.-.].[..-.[.-.]-.c..].[.......-.].[....-c].[.-.]|.-.....-gg.-.-..-.c.-.",
     "11111111111111111111111111111110000000000111011111111111100000000001111111111111"
         "111001110101011100111100111",
     0x96a195c17b0923a3ull},
    {"archive at its middle file", 131, 3, 3,
     ".[..-.g-.[.............]..-.[..]-..-.[.].].[.-.[...]-.[.....-..-.g.]-.].[...-..."
         "..-.-.].[.-.].[..-.[.-.]-.c..].[.......-.].[....-c].[.-.]|.-.....-.g.-.-..-.c.-.",
     "11111111111111111111111111111111000000000111011111111111100000000001111111111111"
         "111001111101011110111100111",
     0x063c5ffdbe5b6503ull},
    {"archive at its last file", 132, 4, 3,
     ".[..-.g-.[.............]..-.[..]-..-.[..].].[.-.[...]-.[.....-g.-.g.]-.].[...-.."
         "...-.-.].[.-.].[..-.[.-.]-.c..].[.......-.].[....-c].[.-.]|.-.....-.g.-.-..-.c.-"
         ".",
     "11111111111111111111111111111111100000000111011111111111100000000001111111111111"
         "111001101101011110111100111",
     0xda1ee2f60bdf06a1ull},
    {"HTML page", 131, 20, 3,
     ".[..-.g-.[.gggggggggggg]..-.[..]-..-.[g].].[.-.[...]-.[.....-gg-gg.]-.].[...-..."
         "..-.-.].[.-.].[..-.[.-.]-.c..].[.......-.].[....-c].[.-.]|.-.....-gg.-.-..-.c.-.",
     "11111111111111000000000000111110000000000111011111111111100000000001111111111111"
         "111001100101011100111100111",
     0x074a69f3f1e1d868ull},
    {"text without the catalogue program", 129, 8, 3,
     ".[..-.g-.[.............]..-.[..]-..-.[g].].[.-.[...]-.[.....-gg-gg.]-.].[...-..."
         "..-.-.].[.-.].[..-.[.-.]-.c..].[.......-.].[..-c].[.-.]|.-.....-gg.-.-..-.c.-.",
     "11111111111111111111111111111110000000000111011111111111100000000001111111111100"
         "111001100101011100111100111",
     0xb5d5bd1912fde6d0ull},
    {"clipboard text", 131, 20, 3,
     ".[..-..-.[ggggggggggggg]..-.[..]-..-.[g].].[.-.[...]-.[.....-gg-gg.]-.].[...-..."
         "..-.-.].[.-.].[..-.[.-.]-.c..].[.......-.].[....-c].[.-.]|.-.....-gg.-.-..-.c.-.",
     "11111111111110000000000000111110000000000111011111111111100000000001111111111111"
         "111001100111011100111100111",
     0xd3be7b3979b0049aull},
    {"scrapbook", 64, 1, 1,
     ".[..-.[..]-.-.[g].].[.-.[.]-.[.....]-.].[...-....-.].[...-.].[...c].[.-.]|.-...."
         ".-.-.",
     "11111111111110000000000000011010000000000110001111110110000000000000000010010011"
         "111110100001010000000100000",
     0x5b49526d7dbacc09ull},
    {"scrapbook while its commands are suspended", 64, 14, 1,
     ".[..-.[gg]-.-.[g].].[.-.[.]-.[.....]-.].[ggg-gggg-g].[...-.].[..gc].[.-.]|.-...."
         ".-.-.",
     "111111111111100000000000000--01000000000011000------0--0000000000000000010010011"
         "111110100001010000000-00000",
     0x197191943941db5cull},
    {"full screen", 131, 8, 5,
     ".[..-.g-.[.............]..-.[..]-..-.[g].].[.-.[...]-.[.....-gg-gg.]-.].[...-..."
         "..-.-.].[.-.].[..-.[.-.]-cc..].[.......-.].[....-c].[.-.]|.-.....-gg.-.-..-cc.-.",
     "11111111111111111111111111111110000000000111011111111111100000000001111111111111"
         "111001100101011100111100111",
     0x6c227431de2d3559ull},
    {"navigation bar switched", 131, 8, 1,
     ".[..-.g-.[.............]..-.[..]-..-.[g].].[.-.[...]-.[.....-gg-gg.]-.].[...-..."
         "..-.-.].[.-.].[..-.[.-.]-....].[.......-.].[....-c].[.-.]|.-.....-gg.-.-..-...-.",
     "11111111111111111111111111111110000000000111011111111111100000000001111111111111"
         "111001100101011100111100111",
     0xb8af958bb95f732bull},
    {"favourites switched", 131, 8, 5,
     ".[..-.g-.[.............]..-.[..]-..-.[g].].[.-.[...]-.[.....-gg-gg.]-.].[...-..."
         "..-.-.].[.-.].[..-.[.-.]-.cc.].[.......-.].[....-c].[.-.]|.-.....-gg.-.-..-.cc-.",
     "11111111111111111111111111111110000000000111011111111111100000000001111111111111"
         "111001100101011100111100111",
     0x89bae3b04ce77c15ull},
    {"serial folders switched", 131, 8, 4,
     ".[..-.g-.[.............]..-.[..]-..-.[g].].[.-.[...]-.[.....-gg-gg.]-.].[...-..."
         "..-.-.].[.-.].[..-.[.-.]-.c.c].[.......-.].[....-c].[.-.]|.-.....-gg.-.-..-.c.-.",
     "11111111111111111111111111111110000000000111011111111111100000000001111111111111"
         "111001100101011100111100111",
     0x5a7e86c268f8b6d6ull},
    {"select mode", 131, 8, 5,
     ".[..-.g-.[.............]..-.[..]-..-.[g].].[.-.[...]-.[.....-gg-gg.]-c].[...-..."
         "..-.-.].[.-.].[..-.[.-.]-.c..].[.......-.].[....-c].[.-.]|.-.....-gg.-c-..-.c.-.",
     "11111111111111111111111111111110000000000111011111111111100000000001111111111111"
         "111001100101011100111100111",
     0x39a5535c5cee423dull},
    {"back possible", 131, 5, 3,
     ".[..-.g-.[.............]..-.[..]-..-.[.].].[.-.[...]-.[.....-gg-.g.]-.].[...-..."
         "..-.-.].[.-.].[..-.[.-.]-.c..].[.......-.].[....-c].[.-.]|.-.....-.g.-.-..-.c.-.",
     "11111111111111111111111111111111000000000111011111111111100000000001111111111111"
         "111001100101011110111100111",
     0x1bf944f2b2a17982ull},
    {"forward possible", 132, 5, 3,
     ".[..-.g-.[.............]..-.[..]-..-.[..].].[.-.[...]-.[.....-gg-g..]-.].[...-.."
         "...-.-.].[.-.].[..-.[.-.]-.c..].[.......-.].[....-c].[.-.]|.-.....-g..-.-..-.c.-"
         ".",
     "11111111111111111111111111111111100000000111011111111111100000000001111111111111"
         "111001100101011101111100111",
     0xfa9da62905a289abull},
    {"text during a long operation", 131, 80, 3,
     ".[g.-gg-.[ggggggggggggg]gg-.[..]-gg-.[g].].[g-.[ggg]-.[ggggg-gg-ggg]-g].[ggg-ggg"
         "gg-g-g].[g-g].[gg-.[.-g]-gcg.].[ggggggg-g].[....-c].[.-.]|g-ggggg-ggg-g-gg-gcg-.",
     "------------1--------------11--00000000001--0------------0000000000--1--------11"
         "11100--00-0-0--100--1-00---",
     0x23b7f6548c9c2368ull},
    {"text after a long operation", 131, 8, 3,
     ".[..-.g-.[.............]..-.[..]-..-.[g].].[.-.[...]-.[.....-gg-gg.]-.].[...-..."
         "..-.-.].[.-.].[..-.[.-.]-.c..].[.......-.].[....-c].[.-.]|.-.....-gg.-.-..-.c.-.",
     "11111111111111111111111111111110000000000111011111111111100000000001111111111111"
         "111001100101011100111100111",
     0x7164dcbe3a6c0507ull},
    {"HTML page during a long operation with several windows", 131, 79, 3,
     ".[g.-gg-.[ggggggggggggg]gg-.[..]-g.-.[g].].[g-.[ggg]-.[ggggg-gg-ggg]-g].[ggg-ggg"
         "gg-g-g].[g-g].[gg-.[.-g]-gcg.].[ggggggg-g].[....-c].[.-.]|g-ggggg-ggg-g-gg-gcg-.",
     "------------1-000000000000-11-100000000001--0------------0000000000--1--------11"
         "11100--00-0-0--100--1-00---",
     0x10de62a13d221cc2ull},
};

// All rows start from zoom level 1, so view.zoomLevel is listed wherever a command alters the zoom
// as well. Zoom out, zoom reset and the DPI dialog confirmed unchanged share one digest because
// they end in the same state. The colour row changes nothing, so its digest is that of the
// starting state.
const std::vector<PinnedSwitch> kPinnedSwitches = {
    {"full screen", "FullScreenMode app.fullScreenFlag view.zoomLevel", 0x0b0a7588b1e46fa7ull},
    {"navigation bar", "shared.NavigationBar", 0x468e02c6d42be3b9ull},
    {"favourites", "shared.Favorite", 0x2eb79195bc69abf7ull},
    {"serial folders", "shared.Folder", 0xa611269b66e649fdull},
    {"select mode", "app.selectMode", 0x942c2995558e069full},
    {"zoom in", "view.zoomLevel", 0x568e22ec7257d70bull},
    {"zoom out", "view.zoomLevel", 0x568756ec725210b9ull},
    {"zoom reset", "view.zoomLevel", 0x568756ec725210b9ull},
    {"the style from the style menu", "NumOfLines app.styleNameEmpty view.zoomLevel", 0x4cbab444da3b12f7ull},
    {"display settings: top ruler", "RulerTop view.zoomLevel", 0xe797df534d8a100aull},
    {"Aozora settings: ruby", "Rubi view.zoomLevel", 0x467ae009e32c1d8aull},
    {"encoding settings: fixed", "EncodeFix", 0x19284d244719a8f3ull},
    {"DPI settings kept", "view.zoomLevel", 0x568756ec725210b9ull},
    {"colour settings kept", "", 0x5683f0ec724f2d90ull},
};

const PinnedMenus* FindMenus(const char* name) {
    for (const PinnedMenus& p : kPinnedMenus)
        if (std::strcmp(p.name, name) == 0) return &p;
    // Null means that the state has no pinned row yet; the caller then prints one and must not use
    // the pointer.
    return nullptr;
}

const PinnedSwitch* FindSwitch(const char* name) {
    for (const PinnedSwitch& p : kPinnedSwitches)
        if (std::strcmp(p.name, name) == 0) return &p;
    return nullptr;
}

struct SwitchCase {
    const char* name;
    uint32_t command;
    std::function<void(platform::WindowHandle)> dialog; // answers the command's dialog, if it has one
};

// Switches one control and confirms, so that the difference found afterwards comes from this
// control and from what OK does by itself.
void ClickAndOk(platform::WindowHandle d, int32_t id) {
    ui::UserClick(ui::GetDlgItem(d, id));
    ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
}

// For property sheets, where the control sits on a page and OK on the sheet around it. Pages count
// from 0: the ruler box is clicked on page 0 and the ruby box on page 1.
void SheetClickAndOk(platform::WindowHandle sheet, int page, int32_t id) {
    test_support::Sheet s{sheet};
    s.Click(s.Page(page), id);
    s.Ok();
}

// A nullptr makes an empty function, which the test reads as "opens no dialog". The two cases
// named "kept" press OK without touching anything and so pin what confirming alone does.
const std::vector<SwitchCase> kSwitches = {
    {"full screen", 40413, nullptr},
    {"navigation bar", 40443, nullptr},
    {"favourites", 40448, nullptr},
    {"serial folders", 40537, nullptr},
    {"select mode", 40415, nullptr},
    {"zoom in", 40568, nullptr},
    {"zoom out", 40569, nullptr},
    {"zoom reset", 40570, nullptr},
    {"the style from the style menu", 41301, nullptr},
    {"display settings: top ruler", 40051,
     [](platform::WindowHandle d) { SheetClickAndOk(d, 0, resources::kRulerTopCheck); }},
    {"Aozora settings: ruby", 40272,
     [](platform::WindowHandle d) { SheetClickAndOk(d, 1, resources::kRubiCheck); }},
    {"encoding settings: fixed", 40046,
     [](platform::WindowHandle d) { ClickAndOk(d, resources::kEncodeFixCheck); }},
    {"DPI settings kept", 40032,
     [](platform::WindowHandle d) { ui::UserClick(ui::GetDlgItem(d, ui::IDOK)); }},
    {"colour settings kept", 40375,
     [](platform::WindowHandle d) { ui::UserClick(ui::GetDlgItem(d, ui::IDOK)); }},
};

} // namespace

TEST_F(MenuStatePinnedAccess, EveryMenuItemAndKeyRowInEachState) {
    for (const StateCase& c : kStates) {
        SCOPED_TRACE(c.name);
        Run(c);
        // Fatal, because the capture below reads the state behind the window. A state that loses
        // its window ends the test, and the states after it are not tried.
        ASSERT_TRUE(window && ui::IsWindow(window));
        const MenuCapture got = CaptureMenus(S(), Folder16());
        const PinnedMenus* want = FindMenus(c.name);
        if (!want) {
            // CheckMenus prints the rows it is given; a state without a row does not get there, so
            // its row is printed here to make the printed table complete.
            if (PrintPinnedValues()) std::printf("%s\n", MenuRow(c.name, got).c_str());
            ADD_FAILURE() << "no pinned row; new row:\n" << MenuRow(c.name, got);
            continue;
        }
        // Compared apart from CheckMenus, which looks only at flags, keys and digest. This keeps
        // the three readable numbers of a row true even if someone edits it by hand.
        EXPECT_EQ(static_cast<int>(got.items.size()), want->items);
        EXPECT_EQ(got.greyed, want->greyed);
        EXPECT_EQ(got.checked, want->checked);
        CheckMenus(*want, got);
    }
}

// From one state, a text at its first page zoomed in by one level, each command that
// switches a setting changes its own fields alone.
TEST_F(MenuStatePinnedAccess, EachSwitchingCommandChangesItsOwnSettingAlone) {
    for (const SwitchCase& c : kSwitches) {
        SCOPED_TRACE(c.name);
        // A fresh folder and window for each command, so that no command starts from what the one
        // before it switched.
        Prepare();
        Launch({File("a.txt")});
        // Starting away from the plain level gives zoom reset something to undo and makes it
        // visible when a command drops the zoom on the side.
        ui::SendMessage(window, kSetZoomLevelMessage, 0, 1);
        Pump();
        ASSERT_EQ(S().scale->zoomLevel, 1);
        // The style differs from the window's settings in its line count alone.
        settings::StyleSettings style{};
        // A copy, so that making the style leaves the window's own settings alone; otherwise
        // applying the style later would change nothing.
        settings::WindowSettings changed = S().app->windowSettings;
        changed.NumOfLines = 7;
        settings::MakeStyleSettings(changed, style);
        uint32_t error = 0;
        ASSERT_EQ(settings::WriteStyleFile(*S().app, u"七行", style, error), 0);
        // Takes the other style file away, so that the command for the style from the menu applies
        // the one just written. Its row lists NumOfLines, the field set to 7 above.
        std::filesystem::remove(folder->path() / "Style" / "縦書き.syl");
        // Sent only after both changes to the folder, so that the window learns of the new file
        // and the missing one together.
        ui::SendMessage(window, settings::kStyleListChangedMessage, 0, 0);
        Pump();
        // Taken last in the preparation, so that the zoom and the style files are part of the
        // starting state and only the command's own effect shows.
        const std::vector<Field> before = CaptureSettings(S());
        bool answered = false;
        // Installed before the command, since a modal dialog is answered while the command is
        // still running. The case's function answers the first dialog; a later one, or one from a
        // command that should have none, is cancelled so that the test does not hang.
        ui::SetModalDriver([&](platform::WindowHandle d) {
            if (!c.dialog || answered) {
                ui::UserClick(ui::GetDlgItem(d, ui::IDCANCEL));
                return;
            }
            // Set before the answer is given: if that answer opens another dialog, the driver is
            // entered again and must cancel it, not answer it a second time.
            answered = true;
            c.dialog(d);
        });
        Command(c.command);
        // The driver refers to locals of this round of the loop, so it has to be removed before
        // they go out of scope.
        ui::SetModalDriver(nullptr);
        // Catches a command that no longer opens its dialog, which would otherwise look like a
        // command that changes nothing.
        EXPECT_EQ(answered, c.dialog != nullptr);
        ASSERT_TRUE(ui::IsWindow(window));
        const std::vector<Field> after = CaptureSettings(S());
        const PinnedSwitch* want = FindSwitch(c.name);
        if (!want) {
            // "?" can equal no list of field names, not even the empty one, so CheckSwitch is sure
            // to fail and show the row to be added.
            PinnedSwitch none{c.name, "?", 0};
            CheckSwitch(none, before, after);
            continue;
        }
        CheckSwitch(*want, before, after);
    }
}
