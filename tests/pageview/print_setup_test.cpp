// Print set-up and the print driver over the PDF file printer: the default printer at the first print,
// the page format imposed on it, scale factors, what is restored afterwards, the printer kept, cancelled
// dialogs and refused page ranges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "fonts/font_set.h"
#include "pageview/detached_layout.h"
#include "pageview/page_numbers.h"
#include "pageview/print_loops.h"
#include "pageview/print_setup.h"
#include "platform/base/strings.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/message_box.h"
#include "settings/app_settings.h"
#include "settings/numbers.h"

namespace pageview {
namespace {

namespace gfx = platform::gfx;
namespace print = platform::print;
namespace ui = platform::ui;

// Counts documents when they start but sides when they end, so a side that is left open is not
// counted.
struct Sides : PrintTrace {
    int docs = 0, sides = 0;
    std::vector<platform::Rect> sheets;
    void StartDoc(std::u16string_view) override { ++docs; }
    void EndPage() override { ++sides; }
    void DrawPage(int32_t, const platform::Rect& sheet, platform::Point) override { sheets.push_back(sheet); }
};

// Binary mode keeps the bytes of the PDF unchanged. A file that cannot be opened gives an empty
// string, which then fails the checks on its contents.
std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Reads the height back from the font object itself. Taken before and after printing, it shows
// whether the screen font is in place again. If GetObjectW fills in nothing the result is 0.
int32_t FontHeight(gfx::HFONT font) {
    platform::LogFontW lf{};
    gfx::GetObjectW(font, sizeof lf, &lf);
    return lf.lfHeight;
}

class PrintSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        layout.ws.DWriteFlag = 0;
        layout.ws.PageSizeSel = 2;
        settings::GetPaperSizeCm(0, 2, 0, 2.54, layout.ws.PageSizeX, layout.ws.PageSizeY); // A4 portrait
        layout.ws.PageNumber = 1;
        std::u16string text;
        // Enough text for more than two pages, which the first test asserts and the tests on page
        // 2 and on pairs of pages rely on.
        for (int i = 0; i < 300; ++i)
            text += u"吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。\n";
        layout.SetText(text);
        Relayout();
        layout.view.settings = &app;
        // Each test its own file: ctest runs the tests of a binary side by side.
        path = ::testing::TempDir() + "/print_setup_test_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".pdf";
        SetPrintTrace(&sides);
        ui::ClearCommonDialogAnswers();
        platform::ClearRecordedMessageBoxes();
    }
    void TearDown() override {
        SetPrintTrace(nullptr);
        ui::ClearCommonDialogAnswers();
        // Answers, printers and the message box reply live outside the fixture and would reach the
        // next test. The printer callbacks must also go because they refer to local variables of
        // the test that installed them.
        print::InstallSystemPrinters({});
        platform::SetMessageBoxReply(0);
        std::remove(path.c_str());
    }
    // Has to run again after each change to layout.ws or to the writing direction, since the pages
    // and fonts of the view are made from those values here. Pages come first, then the fonts for
    // page numbers and running heads.
    void Relayout() {
        layout.Build();
        layout.Paginate();
        CreatePageNumberFont(layout.view, layout.ws.FaceNamePageN, layout.ws.FontSizePageN);
        CreateRunningHeadFont(layout.view, layout.ws.FaceNamePole, layout.ws.FontSizePole,
                              layout.ws.AntiAliasingPole, layout.ws.FacePoleBold);
    }
    // Queues the reply to one print dialog, so it must come before the ShowPrintDialog call it is
    // meant for, once for each dialog. The output goes to the test's own file, and an empty
    // printer name leaves the choice to the dialog's printer.
    void Answer(bool ok, uint32_t flags = 0, std::vector<std::pair<uint32_t, uint32_t>> ranges = {},
                std::u16string printer = u"") {
        ui::CommonDialogAnswer a;
        a.ok = ok;
        a.print.flags = flags;
        a.print.ranges = std::move(ranges);
        a.print.outputFile = platform::Utf8ToUtf16(path);
        a.print.printerName = std::move(printer);
        ui::QueueCommonDialogAnswer(a);
    }
    // The false marks a window that is not the scrapbook; the scrapbook test makes the call itself
    // with true.
    void Print() { PrintDocument(layout.view, 0, layout.ws, u"", false, nullptr, nullptr); }

    DetachedLayout layout;
    settings::AppSettings app{};
    Sides sides;
    std::string path;
};

TEST_F(PrintSetupTest, FirstPrintTakesTheDefaultPrinterWithTheFormatsPaperAndRestoresTheScreen) {
    PageView& view = layout.view;
    ASSERT_GT(view.pageCount, 2);
    EXPECT_EQ(view.keptDevMode, nullptr);
    // Both heights are taken before the dialog and the job, to be compared with the fonts found
    // after printing.
    const int32_t numberHeight = FontHeight(view.pageNumberFont.get());
    const int32_t textHeight = view.fontSets->current->logFont.lfHeight;
    Answer(true);
    ASSERT_TRUE(ShowPrintDialog(view, 0));
    ASSERT_NE(view.keptDevNames, nullptr);
    EXPECT_EQ(view.keptDevNames->device, print::kPdfPrinterName);
    EXPECT_EQ(view.printDialog.hDevMode->paperSize, print::DMPAPER_A4);
    EXPECT_EQ(view.printDialog.nMaxPage, static_cast<uint32_t>(view.pageCount));
    ASSERT_NE(view.printDialog.hDC, nullptr);
    // 210 / 25.4 x 600 is 4960.6, which rounds to 4961 dots.
    EXPECT_EQ(gfx::GetDeviceCaps(view.printDialog.hDC, gfx::HORZRES), 4961); // 210 mm at 600 dpi
    Print();
    // PrintDocument deletes the DC that the dialog made and clears the handle, so each further job
    // needs a new ShowPrintDialog.
    EXPECT_EQ(view.printDialog.hDC, nullptr);
    EXPECT_EQ(sides.docs, 1);
    // Print mode 0 puts one page on a side, and no range was chosen, so there are as many sides as
    // pages.
    EXPECT_EQ(sides.sides, view.pageCount);
    const std::string pdf = ReadFile(path);
    // Searching backwards from position 0 can match only at the very start, where a PDF has its
    // signature. The /Count entry below is the number of pages in the PDF's page tree.
    EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
    EXPECT_NE(pdf.find("/Count " + std::to_string(view.pageCount)), std::string::npos);
    // Scaling and fonts must be back at screen values, or the view would go on measuring in
    // printer dots.
    EXPECT_EQ(layout.scale.conversionDpiX, 96.0);
    EXPECT_EQ(layout.scale.conversionDpiY, 96.0);
    EXPECT_EQ(FontHeight(view.pageNumberFont.get()), numberHeight);
    EXPECT_EQ(view.fontSets->current->logFont.lfHeight, textHeight);
}

TEST(ImposePageFormat, PaperOrientationAndDuplexFromTheFormat) {
    struct Case {
        int16_t pageSizeSel, pageWay, printMode;
        bool listsPaper, hasDuplex;
        int16_t paper, orientation, duplex;
    };
    // Each mode starts with Letter and DMDUP_VERTICAL, so those values in a row mean the field was
    // left alone or set to the same. Print mode 0 keeps the duplex value, 1 makes it simplex, 2
    // and 3 make it horizontal, but without the DM_DUPLEX field even mode 2 changes nothing. In
    // the last row A4 is not among the printer's papers, so Letter stays, while the orientation is
    // still set.
    const std::vector<Case> cases = {
        {2, 0, 0, true, true, print::DMPAPER_A4, print::DMORIENT_PORTRAIT, print::DMDUP_VERTICAL},
        {0, 1, 2, true, true, print::DMPAPER_A3, print::DMORIENT_LANDSCAPE, print::DMDUP_HORIZONTAL},
        {3, 1, 3, true, true, print::DMPAPER_B5, print::DMORIENT_LANDSCAPE, print::DMDUP_HORIZONTAL},
        {4, 0, 1, true, true, print::DMPAPER_A5, print::DMORIENT_PORTRAIT, print::DMDUP_SIMPLEX},
        {1, 0, 2, true, false, print::DMPAPER_B4, print::DMORIENT_PORTRAIT, print::DMDUP_VERTICAL},
        {6, 0, 0, true, true, print::DMPAPER_LETTER, print::DMORIENT_PORTRAIT, print::DMDUP_VERTICAL},
        {7, 0, 0, true, true, print::DMPAPER_LETTER, print::DMORIENT_PORTRAIT, print::DMDUP_VERTICAL},
        {2, 0, 0, false, true, print::DMPAPER_LETTER, print::DMORIENT_PORTRAIT, print::DMDUP_VERTICAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pageSizeSel << " " << c.pageWay << " " << c.printMode);
        PageView view;
        PageFormat f{};
        f.PageSizeSel = c.pageSizeSel;
        f.PageWay = c.pageWay;
        f.PrintMode = c.printMode;
        PageFrame* page = AppendPageFrame(view);
        // The format is reached through the first page of the view, so one page is enough here.
        page->format = &f;
        print::DevMode mode;
        mode.paperSize = print::DMPAPER_LETTER;
        mode.duplex = print::DMDUP_VERTICAL;
        mode.fields = print::DM_ORIENTATION | print::DM_PAPERSIZE | (c.hasDuplex ? print::DM_DUPLEX : 0);
        std::vector<int16_t> papers = {print::DMPAPER_LETTER};
        if (c.listsPaper) papers = print::Papers(print::kPdfPrinterName);
        ImposePageFormat(view, papers, mode);
        EXPECT_EQ(mode.paperSize, c.paper);
        EXPECT_EQ(mode.orientation, c.orientation);
        EXPECT_EQ(mode.duplex, c.duplex);
        // f is declared after view and so destroyed before it; the page that points to f is freed
        // while f still exists.
        FreePageChain(view);
    }
}

TEST_F(PrintSetupTest, PrinterResolutionPerAxisGivesTheScaleFactors) {
    PageView& view = layout.view;
    Answer(true, ui::PD_PAGENUMS, {{1, 1}});
    ASSERT_TRUE(ShowPrintDialog(view, 0));
    // Changed between dialog and job, so the factors have to come from the DC at print time: 300 /
    // 96 = 3.125 across and 600 / 96 = 6.25 down. Two different values show an axis used for the
    // other.
    gfx::SetDeviceResolution(view.printDialog.hDC, 300, 600);
    Print();
    ASSERT_EQ(sides.sheets.size(), 1u);
    const PageFrame& first = *view.firstPage;
    // The cast drops the fraction, as the expected sheet size is cut and not rounded.
    EXPECT_EQ(sides.sheets[0].right, static_cast<int32_t>((first.right - first.left) * 3.125));
    EXPECT_EQ(sides.sheets[0].bottom, static_cast<int32_t>((first.bottom - first.top) * 6.25));
    EXPECT_EQ(layout.scale.conversionDpiX, 96.0);
}

TEST_F(PrintSetupTest, CancelledDialogDeletesItsDcAndKeepsThePrinter) {
    PageView& view = layout.view;
    Answer(false);
    EXPECT_FALSE(ShowPrintDialog(view, 0));
    EXPECT_EQ(view.printDialog.hDC, nullptr);
    // The default printer is stored before the dialog is answered, so it is kept even after a
    // cancel at the first print.
    ASSERT_NE(view.keptDevNames, nullptr);
    EXPECT_EQ(view.keptDevNames->device, print::kPdfPrinterName);
    // Page ranges outside the document are refused.
    Answer(true, ui::PD_PAGENUMS, {{2, static_cast<uint32_t>(view.pageCount) + 5}});
    EXPECT_FALSE(ShowPrintDialog(view, 0));
    EXPECT_EQ(view.printDialog.hDC, nullptr);
    // Page numbers start at 1, so a range from 0 is refused as well. The print loops would cut a
    // range that is too long, but the dialog does not let it get that far.
    Answer(true, ui::PD_PAGENUMS, {{0, 1}});
    EXPECT_FALSE(ShowPrintDialog(view, 0));
}

TEST_F(PrintSetupTest, TheNextDialogOpensOnThePrinterChosenLast) {
    std::vector<std::pair<std::u16string, std::string>> sent;
    print::SystemPrinters system;
    system.list = [] { return std::vector<std::u16string>{u"Office"}; };
    // Stands in for the real spooler. The file is read during the call, so the four bytes show
    // that the PDF was already written when it was handed over.
    system.send = [&](const std::u16string& printer, const std::string& pdf, const std::u16string& job) {
        sent.emplace_back(printer, ReadFile(pdf).substr(0, 4));
        return true;
    };
    print::InstallSystemPrinters(system);
    PageView& view = layout.view;
    Answer(true, ui::PD_CURRENTPAGE, {}, u"Office");
    view.currentPageNumber = 2;
    ASSERT_TRUE(ShowPrintDialog(view, 0));
    Print();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, u"Office");
    EXPECT_EQ(sent[0].second, "%PDF");
    ASSERT_NE(view.keptDevNames, nullptr);
    EXPECT_EQ(view.keptDevNames->device, u"Office");
    // This answer names no printer, so finding Office in the dialog data below can come only from
    // the names kept after the first job.
    Answer(true);
    ASSERT_TRUE(ShowPrintDialog(view, 0));
    EXPECT_EQ(view.printDialog.hDevNames->device, u"Office");
    Print();
    EXPECT_EQ(sent.size(), 2u);
}

TEST_F(PrintSetupTest, ABookletQuestionCancelledPrintsNothingAndRestoresAllTheSame) {
    // Mode 2 with vertical writing is the pair that asks about the opening side. The dialog has
    // already imposed the horizontal duplex, so the short edge question does not come first.
    layout.ws.PrintMode = 2;
    layout.SetVertical(true);
    Relayout();
    PageView& view = layout.view;
    const int32_t numberHeight = FontHeight(view.pageNumberFont.get());
    Answer(true);
    ASSERT_TRUE(ShowPrintDialog(view, 0));
    EXPECT_EQ(view.printDialog.hDevMode->duplex, print::DMDUP_HORIZONTAL);
    platform::SetMessageBoxReply(platform::kIdCancel);
    Print();
    const auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kBookletRightOpeningForVertical);
    // The question is asked before StartDoc, so a cancel opens no document. The DC, the scale and
    // the fonts must still be put back on this early way out.
    EXPECT_EQ(sides.docs, 0);
    EXPECT_EQ(view.printDialog.hDC, nullptr);
    EXPECT_EQ(layout.scale.conversionDpiY, 96.0);
    EXPECT_EQ(FontHeight(view.pageNumberFont.get()), numberHeight);
}

TEST_F(PrintSetupTest, TheScrapbookWindowPrintsWithTheSingleLoopWhateverTheMode) {
    layout.ws.PrintMode = 2;
    layout.ws.PageWay = 1;
    // SetUp stored the A4 size in portrait, so width and height change places to agree with
    // PageWay 1.
    std::swap(layout.ws.PageSizeX, layout.ws.PageSizeY);
    layout.ws.Hashira = 1;
    Relayout();
    PageView& view = layout.view;
    Answer(true);
    ASSERT_TRUE(ShowPrintDialog(view, 0));
    PrintDocument(view, 0, layout.ws, u"", true, nullptr, nullptr);
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty()); // no booklet questions
    EXPECT_EQ(sides.docs, 1);
    // Pages in chain order, two to a side (the print mode is not 0), not imposed as a booklet.
    EXPECT_EQ(sides.sides, (view.pageCount + 1) / 2);
    ASSERT_EQ(sides.sheets.size(), static_cast<size_t>(view.pageCount));
    // As a booklet in mode 2, page 1 would be on the right half of the first side, so this order
    // also tells the two loops apart.
    EXPECT_LT(sides.sheets[0].left, sides.sheets[1].left) // horizontal writing: page 1 on the left
        << view.firstPage->right - view.firstPage->left;
}

TEST_F(PrintSetupTest, ACancelledJobLeavesNoFile) {
    layout.ws.PrintMode = 2;
    layout.SetVertical(true);
    Relayout();
    Answer(true);
    ASSERT_TRUE(ShowPrintDialog(layout.view, 0));
    platform::SetMessageBoxReply(platform::kIdCancel);
    Print();
    // Opening a file that does not exist sets the stream's fail bit, so good() is false only if
    // the cancelled job left nothing that can be read at this path.
    std::ifstream f(path);
    EXPECT_FALSE(f.good());
}

} // namespace
} // namespace pageview
