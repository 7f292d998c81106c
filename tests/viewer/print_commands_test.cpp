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
#include <vector>

#include "compose/display_line.h"
#include "fonts/font_direction.h"
#include "fonts/font_set.h"
#include "pageview/page_format.h"
#include "pageview/page_frame.h"
#include "pageview/page_view.h"
#include "pageview/print_loops.h"
#include "pageview/view_position.h"
#include "platform/base/strings.h"
#include "platform/gfx/gdi.h"
#include "platform/ipc/process.h"
#include "platform/print/printer.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/paint.h"
#include "platform/ui/print_dialog_ex.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/window.h"
#include "resources/page_setup_dialogs.h"
#include "settings/app_settings.h"
#include "settings/scale_context.h"
#include "support/print_document.h"
#include "support/viewer_fixture.h"
#include "text/document_file.h"
#include "viewer/main_window.h"
#include "viewer/print_commands.h"
#include "viewer/view_layout.h"

using namespace viewer;
namespace ui = platform::ui;
namespace fs = std::filesystem;

namespace {

// Binary mode and raw buffer iterators keep every byte as it is stored. A file that cannot be
// opened gives an empty string, which PdfPages then reports as -1, so a print that wrote nothing
// fails the page comparison.
std::string ReadBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Takes the number behind the last "/Count " in the file, seven characters on from the slash, so
// "/Count 3" gives 3. Without such an entry the result is -1, which no page count can equal.
int PdfPages(const std::string& pdf) {
    const size_t at = pdf.rfind("/Count ");
    return at == std::string::npos ? -1 : std::atoi(pdf.c_str() + at + 7);
}

// A grey picture of one PDF page (pdftoppm), dark pixels as ink.
struct Raster {
    int width = 0, height = 0;
    std::vector<uint8_t> grey;
    // Grey runs from 0 (black) to 255 (white): 159 is ink, 160 is already paper. The index is not
    // checked, so x and y must lie inside width and height.
    bool Ink(int x, int y) const { return grey[static_cast<size_t>(y) * width + x] < 160; }
};

// Converts a single page in a separate process and reads back the PGM file it leaves beside the
// PDF. False stands for a process that did not start or finish within 30 seconds, a header of
// another kind, or too few pixels; `out` may then be partly filled and must not be used.
bool Rasterise(const fs::path& pdf, int page, int dpi, Raster& out) {
    const fs::path prefix = pdf.parent_path() / ("raster-" + std::to_string(page));
    auto p =
        platform::StartProcess({u"/usr/bin/pdftoppm", u"-gray", u"-singlefile", u"-r", platform::ToU16(dpi),
                                u"-f", platform::ToU16(page), u"-l", platform::ToU16(page),
                                platform::Utf8ToUtf16(pdf.string()), platform::Utf8ToUtf16(prefix.string())});
    if (!p || p->Wait(30000) != platform::WaitResult::kSignaled) return false;
    std::ifstream in(prefix.string() + ".pgm", std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> out.width >> out.height >> maxValue;
    // Exactly one whitespace byte parts the header from the pixels. Skipping whitespace freely
    // here would also swallow leading pixels whose value happens to be that of a space or a
    // newline, and shift the whole picture.
    in.get();
    // A maximum of 255 means one byte per pixel, which the size of `grey` and the index in Ink
    // depend on.
    if (magic != "P5" || out.width <= 0 || out.height <= 0 || maxValue != 255) return false;
    out.grey.resize(static_cast<size_t>(out.width) * out.height);
    in.read(reinterpret_cast<char*>(out.grey.data()), static_cast<std::streamsize>(out.grey.size()));
    return static_cast<size_t>(in.gcount()) == out.grey.size();
}

// The runs of columns of the picture that hold ink: the printed lines of vertical writing.
std::vector<std::pair<int, int>> InkColumns(const Raster& r) {
    // Both ends of a run are inclusive: ink in columns 10, 11, 12 and 20 gives {10, 12} and {20,
    // 20}. A single blank column is enough to start a new run, and a blank picture gives an empty
    // list.
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < r.width; ++x) {
        bool ink = false;
        for (int y = 0; y < r.height && !ink; ++y)
            ink = r.Ink(x, y);
        if (!ink) continue;
        if (!runs.empty() && runs.back().second == x - 1)
            runs.back().second = x;
        else
            runs.push_back({x, x});
    }
    return runs;
}

class PrintCommandsTest : public testviewer::ViewerWindowTest {
protected:
    // The main font's face name starts with '@', so the tests begin in vertical writing. The top
    // margin is not set here and so has its default, 1.0, from which the margin tests reckon. A4
    // pages and PageNumber=1 are likewise relied on further down.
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
        // The stored position is what this returns, so it has to be taken after the paging; read
        // earlier it would still describe the page the view came from.
        TakeTopPosition(State());
        return State().view.topPosition;
    }
    // The driver has to be in place before the command runs, because the command returns only when
    // the sheet has closed. It makes the caller's changes first and then presses OK. It holds
    // `drive` by reference and is therefore removed before this function returns.
    void Sheet(const std::function<void(ui::WindowHandle sheet)>& drive) {
        ui::SetModalDriver([&](ui::WindowHandle sheet) {
            drive(sheet);
            ui::UserClick(ui::GetDlgItem(sheet, ui::IDOK));
        });
        OnPageSetupCommand(State());
        ui::SetModalDriver(nullptr);
    }
    // The sheet answers both queries through its DWLP_MSGRESULT slot, and the second answer
    // overwrites the first, so the tab control's handle is used before the next query is sent. The
    // tab is selected first because the second query knows only the current page.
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
    // Kept as a plain number because the layout is about to be replaced. The margin goes from 1.0
    // to 4.0 cm, and 3 / 2.54 * 96 is about 113.4 pixels; the tolerance of 2 absorbs rounding.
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
    // A larger margin moves the page breaks, so the old position need no longer be the start of a
    // page. The check is therefore that it lies from the page's start up to, but not including,
    // its end.
    const int64_t now = pageview::GetTopPosition(*s.pageView, s.view.position, topPage, pageEnd);
    EXPECT_LE(now, top);
    EXPECT_GT(pageEnd, top); // the page at the top holds the text that was at the top
    EXPECT_EQ(s.app->busyFlag, 0);
    EXPECT_EQ(s.app->relayoutFlag, 0);
}

TEST_F(PrintCommandsTest, AutoAdjustmentFitsTheFontToTheCounts) {
    Open();
    MainWindowState& s = State();
    // The check box starts out off, so one click turns it on; a second one would undo it.
    Sheet([](ui::WindowHandle sheet) {
        ui::WindowHandle p = Page(sheet, 3);
        ui::UserClick(ui::GetDlgItem(p, resources::kAutoAdjustCheck));
        ui::UserType(ui::GetDlgItem(p, resources::kDigitsEdit), u"20");
        ui::UserType(ui::GetDlgItem(p, resources::kLinesEdit), u"10");
    });
    EXPECT_EQ(Format().AutoAdjustment, 1);
    EXPECT_EQ(Format().NumOfDigits, 20);
    // The counts are worked out anew from the layout rather than read from the format, so they
    // show what the fitted font really holds: about 20 characters to a line, and no more than 10
    // lines.
    const SheetCounts counts = CountsForPageSetup(s);
    EXPECT_NEAR(counts.digits, 20, 1);
    EXPECT_LE(counts.lines, 10);
}

TEST_F(PrintCommandsTest, TurningTheWritingDirectionRebuildsTheFontSet) {
    Open();
    MainWindowState& s = State();
    // Without a vertical set at the start, the switch to direction 0 below would prove nothing.
    ASSERT_TRUE(fonts::IsVerticalFontSet(*s.pageView->fontSets->current));
    Sheet([](ui::WindowHandle sheet) {
        ui::UserSelect(ui::GetDlgItem(Page(sheet, 0), resources::kDirectionList), 0);
    });
    EXPECT_EQ(Format().writingDirection, 0);
    EXPECT_FALSE(fonts::IsVerticalFontSet(*s.pageView->fontSets->current));
    // The face name was "@IPAMincho"; a first letter of 'I' shows that the '@' of vertical writing
    // is gone from the stored setting as well as from the font set.
    EXPECT_EQ(s.app->windowSettings.FaceNameMain[0], u'I');
    // A set that already writes that way builds nothing.
    EXPECT_FALSE(fonts::RecreateFontSets(*s.pageView->fontSets->current, s.measureDc.get(), *s.scale, 0,
                                         s.pageView->pixelsPerDip, false));
}

// Switching the writing direction there and back, twice, keeps the reader where he was: each layout
// shows the page holding the text that was at the top, and vertical writing comes back to the very
// page and text position it left.
TEST_F(PrintCommandsTest, SwitchingTheWritingDirectionKeepsTheTextAtTheTop) {
    Open();
    MainWindowState& s = State();
    const int64_t top = PageOn(9);
    const int32_t page = s.view.topPage;
    ASSERT_GT(page, 5);
    for (int round = 0; round < 2; ++round) {
        // Horizontal comes first because the document opens vertical; each round thus makes two
        // real changes and ends in the direction it began with.
        for (int direction : {0, 1}) {
            SCOPED_TRACE(std::to_string(round) + (direction ? " vertical" : " horizontal"));
            Sheet([direction](ui::WindowHandle sheet) {
                ui::UserSelect(ui::GetDlgItem(Page(sheet, 0), resources::kDirectionList), direction);
            });
            ASSERT_EQ(Format().writingDirection, direction);
            int64_t pageEnd = 0;
            int32_t shown = 0;
            const int64_t pageStart = pageview::GetTopPosition(*s.pageView, s.view.position, shown, pageEnd);
            EXPECT_LE(pageStart, top);
            EXPECT_GT(pageEnd, top) << "the page at the top holds the text that was at the top";
            // A horizontal page may start before `top`, yet the stored position has to stay at
            // `top` itself. If it slid back to the page's start, every further switch would carry
            // the reader a little nearer to the beginning.
            TakeTopPosition(s);
            EXPECT_EQ(s.view.topPosition, top);
            // `page` was counted in the vertical layout, and the horizontal one breaks its pages
            // elsewhere, so only the vertical page number can be compared.
            if (direction == 1) {
                EXPECT_EQ(shown, page);
            }
        }
    }
    // The reader moves on: the top is the page's start again.
    PageOn(1);
    EXPECT_GT(s.view.topPosition, top);
    int64_t pageEnd = 0;
    int32_t shown = 0;
    EXPECT_EQ(s.view.topPosition, pageview::GetTopPosition(*s.pageView, s.view.position, shown, pageEnd));
}

TEST_F(PrintCommandsTest, CancelRepaintsAndStoresTheFormat) {
    Open();
    MainWindowState& s = State();
    const int32_t pages = s.pageView->pageCount;
    // The driver is set by hand here because Sheet ends with OK. The 5.0 typed in must be dropped,
    // leaving the margin at 1.0.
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
    // The answer must be queued before the command runs, as the dialog takes it from there instead
    // of waiting for a user.
    ui::QueueCommonDialogAnswer(a);
    OnPrintCommand(s);
    EXPECT_EQ(PdfPages(ReadBytes(out)), s.pageView->pageCount);
    EXPECT_EQ(s.app->busyFlag, 0);
    EXPECT_EQ(s.app->printingFlag, 0);
    EXPECT_EQ(s.app->relayoutFlag, 0);
    // The scale context also serves the window's own layout, so it must be back at the screen's 96
    // dots per inch once printing is over.
    EXPECT_EQ(s.scale->conversionDpiX, 96.0);
}

// The print dialog is offered the document's name for its file: a name that is the opened file's loses
// its extension, but a title of the document's own is kept whole, a dot in it too.
TEST_F(PrintCommandsTest, ThePrintDialogIsOfferedTheFileNameWithoutExtensionOrTheTitleWhole) {
    Open();
    MainWindowState& s = State();
    ASSERT_EQ(settings::GetOpenedFileName(*s.app), u"proof.txt");
    struct Case {
        const char16_t* displayName;
        const char16_t* offered;
    };
    // The second name has two dots. Cutting at the last one would offer "第1.5章 夜", so only a name
    // equal to the opened file's may be shortened.
    for (const Case& c : {Case{u"proof.txt", u"proof"}, Case{u"第1.5章 夜.明け", u"第1.5章 夜.明け"}}) {
        SCOPED_TRACE(platform::Utf16ToUtf8(c.displayName));
        text::SetPathText(s.documentFile->paths[text::kPathDisplayName], c.displayName);
        ui::ClearCommonDialogAnswers(); // the dialog is cancelled
        OnPrintCommand(s);
        EXPECT_EQ(platform::Utf16ToUtf8(s.pageView->printDialog.documentName), platform::Utf16ToUtf8(c.offered));
        // A cancelled dialog has to leave the busy state just as a finished print does.
        EXPECT_EQ(s.app->busyFlag, 0);
    }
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
    // The print loop calls DrawPage for each page it draws, which lets the test act in the middle
    // of a job. The equality with 3 makes the resize and close happen once only.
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
                // The close is only posted, so the queue is emptied here to deliver it while
                // printing is still under way.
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
    // The trace is a local object, so the pointer to it must not outlive the test.
    pageview::SetPrintTrace(nullptr);
    EXPECT_FALSE(trace.relaidOut);
    EXPECT_EQ(trace.drawn, 3);
    EXPECT_EQ(PdfPages(ReadBytes(out)), 3);
    // The window goes once the command has ended, so `s` must not be read from here on.
    EXPECT_FALSE(ui::IsWindow(window));
    window = 0;
}

// Pages printed on A4 portrait at 600 dots per inch: a window-sized page wider than the paper shrinks to
// fit, keeps its proportions and is centred, so every line of vertical writing is on the paper, the
// first (rightmost) one too; an A4 page fills the paper as it is.
TEST_F(PrintCommandsTest, APageLargerThanThePaperIsScaledDownToFitAndCentred) {
    if (!fs::exists("/usr/bin/pdftoppm")) GTEST_SKIP() << "no pdftoppm";
    struct Case {
        const char* what;
        const char* page;
        bool shrinks;
    } cases[] = {
        {"window-sized page", "PageSizeSel=6\r\n", true},
        {"A4 page", "PageSizeSel=2\r\nPageWay=0\r\n", false},
    };
    std::string text = "\xEF\xBB\xBF";
    for (int i = 1; i <= 200; ++i)
        text += "第" + std::to_string(i) + "行、雪の停車場に汽車が着いた。\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Page numbers, the page frame and the area separator are switched off because InkColumns
        // cannot tell them from text; any of them would upset the count of lines.
        dir.WriteFile(
            "RektaViewer.ini",
            testviewer::Utf16File(
                std::string("[Setting]\r\nWindowMax=0\r\nWindowSizeX=1300\r\nWindowSizeY=700\r\n"
                            "Hashira=0\r\nTitleFlag=0\r\nTitle=0\r\nPageFrame=0\r\nAreaSeparator=0\r\n"
                            "[Font]\r\nDWriteFlag=0\r\nFaceNameMain=@IPAMincho\r\nFontSizeMain=16\r\n"
                            "[Page]\r\nPageNumber=0\r\nPageMargineLeft=0.5\r\nPageMargineRight=0.5\r\n") +
                c.page));
        dir.WriteFile("lines.txt", text);
        ASSERT_NE(Start({(dir.path() / "lines.txt").string()}), 0u);
        ui::UpdateWindow(window);
        MainWindowState& s = State();
        pageview::PageFrame& first = *s.pageView->firstPage;
        const double pageWidth = first.right - first.left, pageHeight = first.bottom - first.top;
        // Lines of the first page that hold text, counted on the laid-out page.
        int lines = 0;
        for (const pageview::TextArea* a = first.firstArea.get(); a; a = a->next.get())
            for (const compose::DisplayLine* l = a->firstLine.get(); l; l = l->next.get())
                lines += l->firstRun != nullptr;
        ASSERT_GT(lines, 5);

        const fs::path out = dir.path() / "fitted.pdf";
        // Both cases print to the same path. Without this, a second print that failed would be
        // judged by the first one's file.
        fs::remove(out);
        ui::CommonDialogAnswer a;
        a.ok = true;
        a.print.outputFile = platform::Utf8ToUtf16(out.string());
        a.print.paperSize = platform::print::DMPAPER_A4;
        a.print.orientation = platform::print::DMORIENT_PORTRAIT;
        // The range is limited to page 1, the only page rasterised below.
        a.print.flags = ui::PD_PAGENUMS;
        a.print.ranges = {{1, 1}};
        ui::QueueCommonDialogAnswer(a);
        struct Sheets : pageview::PrintTrace {
            std::vector<platform::Rect> drawn;
            void DrawPage(int32_t, const platform::Rect& sheet, platform::Point) override {
                drawn.push_back(sheet);
            }
        } trace;
        pageview::SetPrintTrace(&trace);
        OnPrintCommand(s);
        pageview::SetPrintTrace(nullptr);
        ASSERT_FALSE(trace.drawn.empty());
        const int paperWidth = 4961, paperHeight = 7016; // A4 at 600 dots per inch
        const platform::Rect sheet = trace.drawn.front();
        const double sheetWidth = sheet.right - sheet.left, sheetHeight = sheet.bottom - sheet.top;
        if (c.shrinks) {
            // At 600 / 96 = 6.25 printer dots per pixel, a page wider than about 794 pixels no
            // longer fits the 4961 dots of the paper. This confirms that the case really needs
            // shrinking.
            EXPECT_GT(pageWidth * 600 / 96, paperWidth) << "the page is wider than the paper";
            EXPECT_LE(sheet.left, sheet.right);
            EXPECT_GE(sheet.left, 0);
            EXPECT_LE(sheet.right, paperWidth);
            EXPECT_NEAR(sheetWidth, paperWidth, 2);
            EXPECT_NEAR(sheetWidth / sheetHeight, pageWidth / pageHeight, 0.01);
            // The width fills the paper, so the spare room is above and below; equal shares put
            // the middle of the sheet at 3508.
            EXPECT_NEAR((sheet.top + sheet.bottom) / 2.0, paperHeight / 2.0, 2);
        } else {
            EXPECT_EQ(sheet.left, 0);
            EXPECT_EQ(sheet.top, 0);
            // The cast drops the fraction: a page 793 pixels wide would give 4956.25 and so 4956.
            EXPECT_EQ(sheet.right, static_cast<int>(pageWidth * 600 / 96));
            EXPECT_EQ(sheet.bottom, static_cast<int>(pageHeight * 600 / 96));
        }

        Raster r;
        ASSERT_TRUE(Rasterise(out, 1, 100, r));
        EXPECT_NEAR(r.width, 827, 2); // A4 at 100 dots per inch
        const auto columns = InkColumns(r);
        ASSERT_FALSE(columns.empty());
        // In vertical writing each line is a column with blank paper on either side, so runs of
        // ink and lines of text must agree in number. A line cut off by the paper's edge would be
        // missing here.
        EXPECT_EQ(static_cast<int>(columns.size()), lines) << "every line of the page is printed";
        EXPECT_GT(columns.front().first, 2) << "the last line is inside the paper";
        // Vertical writing runs from right to left, which makes the last run the first line of the
        // text.
        EXPECT_LT(columns.back().second, r.width - 3) << "the first line is inside the paper";
        // The next case starts a viewer of its own, so the window and its state go first; `s` and
        // `first` refer into that state and are not used past this point.
        ui::DestroyWindow(window);
        Pump();
        viewer::DiscardMainWindowState();
        window = 0;
    }
}

} // namespace
