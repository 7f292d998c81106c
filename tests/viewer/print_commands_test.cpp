// The page setup and print commands of the main window, headless: the sheet's OK lays the document out
// again at the same reading place, fits the font, turns the writing direction, Cancel stores and repaints;
// printing in the busy state, a close requested while printing, and no relayout while the printing flag
// is set.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "fonts/font_direction.h"
#include "fonts/font_set.h"
#include "pageview/page_format.h"
#include "pageview/page_view.h"
#include "pageview/print_loops.h"
#include "pageview/view_position.h"
#include "platform/base/strings.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/paint.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/window.h"
#include "resources/page_setup_dialogs.h"
#include "settings/app_settings.h"
#include "settings/scale_context.h"
#include "support/print_document.h"
#include "support/viewer_fixture.h"
#include "viewer/main_window.h"
#include "viewer/print_commands.h"
#include "viewer/view_layout.h"

using namespace viewer;
namespace ui = platform::ui;
namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

int PdfPages(const std::string& pdf) {
    const size_t at = pdf.rfind("/Count ");
    return at == std::string::npos ? -1 : std::atoi(pdf.c_str() + at + 7);
}

class PrintCommandsTest : public testviewer::ViewerWindowTest {
protected:
    void Open(const std::string& extra = "") {
        dir.WriteFile(
            "RektaViewer.ini",
            testviewer::Utf16File("[Setting]\r\nWindowMax=0\r\nWindowSizeX=800\r\nWindowSizeY=600\r\n"
                                  "[Font]\r\nDWriteFlag=0\r\nFaceNameMain=@IPAMincho\r\nFontSizeMain=24\r\n"
                                  "[Page]\r\nPageSizeSel=2\r\nPageWay=0\r\nPageNumber=1\r\n" +
                                  extra));
        dir.WriteFile("proof.txt", testviewer::TwentyPageDocument());
        ASSERT_NE(Start({(dir.path() / "proof.txt").string()}), 0u);
        ASSERT_TRUE(ui::IsWindow(window));
        ui::UpdateWindow(window);
        ASSERT_GT(State().pageView->pageCount, 10);
    }
    MainWindowState& State() { return *CurrentMainWindow(); }
    pageview::PageFormat& Format() { return *pageview::GetCurrentEntry(*State().pageFormats); }
    // Steps the view a few pages on (the page-down command) and returns the text position at its top.
    int64_t PageOn(int pages) {
        for (int i = 0; i < pages; ++i)
            ui::SendMessage(window, ui::WM_COMMAND, 40224, 0);
        ui::UpdateWindow(window);
        TakeTopPosition(State());
        return State().view.topPosition;
    }
    void Sheet(const std::function<void(ui::WindowHandle sheet)>& drive) {
        ui::SetModalDriver([&](ui::WindowHandle sheet) {
            drive(sheet);
            ui::UserClick(ui::GetDlgItem(sheet, ui::IDOK));
        });
        OnPageSetupCommand(State());
        ui::SetModalDriver(nullptr);
    }
    static ui::WindowHandle Page(ui::WindowHandle sheet, int index) {
        ui::SendMessage(sheet, ui::PSM_GETTABCONTROL, 0, 0);
        ui::UserSelectTab(static_cast<ui::WindowHandle>(ui::GetWindowLongPtr(sheet, ui::DWLP_MSGRESULT)),
                          index);
        ui::SendMessage(sheet, ui::PSM_GETCURRENTPAGEHWND, 0, 0);
        return static_cast<ui::WindowHandle>(ui::GetWindowLongPtr(sheet, ui::DWLP_MSGRESULT));
    }
};

TEST_F(PrintCommandsTest, OkWithAChangedMarginKeepsTheTextAtTheTopOfTheView) {
    Open();
    MainWindowState& s = State();
    const int64_t top = PageOn(7);
    ASSERT_GT(top, 0);
    const int32_t areaTop = s.pageView->firstPage->firstArea->top;
    Sheet([](ui::WindowHandle sheet) {
        ui::UserType(ui::GetDlgItem(Page(sheet, 0), resources::kTopEdit), u"4.0");
    });
    EXPECT_EQ(Format().PageMargineTop, 4.0);
    EXPECT_EQ(s.app->windowSettings.PageMargineTop, 4.0);
    // Laid out again: the text areas start 3 cm lower.
    EXPECT_NEAR(s.pageView->firstPage->firstArea->top - areaTop, 3.0 / 2.54 * 96, 2);
    TakeTopPosition(s);
    int64_t pageEnd = 0;
    int32_t topPage = 0;
    const int64_t now = pageview::GetTopPosition(*s.pageView, s.view.position, topPage, pageEnd);
    EXPECT_LE(now, top);
    EXPECT_GT(pageEnd, top); // the page at the top holds the text that was at the top
    EXPECT_EQ(s.app->busyFlag, 0);
    EXPECT_EQ(s.app->relayoutFlag, 0);
}

TEST_F(PrintCommandsTest, AutoAdjustmentFitsTheFontToTheCounts) {
    Open();
    MainWindowState& s = State();
    Sheet([](ui::WindowHandle sheet) {
        ui::WindowHandle p = Page(sheet, 3);
        ui::UserClick(ui::GetDlgItem(p, resources::kAutoAdjustCheck));
        ui::UserType(ui::GetDlgItem(p, resources::kDigitsEdit), u"20");
        ui::UserType(ui::GetDlgItem(p, resources::kLinesEdit), u"10");
    });
    EXPECT_EQ(Format().AutoAdjustment, 1);
    EXPECT_EQ(Format().NumOfDigits, 20);
    const SheetCounts counts = CountsForPageSetup(s);
    EXPECT_NEAR(counts.digits, 20, 1);
    EXPECT_LE(counts.lines, 10);
}

TEST_F(PrintCommandsTest, TurningTheWritingDirectionRebuildsTheFontSet) {
    Open();
    MainWindowState& s = State();
    ASSERT_TRUE(fonts::IsVerticalFontSet(*s.pageView->fontSets->current));
    Sheet([](ui::WindowHandle sheet) {
        ui::UserSelect(ui::GetDlgItem(Page(sheet, 0), resources::kDirectionList), 0);
    });
    EXPECT_EQ(Format().writingDirection, 0);
    EXPECT_FALSE(fonts::IsVerticalFontSet(*s.pageView->fontSets->current));
    EXPECT_EQ(s.app->windowSettings.FaceNameMain[0], u'I');
    // A set that already writes that way builds nothing.
    EXPECT_FALSE(fonts::RecreateFontSets(*s.pageView->fontSets->current, s.measureDc.get(), *s.scale, 0,
                                         s.pageView->pixelsPerDip, false));
}

TEST_F(PrintCommandsTest, CancelRepaintsAndStoresTheFormat) {
    Open();
    MainWindowState& s = State();
    const int32_t pages = s.pageView->pageCount;
    ui::SetModalDriver([](ui::WindowHandle sheet) {
        ui::UserType(ui::GetDlgItem(Page(sheet, 0), resources::kTopEdit), u"5.0");
        ui::UserClick(ui::GetDlgItem(sheet, ui::IDCANCEL));
    });
    s.app->windowSettings.PageNumber = 0; // the stored value goes back to the format's
    OnPageSetupCommand(s);
    ui::SetModalDriver(nullptr);
    EXPECT_EQ(Format().PageMargineTop, 1.0);
    EXPECT_EQ(s.app->windowSettings.PageNumber, 1);
    EXPECT_EQ(s.pageView->pageCount, pages);
    EXPECT_EQ(s.app->relayoutFlag, 0);
}

TEST_F(PrintCommandsTest, PrintsThroughTheDialogInTheBusyState) {
    Open();
    MainWindowState& s = State();
    const fs::path out = dir.path() / "proof.pdf";
    ui::CommonDialogAnswer a;
    a.ok = true;
    a.print.outputFile = platform::Utf8ToUtf16(out.string());
    ui::QueueCommonDialogAnswer(a);
    OnPrintCommand(s);
    EXPECT_EQ(PdfPages(ReadBytes(out)), s.pageView->pageCount);
    EXPECT_EQ(s.app->busyFlag, 0);
    EXPECT_EQ(s.app->printingFlag, 0);
    EXPECT_EQ(s.app->relayoutFlag, 0);
    EXPECT_EQ(s.scale->conversionDpiX, 96.0);
}

TEST_F(PrintCommandsTest, ACloseWhilePrintingKeepsTheSidesPrintedAndClosesTheWindow) {
    Open();
    MainWindowState& s = State();
    const int32_t pages = s.pageView->pageCount;
    const fs::path out = dir.path() / "closed.pdf";
    ui::CommonDialogAnswer a;
    a.ok = true;
    a.print.outputFile = platform::Utf8ToUtf16(out.string());
    ui::QueueCommonDialogAnswer(a);
    struct CloseAtThird : pageview::PrintTrace {
        ui::WindowHandle window;
        int drawn = 0;
        int32_t viewPages = 0;
        pageview::PageView* view = nullptr;
        bool relaidOut = false;
        void DrawPage(int32_t, const platform::Rect&, platform::Point) override {
            if (++drawn == 3) {
                // The window is resized and asked to close while the printing flag is set.
                ui::SetWindowPos(window, 0, 0, 0, 500, 400, ui::SWP_NOMOVE | ui::SWP_NOZORDER);
                ui::PostMessage(window, ui::WM_CLOSE, 0, 0);
                ui::Message m;
                while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE))
                    ui::DispatchMessage(&m);
                relaidOut = view->pageCount != viewPages;
            }
        }
    } trace;
    trace.window = window;
    trace.view = s.pageView.get();
    trace.viewPages = pages;
    pageview::SetPrintTrace(&trace);
    OnPrintCommand(s);
    pageview::SetPrintTrace(nullptr);
    EXPECT_FALSE(trace.relaidOut);
    EXPECT_EQ(trace.drawn, 3);
    EXPECT_EQ(PdfPages(ReadBytes(out)), 3);
    EXPECT_FALSE(ui::IsWindow(window));
    window = 0;
}

} // namespace
