// The viewer's moving and switching commands pinned by their whole outcome: from a named start on a text of
// some three hundred lines (three headings, a word found six times), each row sends a short run of commands
// as a user gives them and pins where the window ends up: the page and reading place, the scroll, the
// back-and-forward history and the bar's buttons, the search hit and its hint, the files of an archive,
// the switches the commands turn and the state of their menu items and key rows. The digest covers every
// figure; the row's readable figures are the page, the source line and what the commands were about.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../support/property_sheet_driver.h"
#include "../support/text_digest.h"
#include "pageview/find_engine.h"
#include "pageview/page_hit_test.h"
#include "pageview/page_view.h"
#include "pageview/view_position.h"
#include "platform/base/strings.h"
#include "platform/ui/beep.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "resources/find_dialogs.h"
#include "resources/font_sheet.h"
#include "resources/go_to_page_dialog.h"
#include "support/fresh_folder_window.h"
#include "viewer/headings_dialog.h"
#include "viewer/key_binding_file.h"
#include "viewer/main_window.h"
#include "viewer/mouse_input.h"
#include "viewer/private_messages.h"

using namespace viewer;
namespace ui = platform::ui;
using rekta::testing::DigestText;
using rekta::testing::PrintPinnedValues;
using rekta::testing::TextDigest;

namespace {

// The loop in NetText runs to this number and SourcePlace probes one line past it, so the two must
// keep using the same constant. Changing it also moves the page counts and digests of nearly every
// row.
constexpr int kNetLines = 320;

// Headings on lines 40, 130 and 220; "灯台" on every 47th line, six in all.
std::string NetText() {
    std::string t = "\xEF\xBB\xBF灯火の記\r\n水木 遥\r\n\r\n";
    for (int i = 4; i <= kNetLines; ++i) {
        if (i == 40)
            t += "第一章［＃「第一章」は大見出し］\r\n";
        else if (i == 130)
            t += "第二節［＃「第二節」は中見出し］\r\n";
        else if (i == 220)
            t += "第三章［＃「第三章」は大見出し］\r\n";
        else
            t += "第" + std::to_string(i) + "行。" +
                 (i % 47 == 0 ? "岬の灯台が遠くで光った。" : "雪の停車場に汽車が着いた。") + "\r\n";
    }
    // Each ordinary line carries its own number, which makes all of them different and lets a
    // reader compare a pinned "L60" with the text itself.
    return t;
}

// Cuts a path to what follows its last slash and returns it whole when there is none. Only the
// file name may reach the digest, since the folder in front of it belongs to the run and would
// change the pinned value.
std::string Base(std::u16string_view path) {
    const size_t slash = path.find_last_of(u'/');
    return platform::Utf16ToUtf8(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

// The menu items and key rows of the commands the rows send.
constexpr uint16_t kWatchedCommands[] = {40224, 40225, 40347, 40348, 40396, 40397, 40398, 40444, 40445,
                                         40446, 40003, 40005, 40074, 40334, 40413, 40443, 40448, 40537,
                                         40415, 40568, 40569, 40570, 40256, 40257, 45001, 45002};

// What Capture hands back for one row. The digest is taken over the lines alone; the figures are
// compared as text beside it.
struct Outcome {
    std::vector<std::string> lines; // every figure, one line per group
    std::string figures;            // the few a reader checks first
    uint64_t digest = 0;
};

// Fixture of the single test below. The steps are lambdas in tables outside the class, so the
// helpers they call are listed in the public part by using declarations. One object serves all
// rows in turn, which is why Begin has to set up again whatever a row depends on.
class CommandOutcomeNet : public testviewer::FreshFolderWindowTest {
public:
    // ---- Steps -------------------------------------------------------------------------------------
    using FreshFolderWindowTest::Command;
    using FreshFolderWindowTest::Drop;
    using FreshFolderWindowTest::File;
    using FreshFolderWindowTest::File16;
    using FreshFolderWindowTest::Launch;
    using FreshFolderWindowTest::S;
    using FreshFolderWindowTest::window;
    void Commands(std::initializer_list<uint32_t> ids) {
        for (uint32_t id : ids)
            Command(id);
    }
    void Repeat(uint32_t id, int times) {
        for (int i = 0; i < times; ++i)
            Command(id);
    }
    // Drives messages that have no command number. SendMessage returns once the window has handled
    // the message, and Pump then runs before the next step, so work the handler put in the queue
    // does not wait until a later one.
    void Send(uint32_t msg, uintptr_t wParam = 0, intptr_t lParam = 0) {
        ui::SendMessage(window, msg, wParam, lParam);
        Pump();
    }
    // The find dialog shown by its command, the text typed and searched downwards.
    void Search(std::u16string_view text) {
        Command(40001);
        // The handle is read after the command has run, because it is the command that brings the
        // dialog up.
        const platform::WindowHandle d = S().findEngine->findDialog;
        ui::UserType(ui::GetDlgItem(d, resources::kFindText), text);
        ui::UserClick(ui::GetDlgItem(d, resources::kFindDown));
        Pump();
    }
    // A command whose modal dialog the driver answers.
    void WithDialog(uint32_t id, const std::function<void(platform::WindowHandle)>& answer) {
        // Turns true on the first dialog the command opens. Should the driver be called again, for
        // the same dialog still standing or for one that follows, it clicks Cancel. Without this
        // the answer would run on a dialog it was not written for, or the modal loop might not
        // end.
        bool answered = false;
        // The driver has to be in place before the command is sent, since a modal command does not
        // return until its dialog has closed. It holds references to the local flag and to the
        // caller's answer.
        ui::SetModalDriver([&](platform::WindowHandle d) {
            if (answered) {
                ui::UserClick(ui::GetDlgItem(d, ui::IDCANCEL));
                return;
            }
            answered = true;
            answer(d);
        });
        Command(id);
        // The driver refers to locals of this call, so it must be taken away before the function
        // returns.
        ui::SetModalDriver(nullptr);
        // A command that opened no dialog would otherwise look like a row without effect. The
        // failure names the command, and the row still runs on to its capture.
        EXPECT_TRUE(answered) << id;
    }
    // Types the text as it is given, so a row can also try one that is no number, such as "3a".
    // The dialog may already be destroyed after OK, hence the IsWindow test before its visibility
    // is asked.
    void GoToPageTyped(std::u16string_view typed) {
        WithDialog(40396, [&](platform::WindowHandle d) {
            ui::UserType(ui::GetDlgItem(d, resources::kGoToPageEdit), typed);
            ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
            // A refused number leaves the dialog up.
            if (ui::IsWindow(d) && ui::IsWindowVisible(d)) ui::UserClick(ui::GetDlgItem(d, ui::IDCANCEL));
        });
    }
    // Goes through the property sheet of command 40108 as a user would: the radio button on the
    // first page, then OK. The outcome covers both the stored setting and the direction of the
    // current page format.
    void Direction(int32_t radio) {
        WithDialog(40108, [&](platform::WindowHandle d) {
            test_support::Sheet sheet{d};
            sheet.Click(sheet.Page(0), radio);
            sheet.Ok();
        });
    }
    void JumpToHeading(int row) {
        Command(40334);
        // A failed ASSERT in a helper returns from the helper only. The row goes on to its
        // capture, and the failure is reported under the row's name.
        ASSERT_TRUE(S().headings && S().headings->dialog);
        ui::UserListViewClick(S().headings->headingList, row, true);
        Pump();
    }
    void ClickBarButton(int32_t id) {
        ASSERT_TRUE(ui::IsWindow(S().navigationBar));
        ui::UserClick(ui::GetDlgItem(S().navigationBar, id));
        Pump();
    }

    // ---- The run of a row ---------------------------------------------------------------------------
    // A fresh folder with the text and these settings; the start launches the window.
    void Begin(const std::string& ini, const char* window) {
        Prepare("[Find]\r\nAutoClose=0\r\n" + ini);
        // Null keeps the usual window size. Otherwise the settings are put together a second time,
        // so that the size can stand among the window's own keys instead of at the end of the
        // text.
        if (window) {
            std::string text = testviewer::Ini("[Find]\r\nAutoClose=0\r\n" + ini);
            const std::string usual = "WindowMax=0\r\n";
            // The size goes in right behind the WindowMax line, which therefore has to be in the
            // text exactly as spelled here. If find did not meet it, replace would get npos as its
            // start and throw std::out_of_range.
            text.replace(text.find(usual), usual.size(), usual + window);
            // Written after Prepare and before the start launches the window, so this is the
            // settings file the launch meets.
            folder->WriteFile("RektaViewer.ini", testviewer::Utf16File(text));
        }
        folder->WriteFile("net.txt", NetText());
        // The beep counter runs on through all rows, so its value is noted here and taken off in
        // Capture. Beeps made while the start is being reached are still counted, because the
        // start runs after this line.
        beeps = ui::BeepCount();
    }
    // The beep count when the row began, not the number of beeps the row made.
    int beeps = 0;

    Outcome Capture();
};

// The 1-based source line holding a position and the units before it on that line.
std::string SourcePlace(const pageview::PageView& pv, int64_t position) {
    if (position < 0) return "none";
    int line = 1;
    for (int n = 2; n <= kNetLines + 1; ++n) {
        const int64_t at = pageview::LineNumberToTextPosition(pv, n);
        if (at < 0 || at > position) break;
        line = n;
    }
    const int64_t start = pageview::LineNumberToTextPosition(pv, line);
    return std::to_string(line) + ":" + std::to_string(start >= 0 ? position - start : -1);
}

// Counts along the linked list of pages from 1. Null, or a page that is not in the list, gives 0.
// Capture prints this beside the stored page number, so the digest notices when the two come to
// differ in another way.
int PageNumberOf(const pageview::PageView& pv, const pageview::PageFrame* page) {
    int n = 1;
    for (const pageview::PageFrame* p = pv.firstPage; p; p = p->next, ++n)
        if (p == page) return n;
    return 0;
}

// One character for each item: '?' without a menu, '-' for an item the menu lacks, 'g' grey, 'c'
// checked, 'G' both and '.' neither.
char MenuFlag(ui::MenuHandle menu, uint16_t id) {
    if (!menu) return '?';
    const int32_t state = ui::GetMenuState(menu, id, ui::MF_BYCOMMAND);
    // This test has to come before the masks. In -1 all bits are set, so a missing item would
    // otherwise be reported as grey and checked.
    if (state == -1) return '-';
    const bool grey = (state & ui::MF_GRAYED) != 0, check = (state & ui::MF_CHECKED) != 0;
    return grey && check ? 'G' : grey ? 'g' : check ? 'c' : '.';
}

// Reads the state left behind by the steps and sends no command itself. The digest depends on the
// order and the wording of every line, so a figure added, moved or reworded here changes all
// pinned digests, even where the program behaves as before.
Outcome CommandOutcomeNet::Capture() {
    MainWindowState& s = S();
    pageview::PageView& pv = *s.pageView;
    const settings::AppSettings& app = *s.app;
    const settings::WindowSettings& ws = app.windowSettings;
    const settings::SharedSettings& sh = app.sharedSettings;
    Outcome out;
    auto line = [&](const std::string& text) { out.lines.push_back(text); };
    // One stream serves all groups. It is emptied after each line; a forgotten reset would repeat
    // the earlier group in the next one.
    std::ostringstream o;

    const std::string doc = Base(settings::Text(app.documentPath));
    // The stored page number and the place of the current page frame in the list are both written,
    // since they are kept separately.
    line("document " + doc + " pages " + std::to_string(pv.pageCount) + " cover " +
         std::to_string(pv.coverPages) + " current " + std::to_string(pv.currentPageNumber) + " (frame " +
         std::to_string(PageNumberOf(pv, pv.currentPage)) + ")");
    // The scroll appears as the view's position, as the requested place and as the bars' positions
    // with their ranges. A change that moves only one of them still shows in the digest.
    o << "scroll " << s.view.position.x << "," << s.view.position.y << " requested " << s.view.requestedX
      << "," << s.view.requestedY << " applied " << s.view.horizontal.pos << "," << s.view.vertical.pos
      << " last jump " << s.view.lastScrollY << " ranges " << s.view.horizontal.max << "/"
      << s.view.horizontal.page << " " << s.view.vertical.max << "/" << s.view.vertical.page;
    line(o.str());
    o.str("");
    int32_t shownPage = 0;
    int64_t shownEnd = 0;
    // Works out the top of the screen from the scroll position, with page and end coming back
    // through the last two arguments. The next line sets it beside the top the view has kept, so a
    // kept value that falls behind the scroll is noticed.
    const int64_t shown = pageview::GetTopPosition(pv, s.view.position, shownPage, shownEnd);
    const std::string place = SourcePlace(pv, shown);
    o << "top kept " << SourcePlace(pv, s.view.topPosition) << " page " << s.view.topPage << "; shown "
      << place << " page " << shownPage << " to " << SourcePlace(pv, shownEnd) << "; page starts at line "
      << pageview::GetTopLineNumber(pv);
    line(o.str());
    o.str("");

    const NavigationHistory& h = s.navigation;
    o << "history " << h.current << "/" << h.entries.size() << ":";
    // Each entry's position is turned into a line by means of the document now open, whichever
    // file the entry names. The place shown for another file's entry is thus a steady figure to
    // compare, not a line number in that file.
    for (const NavigationEntry& e : h.entries)
        o << " " << Base(e.path) << "@" << SourcePlace(pv, e.position) << "#" << e.page;
    line(o.str());
    o.str("");
    if (ui::IsWindow(s.navigationBar)) {
        o << "bar shown " << ui::IsWindowVisible(s.navigationBar);
        // A plus marks a button that can be pressed and a minus one that is greyed.
        for (int32_t id : {40439, 40440, 40441, 40447})
            o << " " << id << (ui::IsWindowEnabled(ui::GetDlgItem(s.navigationBar, id)) ? "+" : "-");
    } else {
        o << "no bar";
    }
    line(o.str());
    o.str("");
    o << "archive " << s.archiveIndex << "/" << s.archiveCount << ":";
    for (const std::u16string& f : s.archiveFiles)
        o << " " << Base(f);
    line(o.str());
    o.str("");

    // Stays "none" unless both the page and the line of a hit are set. The stream is borrowed for
    // the details and emptied again, so the text can be set in the middle of the line built below.
    std::string hit = "none";
    if (pv.hitPage && pv.hitLine) {
        o << "page " << PageNumberOf(pv, pv.hitPage) << " line "
          << SourcePlace(pv, pageview::LinePosition(*pv.hitLine));
        if (pv.currentHit) o << " range " << pv.currentHit->start << "+" << pv.currentHit->length;
        if (pv.hitArea && pv.currentHit) {
            // Rectangle and hint are cleared first, so the printed numbers are defined whatever
            // the call fills in. They are worked out for the current scroll position, so a hit
            // that stays in place still changes the digest when the window scrolls.
            platform::Rect r{};
            int16_t hx = 0, hy = 0;
            pageview::ComputeAreaHighlightRects(pv, *pv.hitArea, *pv.hitPage, s.view.position, pv.currentHit,
                                                pv.hitLine, r, hx, hy, SelectionContextOf(s));
            o << " rect " << r.left << "," << r.top << "," << r.right << "," << r.bottom << " hint " << hx
              << "," << hy;
        }
        hit = o.str();
        o.str("");
    }
    line("hit " + hit + " beeps " + std::to_string(ui::BeepCount() - beeps) + " text '" +
         platform::Utf16ToUtf8(platform::FixedView(s.findEngine->block.SearchText)) + "' valid " +
         std::to_string(s.findEngine->block.LastSearchValid) + " dialog " +
         std::to_string(ui::IsWindowVisible(s.findEngine->findDialog)));

    // The dialog's state may not exist yet, so it is tested before its window is asked for. The -9
    // marks a selection that could not be read for that reason.
    o << "headings dialog " << (s.headings && ui::IsWindowVisible(s.headings->dialog)) << " selected "
      << (s.headings ? s.headings->selectedHeading : -9) << " pages";
    for (int32_t p : pv.headingPages)
        o << " " << p;
    o << "; bookmarks";
    // Empty slots are written too, as "-", so the digest also holds which slot a bookmark went
    // into.
    for (const pageview::BookmarkSlot& b : pv.bookmarks)
        o << " " << (b.position == pageview::kNoPosition ? std::string("-") : SourcePlace(pv, b.position));
    line(o.str());
    o.str("");

    // The switches are cast to int so that they print as numbers whatever their width; a stream
    // would write a byte-sized one as a character. The writing direction appears twice, as the
    // setting and as the current page format has it.
    o << "zoom " << s.scale->zoomLevel << " full " << int(ws.FullScreenMode) << "/" << int(app.fullScreenFlag)
      << " bar " << int(sh.NavigationBar) << " favourites " << int(sh.Favorite) << " folders "
      << int(sh.Folder) << " select " << int(app.selectMode) << " writing " << int(ws.writingDirection) << "/"
      << int(pageview::GetCurrentEntry(*s.pageFormats)->writingDirection) << " face '"
      << platform::Utf16ToUtf8(platform::FixedView(ws.FaceNameMain)) << "' size " << ws.FontSizeMain
      << " busy " << int(app.busyFlag) << " relayout " << int(app.relayoutFlag) << " close "
      << int(app.closeRequested) << "/" << app.keptCloseCode << " menu bar " << (ui::GetMenu(window) != 0);
    line(o.str());
    o.str("");

    // Three strings follow, each with one character per watched command in the order of the table.
    // The nth character of each belongs to the nth command, so adding or moving a command there
    // changes every digest.
    o << "items ";
    for (uint16_t id : kWatchedCommands)
        o << MenuFlag(s.mainMenu, id);
    o << " context ";
    for (uint16_t id : kWatchedCommands)
        o << MenuFlag(s.contextPopup, id);
    o << " rows ";
    // A minus means that no key row exists for the command, 1 that its row is enabled and 0 that
    // it is not.
    for (uint16_t id : kWatchedCommands)
        o << (FindCommandRow(id) < 0 ? '-' : CommandRowEnabled(id) ? '1' : '0');
    line(o.str());
    o.str("");
    o << "window menu";
    // Without a window menu only the heading of this line is written, which still differs from a
    // menu with entries.
    if (s.windowMenu)
        for (int i = 0, n = ui::GetMenuItemCount(s.windowMenu); i < n; ++i)
            o << " " << ui::GetMenuItemID(s.windowMenu, i)
              << MenuFlag(s.windowMenu, static_cast<uint16_t>(ui::GetMenuItemID(s.windowMenu, i)));
    line(o.str());
    o.str("");
    o << "boxes";
    // The texts of message boxes are part of the outcome, so a changed or additional message fails
    // the digest even when the window stays where it was.
    for (const auto& b : platform::RecordedMessageBoxes())
        o << " [" << platform::Utf16ToUtf8(b.text) << "]";
    line(o.str());
    o.str("");

    // The readable figures: the page, the source line at the top, and what a row is about when it is off
    // its start.
    o << "p" << pv.currentPageNumber << "/" << pv.pageCount << " L" << place;
    // The history index is printed from 0 and the file index below from 1. So "nav 1/2 file 1/1"
    // is the second of two history entries and the first of one file. A history with a single
    // entry is left out to keep the figures short.
    if (h.entries.size() > 1) o << " nav " << h.current << "/" << h.entries.size();
    if (s.archiveCount > 0) o << " file " << s.archiveIndex + 1 << "/" << s.archiveCount;
    if (pv.hitPage && pv.hitLine) o << " hit L" << SourcePlace(pv, pageview::LinePosition(*pv.hitLine));
    // Counted from the value noted in Begin, so "beep1" is one beep since the row was set up.
    if (ui::BeepCount() != beeps) o << " beep" << ui::BeepCount() - beeps;
    if (s.scale->zoomLevel) o << " zoom " << s.scale->zoomLevel;
    if (s.view.position.x) o << " x" << s.view.position.x;
    out.figures = o.str();

    TextDigest d;
    for (const std::string& l : out.lines) {
        // The newline added after each line keeps the borders between lines in the digest, so text
        // that slips from the end of one line to the start of the next does not go unnoticed.
        d.AddBytes(l.data(), l.size());
        d.AddBytes("\n", 1);
    }
    out.digest = d.value();
    return out;
}

using N = CommandOutcomeNet;

// A named place to begin from. The settings and the window size are used before the launch, and
// reach then launches the window and brings it to the place. Rows refer to it by name.
struct StartState {
    const char* name;
    // Appended behind the lines of the [Find] section, so a setting for another section has to
    // bring its own section header, as kVertical does.
    const char* ini;
    const char* window; // the window's size in place of the usual one
    std::function<void(N&)> reach;
};

// On Windows an @ before a face name chooses the font's variant for vertical text. It is the only
// setting the vertical starts add.
const char* const kVertical = "[Font]\r\nFaceNameMain=@メイリオ\r\n";

// Looked up by name, so the order is free and the first of two equal names would win. The lambdas
// run only when a row calls for its start.
const std::vector<StartState> kStarts = {
    {"first page", "", nullptr, [](N& t) { t.Launch({t.File("net.txt")}); }},
    {"three pages in", "", nullptr,
     [](N& t) {
         t.Launch({t.File("net.txt")});
         t.Repeat(40224, 3);
     }},
    {"last page", "", nullptr,
     [](N& t) {
         t.Launch({t.File("net.txt")});
         t.Command(40348);
     }},
    {"narrow window", "", "WindowSizeX=200\r\nWindowSizeY=500\r\n",
     [](N& t) { t.Launch({t.File("net.txt")}); }},
    {"vertical writing", kVertical, nullptr, [](N& t) { t.Launch({t.File("net.txt")}); }},
    {"vertical three pages in", kVertical, nullptr,
     [](N& t) {
         t.Launch({t.File("net.txt")});
         t.Repeat(40224, 3);
     }},
    {"b.txt after three pages in", "", nullptr,
     [](N& t) {
         t.Launch({t.File("net.txt")});
         t.Repeat(40224, 3);
         // The dropped file takes the place of the open text and becomes the second history entry,
         // pinned as "nav 1/2 file 1/1".
         t.Drop({t.File16("b.txt")});
     }},
    {"back at net.txt", "", nullptr,
     [](N& t) {
         t.Launch({t.File("net.txt")});
         t.Repeat(40224, 3);
         t.Drop({t.File16("b.txt")});
         t.Command(40444);
     }},
    {"three.zip", "", nullptr,
     [](N& t) {
         t.Launch({});
         t.Drop({t.File16("three.zip")});
     }},
    {"two texts dropped", "", nullptr,
     [](N& t) {
         t.Launch({});
         // Files dropped together form a list like the files of an archive, so next file moves
         // between them and the pin of that row reads "file 2/2".
         t.Drop({t.File16("net.txt"), t.File16("b.txt")});
     }},
    {"灯台 found", "", nullptr,
     [](N& t) {
         t.Launch({t.File("net.txt")});
         t.Search(u"灯台");
     }},
    {"heading trace", "", nullptr,
     [](N& t) {
         t.Launch({t.File("net.txt")});
         t.S().app->sharedSettings.BookMarkHeadingTrace = 1;
     }},
    {"several windows", "", nullptr,
     [](N& t) {
         t.Launch({t.File("net.txt")});
         // Turned off in the running program, after the launch. Back and forward then change
         // nothing: both rows share their digest with the row that pages back to page 5 in the
         // ordinary way.
         t.S().app->sharedSettings.SingleWindow = 0;
         t.Repeat(40224, 2);
     }},
};

// One run: the start by name, then the steps. The name also ties the row to its pinned values, so
// it has to be unique and spelled the same in both tables.
struct Row {
    const char* name;
    const char* start;
    std::function<void(N&)> steps;
};

const std::vector<Row> kRows = {
    // Page turns and scrolling.
    {"start as it is", "first page", [](N&) {}},
    {"next screen", "first page", [](N& t) { t.Command(40224); }},
    {"next screen twice, previous once", "first page",
     [](N& t) {
         // Pages 1, 3, 5 and back to 3. The digest is that of a single step forward, so the step
         // that was taken back leaves no trace.
         t.Commands({40224, 40224, 40225});
     }},
    {"previous screen on the first page", "first page", [](N& t) { t.Command(40225); }},
    {"last screen", "first page", [](N& t) { t.Command(40348); }},
    {"last screen, first screen", "three pages in",
     [](N& t) {
         // Ends on the digest of the untouched first page, although it begins three screens in and
         // passes through the last.
         t.Commands({40348, 40347});
     }},
    {"next screen on the last page", "last page", [](N& t) { t.Command(40224); }},
    {"previous screen from the last page", "last page", [](N& t) { t.Command(40225); }},
    {"line down three times", "first page", [](N& t) { t.Repeat(40229, 3); }},
    {"line down three times, up once", "three pages in",
     [](N& t) {
         t.Commands({40229, 40229, 40229, 40228});
     }},
    {"line up on the first page", "first page", [](N& t) { t.Command(40228); }},
    {"line down on the last page", "last page", [](N& t) { t.Command(40229); }},
    {"previous screen twice from the middle", "three pages in",
     [](N& t) {
         t.Commands({40224, 40225, 40225});
     }},
    {"next page twice", "first page", [](N& t) { t.Repeat(40256, 2); }},
    {"next page twice, previous once", "three pages in",
     [](N& t) {
         // These commands move by a single page where the screen commands move by two: 7, 8, 9 and
         // back to 8.
         t.Commands({40256, 40256, 40257});
     }},
    {"previous page on the first page", "first page", [](N& t) { t.Command(40257); }},
    {"line down, next page", "first page",
     [](N& t) {
         t.Commands({40229, 40256});
     }},
    {"page step and back", "three pages in",
     [](N& t) {
         t.Send(kScrollToNextPageMessage);
         t.Send(kScrollToNextPageMessage);
         t.Send(kScrollToPreviousPageMessage);
     }},
    {"wheel down twice, up once", "three pages in",
     [](N& t) {
         t.Send(kWheelScrollVerticalMessage, 1);
         // A wParam of 1 turns the wheel down and 0 turns it up.
         t.Send(kWheelScrollVerticalMessage, 1);
         t.Send(kWheelScrollVerticalMessage, 0);
     }},
    {"right twice", "narrow window", [](N& t) { t.Repeat(40227, 2); }},
    {"right three times, left once", "narrow window",
     [](N& t) {
         // The pins fit a step of 63: 63, then 126, then the right edge at 141 instead of 189. One
         // step back from the edge gives 78, the pinned x.
         t.Commands({40227, 40227, 40227, 40226});
     }},
    {"left at the left edge", "narrow window", [](N& t) { t.Command(40226); }},
    {"right, next screen, first screen", "narrow window",
     [](N& t) {
         // First screen also brings the window back to the left edge. The digest equals that of
         // the row that never left it.
         t.Commands({40227, 40224, 40347});
     }},
    {"last screen in a narrow window", "narrow window", [](N& t) { t.Command(40348); }},
    // Go to a page or a line.
    {"go to page 7", "first page", [](N& t) { t.GoToPageTyped(u"7"); }},
    {"go to page 999", "first page", [](N& t) { t.GoToPageTyped(u"999"); }},
    {"go to page 2 from the last", "last page", [](N& t) { t.GoToPageTyped(u"2"); }},
    {"go to page refused", "three pages in", [](N& t) { t.GoToPageTyped(u"3a"); }},
    {"go to page cancelled", "three pages in",
     [](N& t) {
         t.WithDialog(40396,
                      [](platform::WindowHandle d) { ui::UserClick(ui::GetDlgItem(d, ui::IDCANCEL)); });
     }},
    {"go to line 150", "first page", [](N& t) { t.Send(kGoToLineMessage, 0, 150); }},
    {"go to line 1", "three pages in", [](N& t) { t.Send(kGoToLineMessage, 0, 1); }},
    {"go to line 300, line 41", "first page",
     [](N& t) {
         t.Send(kGoToLineMessage, 0, 300);
         t.Send(kGoToLineMessage, 0, 41);
     }},
    // Back, forward, reload and the bar.
    {"b.txt as dropped", "b.txt after three pages in", [](N&) {}},
    {"back", "b.txt after three pages in", [](N& t) { t.Command(40444); }},
    {"back, forward", "b.txt after three pages in",
     [](N& t) {
         // Coming back to b.txt through the history does not bring back the list it was dropped
         // with, so the pin has "nav 1/2" but no file part.
         t.Commands({40444, 40445});
     }},
    {"back by the bar", "b.txt after three pages in", [](N& t) { t.ClickBarButton(40439); }},
    {"forward by the bar", "back at net.txt", [](N& t) { t.ClickBarButton(40440); }},
    {"forward at the newest", "b.txt after three pages in", [](N& t) { t.Command(40445); }},
    {"back at the oldest", "back at net.txt", [](N& t) { t.Command(40444); }},
    {"page on, back, forward, back", "b.txt after three pages in",
     [](N& t) {
         // The figures are those of one step back but the digest is not, as the page turned in
         // b.txt lies between.
         t.Commands({40224, 40444, 40445, 40444});
     }},
    {"back, then another text drops forward", "b.txt after three pages in",
     [](N& t) {
         t.Command(40444);
         // Dropping a text while a forward entry exists replaces that entry. The pin stays at "nav
         // 1/2" and does not become "2/3".
         t.Drop({t.File16("a.txt")});
     }},
    {"back after paging in net.txt", "back at net.txt",
     [](N& t) {
         // Two more screens lead from page 7 to 11. Coming back lands on page 11, so the history
         // takes the place where the text was left and not the one first stored.
         t.Commands({40224, 40224, 40445, 40444});
     }},
    {"reload", "three pages in", [](N& t) { t.Command(40446); }},
    {"reload by the bar", "three pages in", [](N& t) { t.ClickBarButton(40441); }},
    {"back with several windows", "several windows", [](N& t) { t.Command(40444); }},
    {"forward with several windows", "several windows", [](N& t) { t.Command(40445); }},
    // Next and previous file.
    {"archive as dropped", "three.zip", [](N&) {}},
    {"next file", "three.zip", [](N& t) { t.Command(40397); }},
    {"next file twice, previous once", "three.zip",
     [](N& t) {
         // The files go 1, 2, 3, 2 while the history grows with each move, previous file included.
         // That gives "nav 3/4 file 2/3".
         t.Commands({40397, 40397, 40398});
     }},
    {"previous file at the first", "three.zip", [](N& t) { t.Command(40398); }},
    {"next file, previous file", "three.zip",
     [](N& t) {
         t.Commands({40397, 40398});
     }},
    {"next file past the last", "three.zip", [](N& t) { t.Repeat(40397, 3); }},
    {"next file, back", "three.zip",
     [](N& t) {
         // Unlike previous file, back walks the history without adding to it and leaves the file
         // list, so the pin is "nav 0/2" without a file part.
         t.Commands({40397, 40444});
     }},
    {"next of two dropped texts", "two texts dropped",
     [](N& t) {
         t.Commands({40224, 40397});
     }},
    // Finding.
    {"find 灯台", "first page", [](N& t) { t.Search(u"灯台"); }},
    {"find next", "灯台 found", [](N& t) { t.Command(40003); }},
    {"find next twice, previous once", "灯台 found",
     [](N& t) {
         // The hits go 47, 94, 141 and back to 94, with the same digest as one find next.
         t.Commands({40003, 40003, 40005});
     }},
    {"find previous at the first hit", "灯台 found", [](N& t) { t.Command(40005); }},
    {"find next past the last hit", "灯台 found", [](N& t) { t.Repeat(40003, 6); }},
    {"find next with nothing searched", "three pages in", [](N& t) { t.Command(40003); }},
    {"find a word not there", "three pages in", [](N& t) { t.Search(u"霧"); }},
    {"find from the last page", "last page", [](N& t) { t.Search(u"灯台"); }},
    {"last screen, find next", "灯台 found",
     [](N& t) {
         t.Commands({40348, 40003});
     }},
    {"last screen, find previous", "灯台 found",
     [](N& t) {
         t.Commands({40003, 40003, 40348, 40005});
     }},
    // Headings and bookmarks.
    {"jump to the second heading", "first page", [](N& t) { t.JumpToHeading(1); }},
    {"jump to the third heading, then the first", "first page",
     [](N& t) {
         t.JumpToHeading(2);
         t.JumpToHeading(0);
     }},
    {"heading list from the last page with trace", "heading trace",
     [](N& t) {
         t.Command(40348);
         // The list is opened only after the move, so the selected heading in the outcome belongs
         // to the new reading place.
         t.Command(40334);
     }},
    {"heading list with trace at the first heading", "heading trace",
     [](N& t) {
         t.Send(kGoToLineMessage, 0, 41);
         t.Command(40334);
     }},
    {"bookmark, last page, to the bookmark", "three pages in",
     [](N& t) {
         t.Commands({40074, 40348, 45001});
     }},
    {"two bookmarks, to the first", "first page",
     [](N& t) {
         // The first bookmark is set on page 3 and the second on page 7. The jump from the last
         // screen goes to page 3, so 45001 takes the first of them and not the latest.
         t.Commands({40224, 40074, 40224, 40224, 40074, 40348, 45001});
     }},
    // Zoom.
    {"zoom in", "three pages in", [](N& t) { t.Command(40568); }},
    {"zoom in nine times", "first page", [](N& t) { t.Repeat(40568, 9); }},
    {"zoom out at none", "first page", [](N& t) { t.Command(40569); }},
    {"zoom in three, out one", "first page",
     [](N& t) {
         // Levels 1, 2, 3 and back to 2. The row that zooms in nine times stops at 8.
         t.Commands({40568, 40568, 40568, 40569});
     }},
    {"zoom in two, reset", "three pages in",
     [](N& t) {
         // Shares its digest with reload and with full screen and back. The row that only cancels
         // a dialog from the same start has another, so the comparison is with a text laid out
         // anew, not with an untouched one.
         t.Commands({40568, 40568, 40570});
     }},
    // Writing direction.
    {"vertical as started", "vertical writing", [](N&) {}},
    {"vertical next screen, line down", "vertical writing",
     [](N& t) {
         t.Commands({40224, 40229});
     }},
    {"vertical last screen", "vertical writing", [](N& t) { t.Command(40348); }},
    {"to vertical writing", "three pages in", [](N& t) { t.Direction(resources::kVerticalRadio); }},
    {"to horizontal writing", "vertical three pages in",
     [](N& t) { t.Direction(resources::kHorizontalRadio); }},
    // Switches and the window list.
    {"full screen", "three pages in", [](N& t) { t.Command(40413); }},
    {"full screen and back", "three pages in",
     [](N& t) {
         t.Commands({40413, 40413});
     }},
    {"zoom in twice, full screen", "three pages in",
     [](N& t) {
         // Same digest as full screen without zoom, so the zoom level does not survive the switch.
         t.Commands({40568, 40568, 40413});
     }},
    {"navigation bar switched", "first page", [](N& t) { t.Command(40443); }},
    {"navigation bar switched twice", "first page",
     [](N& t) {
         t.Commands({40443, 40443});
     }},
    {"favourites switched", "first page", [](N& t) { t.Command(40448); }},
    {"serial folders switched", "first page", [](N& t) { t.Command(40537); }},
    {"select mode", "first page", [](N& t) { t.Command(40415); }},
    {"select mode twice, clear selection", "first page",
     [](N& t) {
         // All three together end on the digest of the untouched first page, so neither the mode
         // nor a selection is left over.
         t.Commands({40415, 40415, 40343});
     }},
    {"own window from the window list", "three pages in", [](N& t) { t.Command(41001); }},
};

// The expected values of one row, tied to it by name and not by position.
struct Pinned {
    const char* name;
    const char* figures;
    uint64_t digest;
};

// Builds a line in the form of the table below, so a printed row can be put there as it is. Name
// and figures are not escaped, so a row name must contain neither a quotation mark nor a
// backslash.
std::string PinnedRow(const char* name, const Outcome& got) {
    return std::string("    {\"") + name + "\", \"" + got.figures + "\", " + DigestText(got.digest) + "},";
}

// The values were taken from the program as it stands and the figures checked against what each row
// does. An intended change updates them: run with REKTA_PRINT_PINNED=1 to print the rows anew.
const std::vector<Pinned> kPinned = {
    {"start as it is", "p1/40 L1:0", 0xb25960fbdfcd5809ull},
    {"next screen", "p3/40 L4:0", 0xfd4ff6cfa5a55f77ull},
    {"next screen twice, previous once", "p3/40 L4:0", 0xfd4ff6cfa5a55f77ull},
    {"previous screen on the first page", "p1/40 L1:0", 0xb25960fbdfcd5809ull},
    {"last screen", "p39/40 L293:0", 0xd071e18cd1dbb648ull},
    {"last screen, first screen", "p1/40 L1:0", 0xb25960fbdfcd5809ull},
    {"next screen on the last page", "p39/40 L293:0", 0xd071e18cd1dbb648ull},
    {"previous screen from the last page", "p37/40 L293:0", 0x3bc71797dc1afb56ull},
    {"line down three times", "p3/40 L1:0", 0x0a23575ebf0c2628ull},
    {"line down three times, up once", "p9/40 L60:0", 0xd4132d11e5cf260bull},
    {"line up on the first page", "p1/40 L1:0", 0xb25960fbdfcd5809ull},
    {"line down on the last page", "p39/40 L293:0", 0xd071e18cd1dbb648ull},
    {"previous screen twice from the middle", "p5/40 L32:0", 0x7170e64506fcb0e1ull},
    {"next page twice", "p3/40 L4:0", 0xfd4ff6cfa5a55f77ull},
    {"next page twice, previous once", "p8/40 L60:0", 0xde8fe11547f6a956ull},
    {"previous page on the first page", "p1/40 L1:0", 0xb25960fbdfcd5809ull},
    {"line down, next page", "p2/40 L1:0", 0x291be538708359ceull},
    {"page step and back", "p9/40 L88:0", 0x041bda1ea33df443ull},
    {"wheel down twice, up once", "p7/40 L60:0", 0x4587093209c559ecull},
    {"right twice", "p1/40 L1:0 x126", 0xe3f832114afb8db3ull},
    {"right three times, left once", "p1/40 L1:0 x78", 0xeaf50acc5b58a00full},
    {"left at the left edge", "p1/40 L1:0", 0x32d42b56e862e4f8ull},
    {"right, next screen, first screen", "p1/40 L1:0", 0x32d42b56e862e4f8ull},
    {"last screen in a narrow window", "p40/40 L307:0 x141", 0x651c8d76c64a5c14ull},
    {"go to page 7", "p9/40 L88:0", 0x9962373c12a32d64ull},
    {"go to page 999", "p40/40 L293:0", 0x98c431e2da49396bull},
    {"go to page 2 from the last", "p4/40 L4:0", 0x56bb192757894908ull},
    {"go to page refused", "p7/40 L60:0", 0x252bec385b763de8ull},
    {"go to page cancelled", "p7/40 L60:0", 0x8434157a4a48ed6bull},
    {"go to line 150", "p15/40 L136:17", 0x2ec257e9a4d2a71bull},
    {"go to line 1", "p1/40 L1:0", 0xb25960fbdfcd5809ull},
    {"go to line 300, line 41", "p5/40 L32:0", 0xfab6ecabf9cc349aull},
    {"b.txt as dropped", "p1/6 L1:0 nav 1/2 file 1/1", 0x6d2afc17cea1c5e9ull},
    {"back", "p7/40 L60:0 nav 0/2", 0x4b886adbf1f6ff5full},
    {"back, forward", "p1/6 L1:0 nav 1/2", 0x06e861d67ea5a31cull},
    {"back by the bar", "p7/40 L60:0 nav 0/2", 0x4b886adbf1f6ff5full},
    {"forward by the bar", "p1/6 L1:0 nav 1/2", 0x06e861d67ea5a31cull},
    {"forward at the newest", "p1/6 L1:0 nav 1/2 file 1/1", 0x6d2afc17cea1c5e9ull},
    {"back at the oldest", "p7/40 L60:0 nav 0/2", 0x4b886adbf1f6ff5full},
    {"page on, back, forward, back", "p7/40 L60:0 nav 0/2", 0xa1729c86b05ef55full},
    {"back, then another text drops forward", "p1/11 L1:0 nav 1/2 file 1/1", 0x6c86328c82fd99d4ull},
    {"back after paging in net.txt", "p11/40 L108:0 nav 0/2", 0xd5c738f66d06a30aull},
    {"reload", "p7/40 L60:0", 0x6a6723220ef2c4aaull},
    {"reload by the bar", "p7/40 L60:0", 0x6a6723220ef2c4aaull},
    {"back with several windows", "p5/40 L32:0", 0x7170e64506fcb0e1ull},
    {"forward with several windows", "p5/40 L32:0", 0x7170e64506fcb0e1ull},
    {"archive as dropped", "p1/6 L1:0 file 1/3", 0x85fcbe5c775be5b4ull},
    {"next file", "p1/6 L1:0 nav 1/2 file 2/3", 0x8b42c47244b77e90ull},
    {"next file twice, previous once", "p1/6 L1:0 nav 3/4 file 2/3", 0x8becea04ab1ba179ull},
    {"previous file at the first", "p1/6 L1:0 file 1/3", 0x85fcbe5c775be5b4ull},
    {"next file, previous file", "p1/6 L1:0 nav 2/3 file 1/3", 0x8527f4ead41b4e8cull},
    {"next file past the last", "p1/6 L1:0 nav 2/3 file 3/3", 0xe674ea83e4ab491eull},
    {"next file, back", "p1/6 L1:0 nav 0/2", 0x7ff84e0885d530a2ull},
    {"next of two dropped texts", "p1/6 L1:0 nav 1/2 file 2/2", 0xee723c3a9aa3b1ceull},
    {"find 灯台", "p6/40 L32:0 hit L47:0", 0x60fdb57a3e8ad67cull},
    {"find next", "p9/40 L88:0 hit L94:0", 0xd96e879badc6efd3ull},
    {"find next twice, previous once", "p9/40 L88:0 hit L94:0", 0xd96e879badc6efd3ull},
    {"find previous at the first hit", "p6/40 L32:0 hit L47:0 beep1", 0x19fc7b66bc30456full},
    {"find next past the last hit", "p35/40 L278:17 hit L282:0 beep1", 0x20dc63baa15fa251ull},
    {"find next with nothing searched", "p7/40 L60:0 beep1", 0xb8db572bed7bf49cull},
    {"find a word not there", "p7/40 L60:0 beep1", 0x3c32a694dfc211b8ull},
    {"find from the last page", "p39/40 L293:0 beep1", 0x292f709333ac5fc0ull},
    {"last screen, find next", "p39/40 L293:0 beep1", 0x292f709333ac5fc0ull},
    {"last screen, find previous", "p35/40 L278:17 hit L282:0", 0x989503351d5df50eull},
    {"jump to the second heading", "p13/40 L122:0", 0x6a9d81726889f78aull},
    {"jump to the third heading, then the first", "p5/40 L32:0", 0x59cdc5422886d303ull},
    {"heading list from the last page with trace", "p39/40 L293:0", 0x2390b023841bde69ull},
    {"heading list with trace at the first heading", "p5/40 L32:0", 0x432e5b816fbf22a1ull},
    {"bookmark, last page, to the bookmark", "p7/40 L60:0", 0x6b686bbdbfbae86aull},
    {"two bookmarks, to the first", "p3/40 L4:0", 0xbe3300f65a58f944ull},
    {"zoom in", "p7/40 L60:0 zoom 1", 0xe5948e039f9890b8ull},
    {"zoom in nine times", "p1/40 L1:0 zoom 8", 0xac079f3e11969763ull},
    {"zoom out at none", "p1/40 L1:0", 0xb25960fbdfcd5809ull},
    {"zoom in three, out one", "p1/40 L1:0 zoom 2", 0x32fb9169032db5b4ull},
    {"zoom in two, reset", "p7/40 L60:0", 0x6a6723220ef2c4aaull},
    {"vertical as started", "p1/31 L1:0", 0x3801501cd91dd452ull},
    {"vertical next screen, line down", "p3/31 L4:0", 0x0f44caf1fe5862b7ull},
    {"vertical last screen", "p31/31 L290:0", 0x4277e816cf37f65aull},
    {"to vertical writing", "p7/31 L48:0", 0xd2f1532f8c8e5f4eull},
    {"to horizontal writing", "p5/40 L32:0", 0xfab6ecabf9cc349aull},
    {"full screen", "p7/40 L60:0", 0xb2aef4ea51c52ceeull},
    {"full screen and back", "p7/40 L60:0", 0x6a6723220ef2c4aaull},
    {"zoom in twice, full screen", "p7/40 L60:0", 0xb2aef4ea51c52ceeull},
    {"navigation bar switched", "p1/40 L1:0", 0x6e7a8ac879f70f23ull},
    {"navigation bar switched twice", "p1/40 L1:0", 0xb25960fbdfcd5809ull},
    {"favourites switched", "p1/40 L1:0", 0xaa3b7af7593e0d16ull},
    {"serial folders switched", "p1/40 L1:0", 0xece219f21224f89full},
    {"select mode", "p1/40 L1:0", 0xae8985b87ccb95c8ull},
    {"select mode twice, clear selection", "p1/40 L1:0", 0xb25960fbdfcd5809ull},
    {"own window from the window list", "p7/40 L60:0", 0x8434157a4a48ed6bull},
};

// Compares the text of the names, since equal literals in two tables need not share an address.
// Null means that a row has not been pinned yet, which the test reports together with the line to
// add.
const Pinned* FindPinned(const char* name) {
    for (const Pinned& p : kPinned)
        if (std::strcmp(p.name, name) == 0) return &p;
    return nullptr;
}

// Null here comes from a misspelled start in a row, and the test stops on it because such a row
// cannot be run.
const StartState* FindStart(const char* name) {
    for (const StartState& s : kStarts)
        if (std::strcmp(s.name, name) == 0) return &s;
    return nullptr;
}

} // namespace

// Runs every row in one test body: set up, reach the start, send the steps, let the window settle,
// capture and compare. A differing value does not end the loop, so one run shows all the rows that
// a change has moved.
TEST_F(CommandOutcomeNet, EachRunOfCommandsEndsWhereItsRowSays) {
    for (const Row& row : kRows) {
        // Adds the row's name to every failure in this pass, including those raised inside the
        // helpers.
        SCOPED_TRACE(row.name);
        const StartState* start = FindStart(row.start);
        ASSERT_NE(start, nullptr) << row.start;
        // The text and settings have to be in the folder before reach launches the window, and the
        // beep count is noted before the first command.
        Begin(start->ini, start->window);
        start->reach(*this);
        ASSERT_TRUE(window && ui::IsWindow(window));
        row.steps(*this);
        Pump();
        // Asked again because the steps could have closed the window, and Capture reads its state
        // without checking.
        ASSERT_TRUE(window && ui::IsWindow(window));
        const Outcome got = Capture();
        const std::string printed = PinnedRow(row.name, got);
        // Printed for rows that match as well, so one run yields the whole table in the order of
        // the rows.
        if (PrintPinnedValues()) std::printf("%s\n", printed.c_str());
        const Pinned* want = FindPinned(row.name);
        // A digest tells only that something differs. The captured lines go into the failure so
        // that the figure that moved can be found.
        std::ostringstream all;
        for (const std::string& l : got.lines)
            all << "  " << l << "\n";
        // An unpinned row counts as a failure but not as a reason to stop, so several new rows can
        // be pinned after one run.
        if (!want) {
            ADD_FAILURE() << "no pinned row; new row:\n" << printed << "\n" << all.str();
            continue;
        }
        EXPECT_EQ(got.figures, want->figures) << "new row:\n" << printed << "\n" << all.str();
        // If only this comparison fails, the page and the other readable figures still hold and
        // the change lies in one of the remaining lines, such as a menu item or the scroll.
        EXPECT_EQ(got.digest, want->digest) << "new row:\n" << printed << "\n" << all.str();
    }
}
