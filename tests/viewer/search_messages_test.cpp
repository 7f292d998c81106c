// The viewer's search messages and commands, headless: the find dialog shown by its command, a search
// from it scrolling to the first hit and writing the history file, the steps between hits and their beep,
// the record search's count box, clearing the history.
#include <gtest/gtest.h>

#include <string>

#include "pageview/find_dialog.h"
#include "pageview/find_engine.h"
#include "pageview/page_draw.h"
#include "pageview/page_hit_test.h"
#include "pageview/page_view.h"
#include "platform/base/strings.h"
#include "platform/ipc/named_mapping.h"
#include "platform/ipc/named_mutex.h"
#include "platform/ui/beep.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/paint.h"
#include "platform/profile/ini_file.h"
#include "platform/ui/window.h"
#include "resources/find_dialogs.h"
#include "settings/instance_map.h"
#include "support/viewer_fixture.h"
#include "viewer/main_window.h"
#include "viewer/mouse_input.h"
#include "viewer/private_messages.h"

using namespace viewer;
namespace ui = platform::ui;

namespace {

class SearchMessagesTest : public testviewer::ViewerWindowTest {
protected:
    // Leaves a request in the mailbox as the search program does; the mapping stays open so that the
    // viewer finds what was written.
    void WriteRequest(int16_t kind, int32_t line, std::u16string_view text) {
        auto mutex = platform::NamedMutex::Open(settings::kRegistryMutexName);
        mapping = platform::NamedMapping::Open(settings::kRegistryMapName, sizeof(settings::InstanceMap));
        ASSERT_TRUE(mutex && mapping);
        platform::MutexLock lock(*mutex);
        auto view = mapping->Map(true);
        settings::InstanceMap& map = *view.As<settings::InstanceMap>();
        map.mailboxFlag = 1;
        map.mailboxLine = line;
        map.mailboxKind = kind;
        map.findRequest = {};
        platform::CopyToFixed(std::span<char16_t>(map.findRequest.searchText), text);
        map.findRequest.Uppercase = 1;
        map.findRequest.Aozora = 1;
        map.findRequest.FindOptionGaiji = map.findRequest.FindOptionAccent = 1;
        map.columnFindRequest = {};
        map.columnFindRequest.textEnabled[0] = 1;
        map.columnFindRequest.textColumn[0] = 7;
        map.columnFindRequest.textLength[0] = 1;
        platform::CopyToFixed(std::span<char16_t>(map.columnFindRequest.textValue[0]), text);
        map.columnFindRequest.numberEnabled[0] = 1; // column 0: disabled as it is copied in
        map.columnFindRequest.Aozora = 1;
    }
    std::unique_ptr<platform::NamedMapping> mapping;
    // Small pages of 15 lines; "雪" on the lines given (from 0), every line a record of ten characters.
    void Open(std::initializer_list<int> snowLines, int lines = 300,
              const std::string& page = "[Font]\r\nFaceNameMain=Noto Serif CJK JP\r\n[Page]\r\n"
                                        "PageSizeSel=7\r\nPageWay=0\r\nPageSizeX=10.0\r\nPageSizeY=8.0\r\n") {
        dir.WriteFile(
            "RektaViewer.ini",
            testviewer::Utf16File("[Setting]\r\nWindowMax=0\r\nRulerTop=0\r\nRulerLeft=0\r\n[Find]\r\n"
                                  "AutoClose=0\r\n" +
                                  page));
        std::string text = "\xEF\xBB\xBF";
        for (int i = 0; i < lines; ++i) {
            std::string n = std::to_string(1000 + i);
            bool snow = false;
            for (int l : snowLines)
                snow = snow || l == i;
            text += "AB" + n + (snow ? "雪" : "x") + "xxx\r\n";
        }
        dir.WriteFile("long.txt", text);
        ASSERT_NE(Start({(dir.path() / "long.txt").string()}), 0u);
        ASSERT_TRUE(ui::IsWindow(window));
        ui::UpdateWindow(window);
        Pump();
    }
    MainWindowState& S() { return *CurrentMainWindow(); }
    platform::WindowHandle Dialog() { return S().findEngine->findDialog; }
    void Search(std::u16string_view text) {
        ui::UserType(ui::GetDlgItem(Dialog(), resources::kFindText), text);
        ui::UserClick(ui::GetDlgItem(Dialog(), resources::kFindDown));
        Pump();
    }
    int PageNumber(const pageview::PageFrame* page) {
        int n = 1;
        for (const pageview::PageFrame* p = S().pageView->firstPage; p; p = p->next, ++n)
            if (p == page) return n;
        return 0;
    }
};

TEST_F(SearchMessagesTest, TheDialogsSearchScrollsToTheHitAndKeepsTheHistory) {
    Open({40, 150, 250});
    MainWindowState& s = S();
    ASSERT_GT(s.pageView->pageCount, 15);
    ASSERT_TRUE(ui::IsWindow(Dialog()));
    EXPECT_EQ(slots[0], Dialog());
    EXPECT_FALSE(ui::IsWindowVisible(Dialog()));
    ui::SendMessage(window, ui::WM_COMMAND, 40001, 0);
    EXPECT_TRUE(ui::IsWindowVisible(Dialog()));

    Search(u"雪");
    ASSERT_NE(s.pageView->hitPage, nullptr);
    const int first = PageNumber(s.pageView->hitPage);
    EXPECT_GT(first, 1);
    EXPECT_EQ(s.pageView->currentPage, s.pageView->hitPage);
    EXPECT_GT(s.view.position.y, 0); // the view moved down to the hit's page
    EXPECT_EQ(s.findEngine->block.LastSearchValid, 1);
    // The history file holds the text, UTF-16LE without a byte-order mark, ended by CR LF.
    EXPECT_EQ(dir.ReadFile("RektaViewer.log"), std::string("\xEA\x96\r\0\n\0", 6));

    // F3 and Shift+F3 (their commands) move on and back; past the last hit a beep, and the view stays.
    ui::SendMessage(window, ui::WM_COMMAND, 40003, 0);
    const int second = PageNumber(s.pageView->hitPage);
    EXPECT_GT(second, first);
    ui::SendMessage(window, ui::WM_COMMAND, 40003, 0);
    const int third = PageNumber(s.pageView->hitPage);
    EXPECT_GT(third, second);
    const int beeps = ui::BeepCount();
    const int32_t y = s.view.position.y;
    ui::SendMessage(window, ui::WM_COMMAND, 40003, 0);
    Pump();
    EXPECT_EQ(ui::BeepCount(), beeps + 1);
    EXPECT_EQ(s.view.position.y, y);
    ui::SendMessage(window, ui::WM_COMMAND, 40005, 0);
    Pump();
    EXPECT_EQ(PageNumber(s.pageView->hitPage), second);
    EXPECT_LT(s.view.position.y, y);

    // Clearing the history asks, and on OK leaves an empty file and an empty list.
    platform::ClearRecordedMessageBoxes();
    platform::SetMessageBoxReply(platform::kIdOk);
    ui::SendMessage(window, ui::WM_COMMAND, 40255, 0);
    platform::SetMessageBoxReply(0);
    auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"検索履歴をクリアします。\nよろしいですか?");
    EXPECT_EQ(boxes[0].flags, platform::kMbIconQuestion | platform::kMbOkCancel);
    EXPECT_EQ(dir.ReadFile("RektaViewer.log"), "");
    EXPECT_EQ(ui::SendDlgItemMessage(Dialog(), resources::kFindText, ui::CB_GETCOUNT, 0, 0), 0);
}

// F3 and Shift+F3 store the find options only when the engine's auto close differs from the window's:
// a step with nothing changed leaves what another window wrote.
TEST_F(SearchMessagesTest, AStepStoresTheFindOptionsOnlyWhenAutoCloseChanged) {
    Open({40, 150, 250});
    MainWindowState& s = S();
    Search(u"雪");
    const std::u16string ini = dir.IniPath();
    s.findEngine->block.AutoClose = 1; // the dialog's box, ticked
    ui::SendMessage(window, ui::WM_COMMAND, 40003, 0);
    EXPECT_EQ(s.app->windowSettings.AutoClose, 1);
    EXPECT_EQ(platform::GetPrivateProfileString(u"Find", u"AutoClose", u"", ini), u"1");
    platform::WritePrivateProfileString(u"Find", u"AutoClose", u"0", ini);
    ui::SendMessage(window, ui::WM_COMMAND, 40005, 0);
    EXPECT_EQ(platform::GetPrivateProfileString(u"Find", u"AutoClose", u"", ini), u"0");
}

TEST_F(SearchMessagesTest, AHitOnTheShownPageDoesNotScroll) {
    Open({3});
    MainWindowState& s = S();
    Search(u"雪");
    EXPECT_EQ(PageNumber(s.pageView->hitPage), 1);
    EXPECT_EQ(s.view.position.y, 0);
    EXPECT_EQ(s.view.requestedY, 0);
}

// A hit on the last page asks for that page at the top of the view, further than the view can go: the
// view stops at the very end of its scroll range, not a pixel short of it.
TEST_F(SearchMessagesTest, AHitOnTheLastPageScrollsToTheEndOfTheRange) {
    Open({298});
    MainWindowState& s = S();
    Search(u"雪");
    ASSERT_NE(s.pageView->hitPage, nullptr);
    EXPECT_EQ(s.pageView->hitPage->next, nullptr) << "the hit is on the last page";
    const ui::ScrollInfo& v = s.view.vertical;
    ASSERT_GT(v.max, static_cast<int32_t>(v.page));
    EXPECT_EQ(s.view.position.y, v.max - static_cast<int32_t>(v.page) + 1);
}

// A page larger than the window: the view moves to the hit itself, down a tall page in horizontal
// writing and across a wide one in vertical writing, so that the found text is inside the view.
TEST_F(SearchMessagesTest, AHitOnAPageLargerThanTheViewIsBroughtIntoIt) {
    struct Case {
        const char* what;
        const char* page;
        bool across;
    } cases[] = {
        {"tall page, horizontal writing",
         "[Setting]\r\nWindowSizeX=700\r\nWindowSizeY=500\r\n[Font]\r\nFaceNameMain=Noto Serif CJK JP\r\n"
         "[Page]\r\nPageSizeSel=7\r\nPageWay=0\r\nPageSizeX=12.0\r\nPageSizeY=80.0\r\n",
         false},
        {"wide page, vertical writing",
         "[Setting]\r\nWindowSizeX=700\r\nWindowSizeY=500\r\n[Font]\r\nFaceNameMain=@Noto Serif CJK JP\r\n"
         "[Page]\r\nPageSizeSel=7\r\nPageWay=1\r\nPageSizeX=80.0\r\nPageSizeY=10.0\r\n",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open({70}, 100, c.page);
        MainWindowState& s = S();
        pageview::PageView& pv = *s.pageView;
        const platform::Rect text = pageview::PageAreaViewRect(pv);
        auto hitRect = [&] {
            platform::Rect r{};
            int16_t hx = 0, hy = 0;
            pageview::ComputeAreaHighlightRects(pv, *pv.hitArea, *pv.hitPage, s.view.position, pv.currentHit,
                                                pv.hitLine, r, hx, hy, SelectionContextOf(s));
            return r;
        };
        auto inside = [&](const platform::Rect& r) {
            return r.left >= text.left && r.right <= text.right && r.top >= text.top &&
                   r.bottom <= text.bottom;
        };
        const platform::Point before = s.view.position;
        Search(u"雪");
        ASSERT_NE(pv.hitPage, nullptr);
        EXPECT_EQ(pv.hitPage, pv.firstPage) << "the hit is on the page shown first";
        ASSERT_NE(pv.currentHit, nullptr);
        const platform::Rect r = hitRect();
        ASSERT_LT(r.left, r.right);
        EXPECT_TRUE(inside(r)) << r.left << "," << r.top << " " << r.right << "," << r.bottom << " in "
                               << text.left << "," << text.top << " " << text.right << "," << text.bottom;
        if (c.across) {
            EXPECT_NE(s.view.position.x, before.x) << "the view moved along the page";
        } else {
            EXPECT_NE(s.view.position.y, before.y) << "the view moved down the page";
        }
        ui::DestroyWindow(window);
        Pump();
        DiscardMainWindowState();
        window = 0;
    }
}

TEST_F(SearchMessagesTest, TheRecordSearchReportsItsCountWithoutABeep) {
    Open({7, 8});
    MainWindowState& s = S();
    struct Case {
        const char16_t* value;
        const char16_t* report;
    } cases[] = {{u"雪", u"2 レコードヒットしました。"}, {u"霧", u"0 レコードヒットしました。"}};
    for (const Case& c : cases) {
        pageview::TextCondition& t = s.findEngine->columns.text[0];
        t.Enabled = 1;
        t.Column = 7;
        t.Length = 1;
        t.Value.fill(0);
        platform::CopyToFixed(std::span<char16_t>(t.Value), c.value);
        platform::ClearRecordedMessageBoxes();
        const int beeps = ui::BeepCount();
        ui::SendMessage(window, 32790, 0, 0);
        auto boxes = platform::RecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.report);
        EXPECT_EQ(boxes[0].flags, platform::kMbIconInformation);
        EXPECT_EQ(ui::BeepCount(), beeps);
    }
    // Every line matches a column of its number: the count is written with a thousands separator.
    pageview::NumberCondition& n = s.findEngine->columns.number[0];
    s.findEngine->columns.text[0].Enabled = 0;
    n.Enabled = 1;
    n.Column = 3;
    n.Length = 4;
    platform::CopyToFixed(std::span<char16_t>(n.Value), u"0");
    n.Operator = 2;
    platform::ClearRecordedMessageBoxes();
    ui::SendMessage(window, 32790, 0, 0);
    auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"300 レコードヒットしました。");
}

TEST_F(SearchMessagesTest, ManyRecordsAreCountedWithThousandsSeparators) {
    Open({}, 1234);
    MainWindowState& s = S();
    pageview::TextCondition& t = s.findEngine->columns.text[0];
    t.Enabled = 1;
    t.Column = 1;
    t.Length = 2;
    platform::CopyToFixed(std::span<char16_t>(t.Value), u"AB");
    platform::ClearRecordedMessageBoxes();
    ui::SendMessage(window, 32790, 0, 0);
    auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"1,234 レコードヒットしました。");
    // The record step moves to the next record.
    const compose::DisplayLine* line = s.pageView->hitLine;
    ui::SendMessage(window, ui::WM_COMMAND, 40022, 0);
    EXPECT_NE(s.pageView->hitLine, line);
}

TEST_F(SearchMessagesTest, AViewerStartedWithARequestOpensAtItsLineWithTheSearchRun) {
    // Hits on source lines 41 and 251; the request's line 200 lies between them.
    WriteRequest(0, 200, u"雪");
    Open({40, 250});
    MainWindowState& s = S();
    EXPECT_EQ(s.app->findHandOverFlag, 0);
    ASSERT_NE(s.pageView->hitPage, nullptr);
    EXPECT_GT(PageNumber(s.pageView->hitPage), 10);
    EXPECT_EQ(s.pageView->currentPage, s.pageView->hitPage);
    EXPECT_EQ(std::u16string(s.findEngine->block.SearchText.data()), u"雪");
    EXPECT_EQ(s.findEngine->block.Uppercase, 1);
    EXPECT_EQ(s.findEngine->block.AutoClose, 0); // as the settings had it
    EXPECT_GT(s.view.position.y, 0);
}

TEST_F(SearchMessagesTest, ARunningViewerRunsTheRequestLeftForIt) {
    Open({40, 250});
    MainWindowState& s = S();
    EXPECT_EQ(s.pageView->hitPage, nullptr);
    for (int16_t kind : {int16_t{0}, int16_t{1}}) {
        SCOPED_TRACE(kind);
        WriteRequest(kind, 200, u"雪");
        ui::SendMessage(window, 32902, 0, 200);
        ASSERT_NE(s.pageView->hitPage, nullptr);
        EXPECT_GT(PageNumber(s.pageView->hitPage), 10); // from the line on, not the document's first hit
        EXPECT_EQ(s.pageView->currentPage, s.pageView->hitPage);
        if (kind == 1) {
            EXPECT_EQ(s.findEngine->columns.text[0].Enabled, 1);
            EXPECT_EQ(s.findEngine->columns.number[0].Enabled, 0);
        }
    }
}

TEST_F(SearchMessagesTest, AHandOverOfTheShownDocumentTakesTheRequestsAnnotationSwitches) {
    Open({40, 250});
    MainWindowState& s = S();
    // Only IgnoredNote differs: both bytes are still taken over and the search runs from the line.
    const uint8_t ignored = s.app->windowSettings.IgnoredNote;
    WriteRequest(0, 200, u"雪");
    {
        auto mutex = platform::NamedMutex::Open(settings::kRegistryMutexName);
        ASSERT_TRUE(mutex);
        platform::MutexLock lock(*mutex);
        auto view = mapping->Map(true);
        settings::InstanceMap& map = *view.As<settings::InstanceMap>();
        map.findRequest.Aozora = s.app->windowSettings.Aozora;
        map.findRequest.IgnoredNote = ignored ? 0 : 1;
        platform::CopyToFixed(std::span<char16_t>(map.mailboxPath), settings::Text(s.app->documentPath));
        platform::CopyToFixed(std::span<char16_t>(map.mailboxStyleName), u"");
    }
    ui::SendMessage(window, kOpenHandedOverMessage, 0, 0);
    Pump();
    EXPECT_EQ(s.app->windowSettings.IgnoredNote, ignored ? 0 : 1);
    EXPECT_EQ(s.app->findHandOverFlag, 0);
    ASSERT_NE(s.pageView->hitPage, nullptr);
    EXPECT_GT(PageNumber(s.pageView->hitPage), 10);
}

} // namespace
