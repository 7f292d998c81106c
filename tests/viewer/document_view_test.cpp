// The viewer showing a document, headless: opening and its failures, the page geometry for the window's
// size, zoom, the scroll bars and the scrolling messages, and the view commands.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "compose/line_metrics.h"
#include "fonts/font_set.h"
#include "pageview/detached_layout.h"
#include "pageview/page_format.h"
#include "pageview/page_index.h"
#include "pageview/page_view.h"
#include "pageview/view_position.h"
#include "platform/base/strings.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "settings/instance_map.h"
#include "settings/scale_context.h"
#include "support/viewer_fixture.h"
#include "viewer/key_binding_file.h"
#include "viewer/main_window.h"
#include "viewer/print_commands.h"
#include "viewer/settings_commands.h"
#include "viewer/private_messages.h"
#include "viewer/view_layout.h"
#include "viewer/view_services.h"
#include "viewer/viewer_main.h"

using namespace viewer;
namespace ui = platform::ui;

namespace {

class DocumentViewTest : public testviewer::ViewerWindowTest {
protected:
    // Settings: a custom page far taller than the window, so the view scrolls within one page.
    void WriteIni(const std::string& page = kTallPage, const std::string& setting = "") {
        dir.WriteFile("RektaViewer.ini",
                      testviewer::Utf16File("[Setting]\r\nWindowMax=0\r\n" + setting + "[Page]\r\n" + page));
    }
    static constexpr const char* kTallPage = "PageSizeSel=7\r\nPageWay=0\r\nPageSizeX=10.0\r\nPageSizeY=200.0\r\n";
    std::string File(const std::string& name) const { return (dir.path() / name).string(); }
    MainWindowState& State() { return *CurrentMainWindow(); }
    intptr_t Send(uint32_t msg, uintptr_t wParam = 0, intptr_t lParam = 0) {
        return ui::SendMessage(window, msg, wParam, lParam);
    }
};

// Read failures of the first open: each is reported once and the window closes with nothing to show.
TEST_F(DocumentViewTest, FailedFirstOpenReportsAndCloses) {
    struct Case {
        const char* name;
        const char* bytes; // null: no file
        const char16_t* report;
    };
    const Case cases[] = {
        {"missing.txt", nullptr, u"ファイル オープンエラー Place=3002 LastCode=2"},
        {"empty.txt", "", u"入力ファイルゼロ件"},
        // Books and web pages have no importer here: they yield no text.
        {"book.epub", "PK\x03\x04", u"入力ファイルゼロ件"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ClearRecordedMessageBoxes();
        WriteIni();
        if (c.bytes) dir.WriteFile(c.name, c.bytes);
        Start({File(c.name)});
        auto boxes = platform::RecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.report);
        EXPECT_EQ(boxes[0].title, u"RektaViewer");
        EXPECT_FALSE(window && ui::IsWindow(window));
        EXPECT_EQ(Pump(), 0);
        DiscardMainWindowState();
        window = 0;
    }
}

// A first ./run.sh writes the bundled settings beside the viewer (as UTF-16LE): the sample then shows in
// vertical writing, where the program's own defaults write horizontally.
TEST_F(DocumentViewTest, BundledFirstRunSettingsShowTheSampleVertically) {
    std::ifstream in(REKTA_FIXTURES "/../../samples/first_run.ini", std::ios::binary);
    ASSERT_TRUE(in);
    const std::string bundled((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string sample = std::string(REKTA_FIXTURES) + "/../../samples/sample.txt";
    for (bool seeded : {true, false}) {
        SCOPED_TRACE(seeded);
        std::filesystem::remove(dir.path() / "RektaViewer.ini");
        std::filesystem::remove(dir.path() / "RektaViewer.db");
        if (seeded) dir.WriteFile("RektaViewer.ini", testviewer::Utf16File(bundled));
        ASSERT_NE(Start({sample}), 0u);
        ASSERT_TRUE(ui::IsWindow(window));
        MainWindowState& s = State();
        EXPECT_GT(s.pageView->pageCount, 1);
        EXPECT_EQ(pageview::GetCurrentEntry(*s.pageFormats)->writingDirection, seeded ? 1 : 0);
        EXPECT_EQ(s.pageView->fontSets->current->writingMode,
                  seeded ? fonts::kVerticalWritingMode : fonts::kHorizontalWritingMode);
        EXPECT_NE(ui::GetWindowText(window).find(u"灯台守の手紙"), std::u16string::npos);
        if (seeded) {
            // Drawn with GDI, so that printing is not refused.
            EXPECT_EQ(s.app->windowSettings.DWriteFlag, 0);
            platform::ClearRecordedMessageBoxes();
            OnPrintCommand(s);
            for (const auto& box : platform::RecordedMessageBoxes())
                EXPECT_NE(box.text, u"DirectWriteモードでは印刷できません。");
        }
        Send(ui::WM_CLOSE, 0, kCloseByUser);
        Pump();
        DiscardMainWindowState();
        window = 0;
    }
}

TEST_F(DocumentViewTest, OpensATextAndShowsItsFirstPage) {
    WriteIni();
    dir.WriteFile("story.txt", "\xEF\xBB\xBF走れメロス\r\n太宰治\r\n\r\nメロスは激怒した。\r\n");
    ASSERT_NE(Start({File("story.txt")}), 0u);
    ASSERT_TRUE(ui::IsWindow(window));
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
    MainWindowState& s = State();
    EXPECT_EQ(s.pageView->laidOut, 1);
    EXPECT_EQ(s.pageView->pagesPlaced, 1);
    EXPECT_GE(s.pageView->pageCount, 1);
    EXPECT_EQ(s.app->busyFlag, 0);
    EXPECT_EQ(ui::GetWindowText(window), settings::MainWindowTitle(*s.app, text::GetDisplayFileName(*s.documentFile)));
    EXPECT_NE(ui::GetWindowText(window).find(u" - RektaViewer"), std::u16string::npos);
    ASSERT_NE(s.pageView->fontSets, nullptr);
    EXPECT_NE(s.pageView->fontSets->current, nullptr);
    // Painting sets the vertical bar for a page taller than the window.
    ui::UpdateWindow(window);
    EXPECT_GT(s.view.vertical.max, static_cast<int32_t>(s.view.vertical.page));
}

} // namespace

namespace {

class ShownDocumentTest : public DocumentViewTest {
protected:
    void Open(const std::string& page = kTallPage, const std::string& setting = "") {
        WriteIni(page, setting);
        dir.WriteFile("story.txt", "\xEF\xBB\xBF走れメロス\r\n太宰治\r\n\r\nメロスは激怒した。\r\n");
        ASSERT_NE(Start({File("story.txt")}), 0u);
        ASSERT_TRUE(ui::IsWindow(window));
        ui::UpdateWindow(window);
    }
    int32_t Y() { return State().view.position.y; }
    int32_t MaxY() {
        const ui::ScrollInfo& v = State().view.vertical;
        return v.max - static_cast<int32_t>(v.page) + 1;
    }
};

TEST_F(ShownDocumentTest, ScrollBarCodesMoveTheView) {
    Open();
    ASSERT_GT(MaxY(), 2000);
    MainWindowState& s = State();
    struct Step {
        uint32_t code;
        int32_t expected; // -1: the largest position, -2: one page step on
    };
    const Step steps[] = {
        {ui::SB_LINEDOWN, 63}, {ui::SB_LINEDOWN, 126}, {ui::SB_LINEUP, 63}, {ui::SB_PAGEDOWN, -2},
        {ui::SB_BOTTOM, -1},   {ui::SB_LINEDOWN, -1},  {ui::SB_TOP, 0},     {ui::SB_LINEUP, 0},
        {ui::SB_THUMBTRACK, 0}, // tracking to where the bar is changes nothing
    };
    for (const Step& st : steps) {
        int32_t expected = st.expected;
        if (expected == -2) {
            const int32_t d = pageview::GetNextPageScroll(*s.pageView, s.view.position);
            expected = std::min(Y() + (d == 0 ? 1008 : d), MaxY());
        } else if (expected == -1) {
            expected = MaxY();
        }
        Send(ui::WM_VSCROLL, st.code);
        EXPECT_EQ(Y(), expected) << "code " << st.code;
        EXPECT_EQ(s.view.vertical.pos, Y());
    }
    // The keys' commands go the same way.
    Send(ui::WM_VSCROLL, ui::SB_TOP);
    Send(ui::WM_COMMAND, 40229);
    EXPECT_EQ(Y(), 63);
    Send(ui::WM_COMMAND, 40228);
    EXPECT_EQ(Y(), 0);
    Send(ui::WM_COMMAND, 40348);
    EXPECT_EQ(Y(), MaxY());
    Send(ui::WM_COMMAND, 40347);
    EXPECT_EQ(Y(), 0);
}

// Scrolled to the end, the last page's bottom edge is on screen at the window's foot, with the few pixels
// of margin under it and no blank run past it.
TEST_F(ShownDocumentTest, TheEndShowsTheLastPageAtTheFoot) {
    Open();
    MainWindowState& s = State();
    ui::Rect c{};
    ui::GetClientRect(window, &c);
    Send(ui::WM_VSCROLL, ui::SB_BOTTOM);
    ASSERT_GT(Y(), 2000);
    const int32_t footOnScreen = s.pageView->lastPage->bottom - Y();
    EXPECT_LT(footOnScreen, c.bottom);
    EXPECT_GE(footOnScreen, c.bottom - 5);
}

// A page far wider than the window: the horizontal codes, keys and wheel, the bar kept in step and the
// band a move uncovers.
TEST_F(ShownDocumentTest, HorizontalScrollCodesMoveTheView) {
    Open("PageSizeSel=7\r\nPageWay=1\r\nPageSizeX=200.0\r\nPageSizeY=10.0\r\n");
    MainWindowState& s = State();
    auto x = [&] { return s.view.position.x; };
    auto maxX = [&] {
        const ui::ScrollInfo& h = s.view.horizontal;
        return h.max - static_cast<int32_t>(h.page) + 1;
    };
    ASSERT_GT(maxX(), 3000);
    struct Step {
        uint32_t code;
        int32_t expected; // -1: the largest position
    };
    const Step steps[] = {
        {ui::SB_LINERIGHT, 63}, {ui::SB_LINERIGHT, 126}, {ui::SB_LINELEFT, 63}, {ui::SB_PAGERIGHT, 1071},
        {ui::SB_PAGELEFT, 63},  {ui::SB_PAGELEFT, 0},    {ui::SB_RIGHT, -1},    {ui::SB_LINERIGHT, -1},
        {ui::SB_PAGERIGHT, -1}, {ui::SB_LEFT, 0},        {ui::SB_LINELEFT, 0},  {ui::SB_THUMBTRACK, 0},
    };
    for (const Step& st : steps) {
        const int32_t expected = st.expected == -1 ? maxX() : st.expected;
        Send(ui::WM_HSCROLL, st.code);
        EXPECT_EQ(x(), expected) << "code " << st.code;
        EXPECT_EQ(s.view.horizontal.pos, expected);
        ui::ScrollInfo bar{};
        bar.mask = ui::SIF_ALL;
        ui::GetScrollInfo(window, ui::SB_HORZ, &bar);
        EXPECT_EQ(bar.pos, expected) << "the bar follows, code " << st.code;
    }
    // The columns a move uncovers: on the right after a move right, on the left after a move left.
    // The paint after a move draws the band again 30 pixels (zoom level 0) into the columns that moved,
    // on the side the band touches them: the paint's band is taken as the paint begins.
    static ui::WindowProc viewerProc = nullptr;
    static pageview::PageView* shownView = nullptr;
    static ui::Rect paintedBand{};
    shownView = s.pageView.get();
    viewerProc = reinterpret_cast<ui::WindowProc>(ui::SetWindowLongPtr(
        window, ui::GWLP_WNDPROC,
        reinterpret_cast<intptr_t>(+[](ui::WindowHandle h, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
            if (msg == ui::WM_PAINT) paintedBand = shownView->redrawRects[1];
            return ui::CallWindowProc(viewerProc, h, msg, wParam, lParam);
        })));
    Send(ui::WM_HSCROLL, ui::SB_LINERIGHT);
    const ui::Rect right = s.view.horizontalBand;
    EXPECT_EQ(right.right - right.left, 63);
    EXPECT_EQ(paintedBand.left, right.left - 30);
    EXPECT_EQ(paintedBand.right, right.right);
    Send(ui::WM_HSCROLL, ui::SB_LINELEFT);
    const ui::Rect left = s.view.horizontalBand;
    EXPECT_EQ(left.left, s.pageView->pageAreaOffsetX);
    EXPECT_EQ(left.right - left.left, 64);
    EXPECT_GT(right.left, left.right);
    EXPECT_EQ(paintedBand.left, left.left);
    EXPECT_EQ(paintedBand.right, left.right + 30);
    ui::SetWindowLongPtr(window, ui::GWLP_WNDPROC, reinterpret_cast<intptr_t>(viewerProc));
    // Keys and wheel.
    Send(ui::WM_COMMAND, 40227);
    EXPECT_EQ(x(), 63);
    Send(ui::WM_COMMAND, 40226);
    EXPECT_EQ(x(), 0);
    Send(kWheelScrollHorizontalMessage, 1);
    EXPECT_EQ(x(), 63);
    Send(kWheelScrollHorizontalMessage, 0);
    Send(kWheelScrollHorizontalMessage, 0);
    EXPECT_EQ(x(), 0);
    Send(ui::WM_COMMAND, 40348); // end: bottom and right edge
    EXPECT_EQ(x(), maxX());
    Send(ui::WM_COMMAND, 40347); // start: top and left edge
    EXPECT_EQ(x(), 0);
    EXPECT_EQ(s.view.position.y, 0);
}

TEST_F(ShownDocumentTest, PageStepsAndWheel) {
    Open();
    MainWindowState& s = State();
    // A step to the next page: the whole distance, reported as a long one.
    const int32_t d = pageview::GetNextPageScroll(*s.pageView, s.view.position);
    const int32_t total = d == 0 ? 1008 : d;
    EXPECT_EQ(Send(kScrollToNextPageMessage), d > 100 ? 1 : 0);
    EXPECT_EQ(Y(), std::min(total, MaxY()));
    EXPECT_EQ(s.view.accumulatedY, -Y());
    // At the end nothing is left to move: no apply and no long step.
    Send(ui::WM_VSCROLL, ui::SB_BOTTOM);
    EXPECT_EQ(pageview::GetNextPageScroll(*s.pageView, s.view.position), 0);
    EXPECT_EQ(Send(kScrollToNextPageMessage), 0);
    EXPECT_EQ(Y(), MaxY());
    // Back by the distance to the previous page's top.
    const int32_t back = pageview::GetPrevPageScroll(*s.pageView, s.view.position);
    ASSERT_GT(back, 100);
    EXPECT_EQ(Send(kScrollToPreviousPageMessage), 1);
    EXPECT_EQ(Y(), std::max(0, MaxY() - back));
    // At the top there is nothing before: no move.
    Send(ui::WM_VSCROLL, ui::SB_TOP);
    EXPECT_EQ(Send(kScrollToPreviousPageMessage), 0);
    EXPECT_EQ(Y(), 0);
    // The wheel: 63 pixels a notch, never above the top.
    Send(kWheelScrollVerticalMessage, 1);
    EXPECT_EQ(Y(), 63);
    Send(kWheelScrollVerticalMessage, 0);
    Send(kWheelScrollVerticalMessage, 0);
    EXPECT_EQ(Y(), 0);
}

// A resolution of its own for each axis stays so through what reads it back from the page's format: the
// pages set out again, a step to another page, the end of the document.
TEST_F(ShownDocumentTest, AResolutionOfTwoAxesKeepsBothThroughScrollsAndNewPlaces) {
    Open();
    MainWindowState& s = State();
    settings::AppSettings& app = *s.app;
    app.windowSettings.DpiPreset = 3;
    app.windowSettings.DpiX = 150;
    app.windowSettings.DpiY = 120;
    ApplyDpiChange(s);
    auto expectBoth = [&](const char* after) {
        EXPECT_DOUBLE_EQ(s.scale->conversionDpiX, 150) << after;
        EXPECT_DOUBLE_EQ(s.scale->conversionDpiY, 120) << after;
    };
    expectBoth("the change");
    Send(kRepositionPagesMessage);
    expectBoth("the pages set out again");
    Send(ui::WM_VSCROLL, ui::SB_PAGEDOWN);
    expectBoth("a page on");
    Send(ui::WM_VSCROLL, ui::SB_BOTTOM);
    expectBoth("the end");
    Send(ui::WM_VSCROLL, ui::SB_TOP);
    expectBoth("the top");
}

TEST_F(ShownDocumentTest, ZoomLevelsScaleThePresetResolution) {
    Open();
    MainWindowState& s = State();
    const double preset = s.presetDpi[1];
    const int32_t height = s.pageView->fontSets->current->logFont.lfHeight;
    fonts::FontSet* set = s.pageView->fontSets->current;
    Send(kSetZoomLevelMessage, 0, 0); // the current level: nothing happens
    EXPECT_EQ(s.scale->conversionDpiY, preset);
    EXPECT_EQ(s.pageView->fontSets->current, set);
    EXPECT_EQ(s.pageView->fontSets->current->logFont.lfHeight, height);

    Send(kSetZoomLevelMessage, 0, 4);
    EXPECT_EQ(s.scale->zoomLevel, 4);
    EXPECT_DOUBLE_EQ(s.scale->conversionDpiX, 2 * s.presetDpi[0]);
    EXPECT_DOUBLE_EQ(s.scale->conversionDpiY, 2 * preset);
    EXPECT_DOUBLE_EQ(pageview::GetCurrentEntry(*s.pageFormats)->dpiY, 2 * preset);
    EXPECT_NEAR(s.pageView->fontSets->current->logFont.lfHeight, 2 * height, 1);

    // The zoom commands stay within 0 to 8.
    struct Case {
        int from;
        uint32_t command;
        int expected;
    };
    const Case cases[] = {{4, 40568, 5}, {8, 40568, 8}, {4, 40569, 3}, {0, 40569, 0}, {6, 40570, 0}};
    for (const Case& c : cases) {
        Send(kSetZoomLevelMessage, 0, c.from);
        Send(ui::WM_COMMAND, c.command);
        EXPECT_EQ(s.scale->zoomLevel, c.expected) << c.command << " from " << c.from;
    }
}

// PageSizeSel 6: the page is the view area less the rulers, the scroll-bar allowance and 10 pixels.
TEST_F(ShownDocumentTest, ScreenSizedPageFollowsTheWindow) {
    Open("PageSizeSel=6\r\n", "VScrollBar=1\r\n");
    MainWindowState& s = State();
    const pageview::PageFormat& f = *pageview::GetCurrentEntry(*s.pageFormats);
    auto expectCm = [&](int32_t pixels) { return std::round(pixels / 96.0 * 2.54 * 1000) / 1000; };
    auto check = [&] {
        ui::Rect c{};
        ui::GetClientRect(window, &c);
        // The bar switched off takes no room; the rulers do.
        const ui::Rect top = TopRulerRect(s), left = LeftRulerRect(s);
        EXPECT_GT(top.bottom, 0);
        EXPECT_GT(left.right, 0);
        EXPECT_DOUBLE_EQ(f.screenPageWidth, expectCm(c.right - c.left - left.right - 10));
        EXPECT_DOUBLE_EQ(f.screenPageHeight, expectCm(c.bottom - c.top - top.bottom - 10));
        EXPECT_DOUBLE_EQ(f.PageSizeX, f.screenPageWidth);
    };
    check();
    ui::MoveWindow(window, 0, 0, 700, 500, true);
    check();
    EXPECT_EQ(s.app->relayoutFlag, 0);
    EXPECT_EQ(s.app->busyFlag, 0);
    // A window smaller than its margins gets the smallest page, with a text area, never zero or less.
    ui::MoveWindow(window, 0, 0, 12, 12, true);
    EXPECT_GT(f.screenPageWidth, 0);
    EXPECT_GT(f.screenPageHeight, 0);
    EXPECT_GT(f.spreadPageWidth, 0);
    EXPECT_GT(f.textAreaWidth, 0);
    EXPECT_GT(f.textAreaHeight, 0);
}

TEST_F(ShownDocumentTest, BookmarksAddAndJump) {
    Open();
    MainWindowState& s = State();
    Send(ui::WM_VSCROLL, ui::SB_TOP);
    Send(ui::WM_COMMAND, 40074);
    EXPECT_TRUE(CommandRowEnabled(45001));
    EXPECT_EQ(ui::GetMenuString(s.bookmarkMenu, 45001, ui::MF_BYCOMMAND), u"しおり &1 へ");
    Send(ui::WM_VSCROLL, ui::SB_BOTTOM);
    Send(ui::WM_COMMAND, 45001);
    EXPECT_EQ(Y(), 0);
    // Ten slots in use elsewhere: the eleventh is refused.
    for (int i = 0; i < 10; ++i)
        s.pageView->bookmarks[i].position = 1000 + i;
    Send(kRebuildBookmarkMenuMessage);
    EXPECT_EQ(ui::GetMenuString(s.bookmarkMenu, 45010, ui::MF_BYCOMMAND), u"しおり 1&0 へ");
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
    Send(ui::WM_COMMAND, 40074);
    auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"保存できるしおりの上限は10です。");
}

} // namespace

namespace {

// A document of many pages: two hundred numbered paragraphs.
std::string LongStory() {
    std::string text = "\xEF\xBB\xBF";
    for (int i = 1; i <= 200; ++i)
        text += "第" + std::to_string(i) + "段。メロスは走った。日は傾き、風は冷たく、道はまだ遠かった。\r\n";
    return text;
}

class LongDocumentTest : public DocumentViewTest {
protected:
    // One page to a row: wide pages, so the first visible page is the page the reader is on.
    static constexpr const char* kWidePage = "PageSizeSel=7\r\nPageWay=1\r\nPageSizeX=18.0\r\nPageSizeY=10.0\r\n";
    void Open(const std::vector<std::string>& extraArgs = {}, const std::string& page = kWidePage,
              const std::string& setting = "") {
        WriteIni(page, setting);
        dir.WriteFile("long.txt", LongStory());
        std::vector<std::string> args = extraArgs;
        args.push_back(File("long.txt"));
        ASSERT_NE(Start(args), 0u);
        ASSERT_TRUE(ui::IsWindow(window));
        ui::UpdateWindow(window);
    }
    void CloseAndForget() {
        Send(ui::WM_CLOSE, 0, kCloseByUser);
        EXPECT_FALSE(ui::IsWindow(window));
        EXPECT_EQ(Pump(), 0);
        DiscardMainWindowState();
        window = 0;
    }
    int32_t TopPage() {
        TakeTopPosition(State());
        return State().view.topPage;
    }
};

TEST_F(LongDocumentTest, ReopeningRestoresWhereTheReaderWas) {
    Open();
    MainWindowState& s = State();
    ASSERT_GT(s.pageView->pageCount, 13);
    for (int i = 0; i < 30 && TopPage() < 12; ++i)
        Send(ui::WM_COMMAND, 40224);
    ASSERT_EQ(TopPage(), 12);
    const int64_t position = s.view.topPosition;
    Send(ui::WM_COMMAND, 40074);
    s.app->windowSettings.NumOfDigits = 21; // a stored setting of this document
    s.documentFile->reader.charSelect = 4;  // read as UTF-8
    CloseAndForget();

    // The database has the two tables with their columns.
    const std::string db = File("RektaViewer.db");
    const std::string cmd = "sqlite3 '" + db + "' '.schema' > '" + File("schema.txt") + "' 2>&1";
    if (std::system(cmd.c_str()) == 0) {
        const std::string schema = dir.ReadFile("schema.txt");
        EXPECT_NE(schema.find("logTable"), std::string::npos) << schema;
        EXPECT_NE(schema.find("bkDescTable"), std::string::npos) << schema;
        EXPECT_NE(schema.find("iniData"), std::string::npos) << schema;
    }

    Open();
    MainWindowState& again = State();
    EXPECT_EQ(TopPage(), 12);
    EXPECT_EQ(again.app->windowSettings.NumOfDigits, 21);
    EXPECT_EQ(again.documentFile->reader.charSelect, 4);
    EXPECT_EQ(again.pageView->bookmarks[0].position, pageview::StoredPosition(position));
    EXPECT_TRUE(CommandRowEnabled(45001));
    CloseAndForget();

    // A line given on the command line wins over the stored position.
    Open({"%L=1"});
    EXPECT_EQ(TopPage(), 1);
    EXPECT_EQ(State().pageView->bookmarks[0].position, pageview::StoredPosition(position));
}

// A screen-sized page: a new window size lays the document out again, and the text that was at the top
// of the view is on the page now at the top.
TEST_F(LongDocumentTest, ResizingKeepsTheTextAtTheTop) {
    Open({}, "PageSizeSel=6\r\n");
    MainWindowState& s = State();
    for (int i = 0; i < 5; ++i)
        Send(ui::WM_COMMAND, 40224);
    TakeTopPosition(s);
    const int64_t before = s.view.topPosition;
    const int32_t pagesBefore = s.pageView->pageCount;
    ASSERT_GT(before, 0);
    ui::MoveWindow(window, 0, 0, 640, 420, true);
    ui::UpdateWindow(window);
    EXPECT_GT(s.pageView->pageCount, pagesBefore); // smaller pages, more of them
    const pageview::PageFrame* top = s.pageView->currentPage;
    ASSERT_NE(top, nullptr);
    EXPECT_LE(pageview::PagePosition(*top), before);
    if (top->next) {
        EXPECT_GT(pageview::PagePosition(*top->next), before);
    }
    EXPECT_EQ(s.scale->zoomLevel, 0);
}

// The font fitting of AutoAdjustment: counts of 0 or less are their defaults, and a font without a line
// height is left as it is.
TEST_F(LongDocumentTest, FontFittingDefaultsAndZeroLineHeight) {
    struct Case {
        const char* counts;
        const char* same; // the counts that must give the same font
    };
    const Case cases[] = {
        {"NumOfLines=0\r\nNumOfDigits=20\r\n", "NumOfLines=16\r\nNumOfDigits=20\r\n"},
        {"NumOfLines=-4\r\nNumOfDigits=20\r\n", "NumOfLines=16\r\nNumOfDigits=20\r\n"},
        {"NumOfLines=10\r\nNumOfDigits=0\r\n", "NumOfLines=10\r\nNumOfDigits=33\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counts);
        double sizes[2] = {};
        int i = 0;
        for (const char* counts : {c.counts, c.same}) {
            Open({}, std::string(kWidePage) + "AutoAdjustment=1\r\n" + counts);
            const settings::WindowSettings& ws = State().app->windowSettings;
            sizes[i++] = ws.FontSizeMain;
            EXPECT_TRUE(std::isfinite(ws.Feed));
            EXPECT_GT(ws.FontSizeMain, 0);
            CloseAndForget();
            std::filesystem::remove(dir.path() / "RektaViewer.db");
        }
        EXPECT_DOUBLE_EQ(sizes[0], sizes[1]);
        EXPECT_NE(sizes[0], 10.5); // it was fitted
    }

    Open({}, std::string(kWidePage) + "AutoAdjustment=1\r\n");
    MainWindowState& s = State();
    fonts::FontSet& set = *s.pageView->fontSets->current;
    set.ascent = set.descent = set.leading = 0;
    const double size = s.app->windowSettings.FontSizeMain;
    const int32_t height = set.logFont.lfHeight;
    const double feed = s.app->windowSettings.Feed;
    const uint16_t lines = pageview::GetNumOfLines(*pageview::GetCurrentEntry(*s.pageFormats));
    EXPECT_EQ(FitFontToArea(s, s.measureDc.get()), FitOutcome::NoLineHeight);
    EXPECT_EQ(s.app->windowSettings.FontSizeMain, size);
    EXPECT_EQ(set.logFont.lfHeight, height);
    EXPECT_EQ(s.app->windowSettings.Feed, feed);
    EXPECT_EQ(pageview::GetNumOfLines(*pageview::GetCurrentEntry(*s.pageFormats)), lines);
}

// After a paint the window draws the pages that come next off screen when it is idle: the view, the
// current page, its number and the resolution stay as the paint left them, at every zoom level.
TEST_F(LongDocumentTest, DrawingTheNextPagesAheadLeavesTheViewAsItWas) {
    Open();
    MainWindowState& s = State();
    for (int zoom : {0, 3}) {
        SCOPED_TRACE(zoom);
        Send(kSetZoomLevelMessage, 0, zoom);
        Send(ui::WM_COMMAND, 40224);
        ui::UpdateWindow(window);
        TakeTopPosition(s);
        const int32_t page = s.view.topPage, number = s.pageView->currentPageNumber;
        const pageview::PageFrame* current = s.pageView->currentPage;
        const platform::Point position = s.view.position;
        const double dpiX = s.scale->conversionDpiX, dpiY = s.scale->conversionDpiY;
        ASSERT_TRUE(s.view.nextPagesPending);
        EXPECT_EQ(Pump(), -100);
        EXPECT_FALSE(s.view.nextPagesPending);
        EXPECT_EQ(s.view.nextPagesDrawn[1], position.y + pageview::GetNextPageScroll(*s.pageView, position));
        EXPECT_EQ(s.pageView->currentPage, current);
        EXPECT_EQ(s.pageView->currentPageNumber, number);
        EXPECT_EQ(s.view.position.x, position.x);
        EXPECT_EQ(s.view.position.y, position.y);
        EXPECT_EQ(s.scale->conversionDpiX, dpiX);
        EXPECT_EQ(s.scale->conversionDpiY, dpiY);
        TakeTopPosition(s);
        EXPECT_EQ(s.view.topPage, page);
    }
}

// The DirectWrite fitting of a set that has no DirectWrite layout gives -1: nothing is rebuilt or stored.
// The GDI fitting of the same window does change the font, the line count and the spacing, so a fit that
// went on after -1 would show.
TEST_F(LongDocumentTest, FailedDirectWriteFitLeavesTheSetAsItIs) {
    // A GDI set: DirectWrite off.
    Open({}, std::string(kWidePage) + "NumOfLines=200\r\nNumOfDigits=20\r\n[Font]\r\nDWriteFlag=0\r\n");
    MainWindowState& s = State();
    fonts::FontSet& set = *s.pageView->fontSets->current;
    auto lines = [&] { return pageview::GetNumOfLines(*pageview::GetCurrentEntry(*s.pageFormats)); };
    const int32_t height = set.logFont.lfHeight;
    const double size = s.app->windowSettings.FontSizeMain;
    const double feed = s.app->windowSettings.Feed;
    ASSERT_EQ(lines(), 200);

    EXPECT_EQ(FitFontToArea(s, s.measureDc.get(), true), FitOutcome::NotFitted);
    EXPECT_EQ(s.pageView->fontSets->current, &set);
    EXPECT_EQ(set.logFont.lfHeight, height);
    EXPECT_EQ(s.app->windowSettings.FontSizeMain, size);
    EXPECT_EQ(s.app->windowSettings.Feed, feed);
    EXPECT_EQ(lines(), 200);

    EXPECT_EQ(FitFontToArea(s, s.measureDc.get(), false), FitOutcome::Fitted);
    EXPECT_NE(set.logFont.lfHeight, height);
    EXPECT_NE(s.app->windowSettings.FontSizeMain, size);
}

// The later open: another document replaces the shown one in the same window, at its stored place when
// the history knows it; a failed read is reported and the window stays.
TEST_F(LongDocumentTest, LaterOpenReplacesTheDocumentInTheWindow) {
    Open();
    for (int i = 0; i < 30 && TopPage() < 12; ++i)
        Send(ui::WM_COMMAND, 40224);
    ASSERT_EQ(TopPage(), 12);
    Send(ui::WM_COMMAND, 40074);
    State().documentFile->reader.charSelect = 4;
    const int32_t longPages = State().pageView->pageCount;
    CloseAndForget();

    WriteIni(kWidePage);
    dir.WriteFile("story.txt", "\xEF\xBB\xBF走れメロス\r\n太宰治\r\n\r\nメロスは激怒した。\r\n");
    ASSERT_NE(Start({File("story.txt")}), 0u);
    ui::UpdateWindow(window);
    const platform::WindowHandle first = window;
    MainWindowState& s = State();
    ASSERT_LT(s.pageView->pageCount, longPages);
    EXPECT_FALSE(CommandRowEnabled(45001));
    Send(kSetZoomLevelMessage, 0, 3);

    const std::u16string longPath = platform::Utf8ToUtf16(File("long.txt"));
    OpenDocumentHere(s, longPath, longPath);
    ui::UpdateWindow(window); // the paint that follows brings the scroll bar to the new pages
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
    ASSERT_TRUE(ui::IsWindow(first));
    EXPECT_EQ(CurrentMainWindow(), &s);
    EXPECT_EQ(s.scale->zoomLevel, 0);
    EXPECT_EQ(s.app->busyFlag, 0);
    EXPECT_EQ(s.pageView->laidOut, 1);
    EXPECT_EQ(s.pageView->pageCount, longPages); // the old text is gone, not kept in front of the new
    EXPECT_EQ(TopPage(), 12);
    EXPECT_EQ(s.documentFile->reader.charSelect, 4);
    EXPECT_TRUE(CommandRowEnabled(45001));
    EXPECT_EQ(ui::GetWindowText(window),
              settings::MainWindowTitle(*s.app, text::GetDisplayFileName(*s.documentFile)));
    Send(ui::WM_COMMAND, 40224); // the commands work again
    EXPECT_EQ(TopPage(), 13);

    // A later open of a missing file: the report, and the window goes on.
    OpenDocumentHere(s, platform::Utf8ToUtf16(File("gone.txt")), platform::Utf8ToUtf16(File("gone.txt")));
    auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"ファイル オープンエラー Place=3002 LastCode=2");
    EXPECT_TRUE(ui::IsWindow(first));
    EXPECT_EQ(s.app->busyFlag, 0);
    ui::UpdateWindow(window);
    EXPECT_EQ(Pump(), -100); // nothing asked the window to close
    EXPECT_TRUE(ui::IsWindow(first));
}

} // namespace

namespace {

// Rows of every display line of the pages.
int64_t CountRows(const pageview::PageView& pv) {
    int64_t rows = 0;
    for (const pageview::PageFrame* p = pv.firstPage; p; p = p->next)
        for (const pageview::TextArea* a = p->firstArea.get(); a; a = a->next.get())
            for (const compose::DisplayLine* l = a->firstLine.get(); l; l = l->next.get())
                for (const compose::TextRun* r = l->firstRun.get(); r;) {
                    compose::RowExtents e;
                    r = compose::MeasureRunListExtents(*l, r, *pv.scale, p->format->PageUnit, e, 1.0);
                    ++rows;
                }
    return rows;
}

// A paragraph longer than a column goes on in the next column: the window lays a document out as the
// detached layout does with the same settings, page for page and display line for display line, also
// with the font settings its set takes from them (letter spacing: wider cells, more rows).
TEST_F(DocumentViewTest, LaysOutLongParagraphsAsTheDetachedLayout) {
    struct Case {
        const char* face;
        const char* page;
        const char* font; // more [Font] keys
    };
    const char* a6 = "PageSizeSel=7\r\nPageSizeX=10.5\r\nPageSizeY=14.8\r\nPageWay=0\r\nPageUnit=0\r\n";
    const char* wide = "PageSizeSel=7\r\nPageSizeX=18.0\r\nPageSizeY=10.0\r\nPageWay=1\r\nPageUnit=0\r\n";
    const Case cases[] = {
        {"@Noto Serif CJK JP", a6, ""},   {"@Noto Serif CJK JP", wide, ""},
        {"Noto Serif CJK JP", a6, ""},    {"Noto Serif CJK JP", wide, ""},
        {"@Noto Serif CJK JP", a6, "Spacing=6\r\nDWriteFlag=0\r\n"},
    };
    int64_t unspacedRows = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + c.page + c.font);
        dir.WriteFile("RektaViewer.ini",
                      testviewer::Utf16File(std::string("[Font]\r\nFaceNameMain=") + c.face + "\r\n" + c.font +
                                            "[Setting]\r\nWindowMax=0\r\nRulerTop=0\r\nRulerLeft=0\r\n"
                                            "[Page]\r\n" + c.page));
        const std::filesystem::path text =
            std::filesystem::path(REKTA_FIXTURES) / "viewer" / "snowy_station.txt";
        ASSERT_NE(Start({text.string()}), 0u);
        ASSERT_TRUE(ui::IsWindow(window));
        const pageview::PageView& pv = *State().pageView;

        pageview::DetachedLayout detached;
        ASSERT_TRUE(detached.LoadSettings(dir.IniPath()));
        ASSERT_EQ(detached.LoadDocument(platform::Utf8ToUtf16(text.string())), 0);
        detached.Build();
        detached.Paginate();
        ASSERT_GT(detached.PageCount(), 2);

        int32_t pageCount = 0;
        int64_t lines = 0;
        for (const pageview::PageFrame* p = pv.firstPage; p; p = p->next, ++pageCount)
            for (const pageview::TextArea* a = p->firstArea.get(); a; a = a->next.get())
                lines += a->lineCount;
        EXPECT_EQ(lines, detached.DisplayLineCount());
        EXPECT_EQ(pageCount, detached.PageCount());
        // Rows (columns of a vertical page) are where a paragraph too long for one was broken.
        EXPECT_GT(CountRows(pv), lines);
        EXPECT_EQ(CountRows(pv), CountRows(detached.view));
        if (&c == &cases[0]) unspacedRows = CountRows(pv);
        if (*c.font) { EXPECT_GT(CountRows(pv), unspacedRows); }

        Send(ui::WM_CLOSE, 0, kCloseByUser);
        Pump();
        DiscardMainWindowState();
        window = 0;
        std::filesystem::remove(dir.path() / "RektaViewer.db");
    }
}

} // namespace
