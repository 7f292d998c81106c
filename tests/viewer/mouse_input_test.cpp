// The mouse, headless on the fake clock: each case injects the messages a backend would send and reads
// back what the window did (the messages it sent itself, its scroll position, zoom level and cursor).
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "pageview/page_hit_test.h"
#include "pageview/page_view.h"
#include "platform/base/tick_count.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/headless.h"
#include "platform/ui/message_box.h"
#include "platform/ui/paint.h"
#include "platform/ui/pointer.h"
#include "platform/ui/window.h"
#include "support/viewer_fixture.h"
#include "viewer/main_window.h"
#include "viewer/mouse_input.h"
#include "viewer/private_messages.h"

using namespace viewer;
namespace ui = platform::ui;

namespace {

// Drives a headless viewer window with injected messages and checks what the window sends in reply
// and how its state changes. Open writes the text and settings, starts the viewer and puts
// Recorder in front of its window procedure; Recorder logs the watched messages in gSent, which
// Commands and ScrollCodes filter for the cases. The log and the saved procedure are shared by the
// cases, so Open renews both for its new window. A case that opens several windows destroys each
// one and discards its state before the next Open. Time is a fake tick count that the cases
// advance by hand.
struct Sent {
    uint32_t msg;
    uintptr_t wParam;
    intptr_t lParam;
    std::u16string text; // 32828's target
};

// The messages the window sends itself that a test watches; the link and page-step messages are only
// recorded, the others go on to the window.
std::vector<Sent> gSent;
// Where Recorder forwards the messages it doesn't keep. It belongs to the window opened last, so
// only that window may have Recorder installed.
ui::WindowProc gOriginal = nullptr;

// Logs before forwarding, so a message comes ahead of those its own handling sends: a WM_COMMAND
// that scrolls appears before its WM_VSCROLL. The messages answered with 0 never reach the window,
// so their effect (a page step, a wheel scroll) doesn't happen in these tests.
intptr_t Recorder(ui::WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    switch (msg) {
    case 32828:
        // The text is copied during the call, since the log outlives whatever buffer lParam points
        // to. A null lParam becomes an empty string, because a std::u16string can't be built from
        // a null pointer.
        gSent.push_back({msg, wParam, lParam, lParam ? reinterpret_cast<const char16_t*>(lParam) : u""});
        return 0;
    case kScrollToNextPageMessage:
    case kScrollToPreviousPageMessage:
    case kWheelScrollVerticalMessage:
    case kWheelScrollHorizontalMessage:
        gSent.push_back({msg, wParam, lParam, {}});
        return 0;
    case ui::WM_COMMAND:
    case ui::WM_VSCROLL:
        gSent.push_back({msg, wParam, lParam, {}});
        break;
    default:
        break;
    }
    return ui::CallWindowProc(gOriginal, w, msg, wParam, lParam);
}

class MouseTest : public testviewer::ViewerWindowTest {
protected:
    void TearDown() override {
        // The fake clock is set through a free function and not held by the fixture, so it has to
        // be dropped here or it would carry over into later tests.
        platform::SetFakeTickCount(std::nullopt);
        ViewerWindowTest::TearDown();
    }
    // A viewer on a text of many pages with the given settings, its own messages recorded.
    MainWindowState& Open(const std::string& ini) {
        std::string text = "\xEF\xBB\xBF";
        for (int i = 0; i < 300; ++i)
            text += "第" + std::to_string(i) + "段。雪の停車場に汽車が着き、人々は黙って降りていった。\r\n";
        dir.WriteFile("long.txt", text);
        // The case's text follows straight after the [Setting] keys: text starting with a plain
        // key, such as MouseWheel=1, still lands in [Setting], while text starting with a bracket
        // opens a section of its own.
        dir.WriteFile("RektaViewer.ini", testviewer::Utf16File("[Setting]\r\nWindowMax=0\r\n" + ini));
        // Set before Start, so that ticks read while the window opens come from the same clock the
        // cases advance later.
        platform::SetFakeTickCount(100000);
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a reference can't do.
        EXPECT_NE(Start({(dir.path() / "long.txt").string()}), 0u);
        ui::UpdateWindow(window);
        Pump();
        // Drops what the previous window of a looping case logged, including messages from its
        // destruction, when Recorder was still installed.
        gSent.clear();
        // Must be read before the swap below. Read afterwards, it would be Recorder itself, and
        // forwarding would recurse without end.
        gOriginal = reinterpret_cast<ui::WindowProc>(ui::GetWindowLongPtr(window, ui::GWLP_WNDPROC));
        ui::SetWindowLongPtr(window, ui::GWLP_WNDPROC, reinterpret_cast<intptr_t>(&Recorder));
        return *CurrentMainWindow();
    }
    platform::Point PageMiddle(MainWindowState& s) {
        const platform::Rect v = GetPageViewRect(s);
        return {(v.left + v.right) / 2, (v.top + v.bottom) / 2};
    }
    // Serves moves and releases as well as presses, as msg decides. The message is sent, not
    // posted, so its handler has finished on return and results can be checked without Pump. The
    // point is in client coordinates; keys holds the MK_ flags of what is held down.
    void Click(uint32_t msg, platform::Point p, uintptr_t keys = 0) {
        ui::SendMessage(window, msg, keys, ui::MakeLParam(p.x, p.y));
    }
    // Only the low word of wParam is the command id; the high word tells where the command came
    // from and is masked off.
    std::vector<uintptr_t> Commands() const {
        std::vector<uintptr_t> out;
        for (const Sent& m : gSent)
            if (m.msg == ui::WM_COMMAND) out.push_back(m.wParam & 0xFFFF);
        return out;
    }
    // The low word is the scroll request; the high word can carry a thumb position, which would
    // spoil the comparison with plain SB_ codes.
    std::vector<uintptr_t> ScrollCodes() const {
        std::vector<uintptr_t> out;
        for (const Sent& m : gSent)
            if (m.msg == ui::WM_VSCROLL) out.push_back(m.wParam & 0xFFFF);
        return out;
    }
};

// Without MouseButtonFunction the buttons send commands; with it a left click scrolls by the side
// of the page it hits. Forward is left on a vertical page and right on a horizontal one, and the
// exact middle counts as forward on both: vertical offsets 0 and -50 give SB_PAGEDOWN and 50 gives
// SB_PAGEUP.
TEST_F(MouseTest, ButtonsTurnPagesAsTheirSettingsSay) {
    struct Case {
        const char* name;
        std::string ini;
        uint32_t button;
        int dx; // from the page area's middle
        std::vector<uintptr_t> commands;
        std::vector<uintptr_t> scrolls; // the first scroll code sent
    };
    const std::string function = "[OtherSetting]\r\nMouseButtonFunction=1\r\n";
    const std::string vertical = "[Font]\r\nFaceNameMain=@メイリオ\r\n";
    const std::string horizontal = "[Page]\r\nPageSizeSel=0\r\nPageWay=0\r\n";
    const Case cases[] = {
        {"default left click", "", ui::WM_LBUTTONDOWN, 0, {40224}, {}},
        {"default right click", "", ui::WM_RBUTTONDOWN, 0, {40225}, {}},
        {"vertical, at the middle", function + vertical, ui::WM_LBUTTONDOWN, 0, {}, {ui::SB_PAGEDOWN}},
        {"vertical, left of the middle", function + vertical, ui::WM_LBUTTONDOWN, -50, {}, {ui::SB_PAGEDOWN}},
        {"vertical, right of the middle", function + vertical, ui::WM_LBUTTONDOWN, 50, {}, {ui::SB_PAGEUP}},
        {"horizontal, at the middle", function + horizontal, ui::WM_LBUTTONDOWN, 0, {}, {ui::SB_PAGEDOWN}},
        {"horizontal, left of the middle", function + horizontal, ui::WM_LBUTTONDOWN, -50, {}, {ui::SB_PAGEUP}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindowState& s = Open(c.ini);
        platform::Point p = PageMiddle(s);
        p.x += c.dx;
        Click(c.button, p);
        EXPECT_EQ(Commands(), c.commands);
        std::vector<uintptr_t> scrolls = ScrollCodes();
        // One click may send further scroll codes after the first, and only the first shows the
        // direction. An empty list stays empty, so a click that scrolled nothing still fails a row
        // that expects a code.
        if (scrolls.size() > 1) scrolls.resize(1);
        if (!c.commands.empty()) scrolls.clear(); // the commands scroll in their own way
        EXPECT_EQ(scrolls, c.scrolls);
        // Settings are read by a fresh viewer for each row, so this one is taken down completely;
        // Pump handles what the destruction left queued before the state is discarded.
        ui::DestroyWindow(window);
        Pump();
        DiscardMainWindowState();
    }
}

TEST_F(MouseTest, ARightClickWithButtonFunctionsShowsTheContextMenu) {
    MainWindowState& s = Open("[OtherSetting]\r\nMouseButtonFunction=1\r\n");
    Click(ui::WM_RBUTTONDOWN, PageMiddle(s));
    EXPECT_TRUE(Commands().empty());
    EXPECT_TRUE(ScrollCodes().empty());
    const std::vector<ui::MenuHandle> shown = ui::PopupMenusShown();
    ASSERT_FALSE(shown.empty());
    // Compares handles of the last popup shown, so the menu has to be this window's own context
    // menu and not just some popup.
    EXPECT_EQ(shown.back(), s.contextPopup);
}

TEST_F(MouseTest, TheClickThatActivatesTheWindowIsIgnored) {
    struct Case {
        uint32_t after;
        bool counts;
    };
    // The two rows bracket the limit: a click 30 ticks after activation is dropped, one after 60
    // counts. The exact limit between them is not pinned down.
    for (const Case c : {Case{30, false}, Case{60, true}}) {
        SCOPED_TRACE(c.after);
        MainWindowState& s = Open("[OtherSetting]\r\nActivateWindow=1\r\n");
        ui::SendMessage(window, ui::WM_ACTIVATE, 1, 0);
        platform::AdvanceFakeTickCount(c.after);
        Click(ui::WM_LBUTTONDOWN, PageMiddle(s));
        EXPECT_EQ(Commands().size(), c.counts ? 1u : 0u);
        ui::DestroyWindow(window);
        Pump();
        DiscardMainWindowState();
    }
}

// One window serves the whole case, so each step starts from the zoom level the step before left;
// reordering the steps changes the expected numbers.
TEST_F(MouseTest, WheelAndPinch) {
    MainWindowState& s = Open("MouseWheel=1\r\n"); // in [Setting]
    auto wheel = [&](int notches, uint32_t keys) {
        ui::SendMessage(window, ui::WM_MOUSEWHEEL,
                        ui::MakeWParam(keys, static_cast<uint32_t>(notches * ui::WHEEL_DELTA) & 0xFFFF), 0);
        Pump();
    };
    // Ctrl + wheel: one level a notch, 0 to 8.
    wheel(-1, ui::MK_CONTROL);
    EXPECT_EQ(s.scale->zoomLevel, 0);
    // A zoom step paints the pages again at their new size.
    platform::Rect dirty{};
    // Nothing may be waiting to be painted beforehand, or the check after the zoom would prove
    // nothing.
    ASSERT_FALSE(ui::GetUpdateRect(window, &dirty));
    // Sent directly and not through wheel, whose Pump would paint and clear the update area before
    // it could be read.
    ui::SendMessage(window, ui::WM_MOUSEWHEEL, ui::MakeWParam(ui::MK_CONTROL, ui::WHEEL_DELTA), 0);
    EXPECT_TRUE(ui::GetUpdateRect(window, &dirty));
    Pump();
    wheel(-1, ui::MK_CONTROL);
    // Nine notches for eight levels: the eighth reaches 8, and the ninth must leave it there.
    for (int i = 0; i < 9; ++i) {
        wheel(1, ui::MK_CONTROL);
        EXPECT_EQ(s.scale->zoomLevel, std::min(i + 1, 8));
    }
    EXPECT_EQ(s.scale->zoomLevel, 8);
    // Above level 0 the wheel scrolls by lines even with MouseWheel on.
    gSent.clear();
    wheel(-1, 0);
    EXPECT_EQ(ScrollCodes(), std::vector<uintptr_t>{ui::SB_LINEDOWN});
    // A single message carrying nine notches. From level 8 it passes the lower end by one, so it
    // also checks that the level stops at 0.
    wheel(-9, ui::MK_CONTROL);
    ASSERT_EQ(s.scale->zoomLevel, 0);
    gSent.clear();
    wheel(-1, 0);
    EXPECT_EQ(ScrollCodes(), std::vector<uintptr_t>{ui::SB_PAGEDOWN}) << "at level 0 a notch pages";
    // The pinch: one level per 0.2 of accumulated change, never above 4; a step from distance 0 does
    // nothing.
    auto pinch = [&](uint32_t flags, uint64_t distance) {
        ui::GestureInfo g;
        g.dwID = ui::GID_ZOOM;
        g.dwFlags = flags;
        g.ullArguments = distance;
        // The gesture is posted, so nothing has changed until Pump runs the queue.
        ui::PostGesture(window, g);
        Pump();
    };
    // GF_BEGIN sets the starting distance; later steps are measured against the distance just
    // before them. 1300 over 1000 adds 0.3, a repeated 1300 adds nothing, and 1500 over 1300 adds
    // 0.154, where 1500 over 1000 would have added 0.5.
    pinch(ui::GF_BEGIN, 1000);
    pinch(0, 1300);
    EXPECT_EQ(s.scale->zoomLevel, 1) << "0.3: one step, 0.1 kept";
    pinch(0, 1300);
    EXPECT_EQ(s.scale->zoomLevel, 1);
    pinch(0, 1500);
    EXPECT_EQ(s.scale->zoomLevel, 2) << "0.1 + 0.154: one step more";
    // Four steps, 2000 to 16000, each at least a third larger than the last and so worth a level
    // or more. From level 2 they would pass 4 if nothing held it.
    for (uint64_t d = 2000; d < 20000; d *= 2)
        pinch(0, d);
    EXPECT_EQ(s.scale->zoomLevel, 4) << "never above 4";
    pinch(0, 0);
    // Taken after the step to distance 0, so that only the following step, which has 0 to divide
    // by, is measured.
    const int16_t level = s.scale->zoomLevel;
    const double change = s.mouse.pinchChange;
    pinch(0, 500);
    EXPECT_EQ(s.scale->zoomLevel, level) << "no ratio from a distance of 0";
    EXPECT_EQ(s.mouse.pinchChange, change);
    // Needed beside the equality above, since an infinite sum would equal itself.
    EXPECT_TRUE(std::isfinite(s.mouse.pinchChange));
}

TEST_F(MouseTest, DragScrollCodes) {
    MainWindowState& s = Open("");
    struct Case {
        int16_t code;
        std::vector<std::pair<uint32_t, uintptr_t>> sent;
    };
    const uint32_t v = kWheelScrollVerticalMessage, h = kWheelScrollHorizontalMessage;
    // In the two-digit codes the tens give the vertical part (1 sends 0, 2 sends 1, 3 sends none)
    // and the units the horizontal part in the same way, so 21 sends vertical 1, then horizontal
    // 0. Codes 1 to 4 step whole pages instead, and 0 sends nothing.
    const Case cases[] = {
        {1, {{kScrollToPreviousPageMessage, 0}}}, {2, {{kScrollToPreviousPageMessage, 0}}},
        {3, {{kScrollToNextPageMessage, 0}}},     {4, {{kScrollToNextPageMessage, 0}}},
        {10, {{v, 0}}},                           {20, {{v, 1}}},
        {11, {{v, 0}, {h, 0}}},                   {12, {{v, 0}, {h, 1}}},
        {21, {{v, 1}, {h, 0}}},                   {22, {{v, 1}, {h, 1}}},
        {31, {{h, 0}}},                           {32, {{h, 1}}},
        {0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        gSent.clear();
        FollowDrag(s, c.code);
        // Order counts, vertical before horizontal; lParam is left out of the comparison.
        std::vector<std::pair<uint32_t, uintptr_t>> got;
        for (const Sent& m : gSent)
            got.emplace_back(m.msg, m.wParam);
        EXPECT_EQ(got, c.sent);
    }
}

TEST_F(MouseTest, CursorOfEachState) {
    MainWindowState& s = Open("");
    struct Case {
        bool selection;
        int16_t state;
        uint32_t cursor;
    };
    // The two text cursors, states 1 and 2, appear only in selection mode and fall back to the
    // arrow outside it; the hand and the wait cursor don't depend on the mode.
    const Case cases[] = {
        {true, 0, ui::IDC_ARROW},  {true, 1, ui::IDC_IBEAM}, {true, 2, ui::kVerticalTextCursor},
        {true, 3, ui::IDC_HAND},   {true, 4, ui::IDC_WAIT},  {true, 7, ui::IDC_HAND},
        {false, 0, ui::IDC_ARROW}, {false, 1, ui::IDC_ARROW}, {false, 2, ui::IDC_ARROW},
        {false, 3, ui::IDC_HAND},  {false, 4, ui::IDC_WAIT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.selection) + " " + std::to_string(c.state));
        s.app->selectMode = c.selection ? 1 : 0;
        s.mouse.cursorState = c.state;
        EXPECT_EQ(ui::SendMessage(window, ui::WM_SETCURSOR, window, ui::HTCLIENT), 1);
        // SetCursor returns the cursor it replaces, so this reads what the handler chose and puts
        // the arrow back for the next row.
        EXPECT_EQ(ui::SetCursor(ui::IDC_ARROW), c.cursor);
    }
    EXPECT_EQ(ui::SendMessage(window, ui::WM_SETCURSOR, window, 0), 0) << "outside the client area: default";
}

TEST_F(MouseTest, TheCursorHidesWhileTheMouseRests) {
    struct Case {
        const char* name;
        bool selection, menu;
        bool hides;
    };
    const Case cases[] = {{"reading", false, false, true},
                          {"selection mode", true, false, false},
                          {"menu open", false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindowState& s = Open("[OtherSetting]\r\nHideMouseCursor=1\r\n");
        s.app->selectMode = c.selection ? 1 : 0;
        // ShowCursor returns the display count after changing it, so raising it and subtracting
        // one gives the present count; the call below undoes the raise. The same pair is used for
        // each later reading.
        const int32_t shown = ui::ShowCursor(true) - 1;
        ui::ShowCursor(false);
        if (c.menu) ui::SendMessage(window, ui::WM_ENTERMENULOOP, 0, 0);
        const platform::Point p = PageMiddle(s);
        Click(ui::WM_MOUSEMOVE, p);
        platform::AdvanceFakeTickCount(999);
        Pump();
        EXPECT_TRUE(s.mouse.cursorShown) << "not before a second";
        // 999 + 2 makes 1001 ticks since the move, just past the second.
        platform::AdvanceFakeTickCount(2);
        ui::WaitMessage(0);
        Pump();
        EXPECT_EQ(!s.mouse.cursorShown, c.hides);
        // Hiding must lower the count by exactly one. If it were lowered more often, the single
        // show on the next move would not bring the cursor back.
        EXPECT_EQ(ui::ShowCursor(true) - 1, c.hides ? shown - 1 : shown);
        ui::ShowCursor(false);
        Click(ui::WM_MOUSEMOVE, {p.x + 1, p.y});
        EXPECT_TRUE(s.mouse.cursorShown) << "back on the next move";
        EXPECT_EQ(ui::ShowCursor(true) - 1, shown);
        ui::ShowCursor(false);
        ui::DestroyWindow(window);
        Pump();
        DiscardMainWindowState();
    }
}

// A drag in selection mode puts exactly the selected text on the clipboard; a left click on a link sends
// it on instead of selecting.
TEST_F(MouseTest, SelectionDragCopiesAndALinkClickSendsItsTarget) {
    MainWindowState& s = Open("[Page]\r\nPageSizeSel=0\r\nPageWay=0\r\n");
    s.app->selectMode = 1;
    pageview::PageView& v = *s.pageView;
    pageview::PageFrame* page = v.firstPage;
    ASSERT_NE(page, nullptr);
    const pageview::TextArea& area = *page->firstArea;
    // Text areas are laid out in document coordinates, while mouse messages carry client ones, so
    // the scroll position is subtracted from each point.
    const platform::Point scroll = s.view.position;
    const platform::Point from{area.left - scroll.x + 2, area.top - scroll.y + 2};
    const platform::Point to{area.right - scroll.x - 2, area.top - scroll.y + 60};
    Click(ui::WM_LBUTTONDOWN, from);
    // Capture lasts from press to release, so that the drag keeps getting moves when the pointer
    // leaves the window.
    EXPECT_EQ(ui::GetCapture(), window);
    Click(ui::WM_MOUSEMOVE, to, ui::MK_LBUTTON);
    Click(ui::WM_LBUTTONUP, to);
    EXPECT_EQ(ui::GetCapture(), 0u);
    int32_t index = 0;
    std::u16string expected;
    pageview::GetSelectionText(v, &expected, index, s.app->windowSettings);
    EXPECT_GT(expected.size(), 10u);
    ASSERT_TRUE(platform::OpenClipboard(0));
    const std::optional<std::u16string> clip = platform::GetClipboardText();
    // Closed before the assertion below, which would otherwise leave the case with the clipboard
    // still open.
    platform::CloseClipboard();
    ASSERT_TRUE(clip.has_value());
    EXPECT_EQ(clip->c_str(), expected) << "exactly the selection, up to its terminating zero";

    // A link in the first line: the click sends it and starts no drag.
    compose::DisplayLine& line = *page->firstArea->firstLine;
    auto link = std::make_unique<compose::MarkRange>();
    link->kind = compose::kMarkPatternLink;
    link->length = 4;
    link->text = u"http://example.invalid/";
    link->textLength = static_cast<int16_t>(link->text.size());
    // In document coordinates like the area itself: the click below, 20 right and 10 down from the
    // area's corner, falls inside once its scroll offset is counted.
    link->firstRect = {area.left + 10, area.top, area.left + 60, area.top + 20};
    // The line takes ownership and drops any ranges it had. link is null from here on, so the
    // expected values are spelled out again below.
    line.markRanges = std::move(link);
    gSent.clear();
    Click(ui::WM_LBUTTONDOWN, {area.left - scroll.x + 20, area.top - scroll.y + 10});
    // Exactly one entry: the click sends the link and no page-turning command or scroll with it.
    ASSERT_EQ(gSent.size(), 1u);
    EXPECT_EQ(gSent[0].msg, 32828u);
    EXPECT_EQ(gSent[0].wParam, static_cast<uintptr_t>(compose::kMarkPatternLink));
    EXPECT_EQ(gSent[0].text, u"http://example.invalid/");
    EXPECT_EQ(v.dragRunning, 0);
    EXPECT_EQ(s.mouse.cursorState, kCursorLink);
}

TEST_F(MouseTest, AClipboardThatCannotBeOpenedIsReported) {
    MainWindowState& s = Open("[Page]\r\nPageSizeSel=0\r\nPageWay=0\r\n");
    s.app->selectMode = 1;
    const pageview::TextArea& area = *s.pageView->firstPage->firstArea;
    const platform::Point scroll = s.view.position;
    Click(ui::WM_LBUTTONDOWN, {area.left - scroll.x + 2, area.top - scroll.y + 2});
    Click(ui::WM_MOUSEMOVE, {area.right - scroll.x - 2, area.top - scroll.y + 30}, ui::MK_LBUTTON);
    // The copy happens on release, so the failure is switched on just before it and off right
    // after, keeping it away from other clipboard use.
    platform::SetClipboardOpenFails(true);
    Click(ui::WM_LBUTTONUP, {area.right - scroll.x - 2, area.top - scroll.y + 30});
    platform::SetClipboardOpenFails(false);
    const auto boxes = platform::RecordedMessageBoxes();
    ASSERT_FALSE(boxes.empty());
    // Message boxes are recorded in the headless run, so the text of the last one can be searched
    // for the clipboard error.
    EXPECT_NE(boxes.back().text.find(u"クリップボード更新エラー"), std::u16string::npos);
}

} // namespace
