// The PDF file printer: papers, document properties, and a printer device context that writes pages.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/base/strings.h"
#include "platform/print/printer.h"

using namespace platform::print;
namespace gfx = platform::gfx;

namespace {

// A folder of its own for a test's PDF files, removed with them.
struct TempFolder {
    // Stays empty when the folder could not be made, so a test asserts on it before building paths
    // from it.
    std::string dir;
    TempFolder() {
        // mkdtemp writes the chosen name over the X's, so it needs a writable array and not a
        // literal.
        char name[] = "/tmp/rekta-print-XXXXXX";
        if (mkdtemp(name)) dir = name;
    }
    ~TempFolder() {
        // With an error code remove_all reports failures there instead of throwing, which a
        // destructor must not do.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string Path(const char* file) const { return dir + "/" + file; }
    static std::string Read(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }
};

TEST(PrintPrinter, PdfPrinterIsTheDefaultAndListsItsPapers) {
    EXPECT_EQ(DefaultPrinter(), kPdfPrinterName);
    EXPECT_EQ(EnumPrinters().size(), 1u);
    std::vector<int16_t> papers = Papers(kPdfPrinterName);
    // The codes and the names are two lists read side by side, so they must have the same length.
    EXPECT_EQ(papers.size(), PaperNames(kPdfPrinterName).size());
    for (int16_t code : {DMPAPER_A3, DMPAPER_A4, DMPAPER_B4, DMPAPER_B5, DMPAPER_A5})
        EXPECT_NE(std::find(papers.begin(), papers.end(), code), papers.end()) << code;
    EXPECT_TRUE(Papers(u"no such printer").empty());
    EXPECT_EQ(OpenPrinter(u"no such printer"), nullptr);
}

TEST(PrintPrinter, DocumentPropertiesTakeOnlyTheMarkedFields) {
    PrinterHandle p = OpenPrinter(kPdfPrinterName);
    ASSERT_NE(p, nullptr);
    DevMode current;
    ASSERT_EQ(DocumentProperties(p.get(), &current, nullptr, DM_OUT_BUFFER), kIdOk);
    EXPECT_NE(current.fields & DM_DUPLEX, 0u);
    DevMode change = current;
    // The mask decides which members of the input are taken. Paper and orientation are marked and
    // change; duplex is set as well but not marked, so the result keeps simplex.
    change.fields = DM_PAPERSIZE | DM_ORIENTATION;
    change.paperSize = DMPAPER_B5;
    change.orientation = DMORIENT_LANDSCAPE;
    change.duplex = DMDUP_HORIZONTAL; // not marked: stays
    DevMode merged;
    ASSERT_EQ(DocumentProperties(p.get(), &merged, &change, DM_IN_BUFFER | DM_OUT_BUFFER), kIdOk);
    EXPECT_EQ(merged.paperSize, DMPAPER_B5);
    EXPECT_EQ(merged.orientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(merged.duplex, DMDUP_SIMPLEX);
    change.fields = DM_PAPERSIZE;
    change.paperSize = 999; // unknown paper: kept as it was
    // The result is A4 and not the B5 still in merged: each call starts from the printer's own
    // settings, which the earlier merge did not alter.
    DocumentProperties(p.get(), &merged, &change, DM_IN_BUFFER | DM_OUT_BUFFER);
    EXPECT_EQ(merged.paperSize, DMPAPER_A4);
    EXPECT_LT(DocumentProperties(nullptr, &merged, nullptr, DM_OUT_BUFFER), 0);
}

TEST(PrintPrinter, PrinterDcHasThePaperAtItsResolutionAndWritesPages) {
    TempFolder folder;
    ASSERT_FALSE(folder.dir.empty());
    std::string path = folder.Path("out.pdf");
    DevMode m;
    m.deviceName = kPdfPrinterName;
    m.paperSize = DMPAPER_A4;
    m.orientation = DMORIENT_LANDSCAPE;
    m.printQuality = 300;
    // Widening byte by byte is right only because this path is plain ASCII.
    m.outputFile = std::u16string(path.begin(), path.end());
    gfx::HDC dc = CreatePrinterDC(m);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(gfx::GetDeviceCaps(dc, gfx::LOGPIXELSX), 300);
    // Landscape swaps the sides of A4. 297 / 25.4 * 300 is 3507.9, rounded to 3508, and 210 mm
    // gives 2480.
    EXPECT_EQ(gfx::GetDeviceCaps(dc, gfx::HORZRES), 3508); // 297 mm across at 300 dpi
    EXPECT_EQ(gfx::GetDeviceCaps(dc, gfx::VERTRES), 2480);
    // StartDocW is not called in this test: StartPage works without it, and both pages reach the
    // file.
    for (int page = 0; page < 2; ++page) {
        EXPECT_GT(gfx::StartPage(dc), 0);
        EXPECT_GT(gfx::EndPage(dc), 0);
    }
    EXPECT_GT(gfx::EndDoc(dc), 0);
    gfx::DeleteDC(dc);
    std::string pdf = TempFolder::Read(path);
    // Searching backwards from position 0 can only match at the start, so this tests the prefix.
    // The count looked for next is the number of pages written to the document.
    EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
    EXPECT_NE(pdf.find("/Count 2"), std::string::npos);
    // The PDF printer needs a file it can create. Without a name, or with one in a folder that
    // does not exist, there is no device context at all.
    m.outputFile.clear();
    EXPECT_EQ(CreatePrinterDC(m), nullptr);
    m.outputFile = u"/nonexistent-folder/x.pdf";
    EXPECT_EQ(CreatePrinterDC(m), nullptr);
}

TEST(PrintPrinter, ResolutionPerAxisPrintableOffsetAndJobName) {
    TempFolder folder;
    ASSERT_FALSE(folder.dir.empty());
    std::string path = folder.Path("job.pdf");
    DevMode m;
    m.paperSize = DMPAPER_A4;
    m.printQuality = 300;
    // When yResolution is set it governs the vertical axis alone, and printQuality keeps the
    // horizontal one.
    m.yResolution = 600;
    m.printableOffsetX = 40;
    m.printableOffsetY = 55;
    m.outputFile = std::u16string(path.begin(), path.end());
    gfx::HDC dc = CreatePrinterDC(m);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(gfx::GetDeviceCaps(dc, gfx::LOGPIXELSX), 300);
    EXPECT_EQ(gfx::GetDeviceCaps(dc, gfx::LOGPIXELSY), 600);
    // The width is still that of the full paper; the offset of 40 is reported separately and not
    // taken off.
    EXPECT_EQ(gfx::GetDeviceCaps(dc, gfx::HORZRES), 2480); // 210 mm at 300 dpi
    EXPECT_EQ(gfx::GetDeviceCaps(dc, gfx::VERTRES), 7016); // 297 mm at 600 dpi
    EXPECT_EQ(gfx::GetDeviceCaps(dc, gfx::PHYSICALOFFSETX), 40);
    EXPECT_EQ(gfx::GetDeviceCaps(dc, gfx::PHYSICALOFFSETY), 55);
    EXPECT_GT(gfx::StartDocW(dc, u"走れメロス"), 0);
    EXPECT_EQ(gfx::EndPage(dc), 0); // no side open before StartPage
    for (int side = 0; side < 3; ++side) {
        EXPECT_GT(gfx::StartPage(dc), 0);
        EXPECT_GT(gfx::EndPage(dc), 0);
    }
    EXPECT_GT(gfx::EndDoc(dc), 0);
    gfx::DeleteDC(dc);
    const std::string pdf = TempFolder::Read(path);
    EXPECT_NE(pdf.find("/Count 3"), std::string::npos);
    EXPECT_NE(pdf.find("/Title"), std::string::npos);
    // A DC given up before its job started leaves no file.
    const std::string cancelled = folder.Path("cancelled.pdf");
    m.outputFile = platform::Utf8ToUtf16(cancelled);
    // Neither StartDocW nor StartPage was called on this one, so deleting it must not leave an
    // empty PDF behind.
    gfx::DeleteDC(CreatePrinterDC(m));
    EXPECT_FALSE(std::filesystem::exists(cancelled));
}

TEST(PrintPrinter, SystemPrintersGetTheFinishedPdf) {
    std::vector<std::string> sent;
    SystemPrinters system;
    system.list = [] { return std::vector<std::u16string>{u"Office"}; };
    // The callback gets the path of a finished PDF. It reads the first four bytes during the call,
    // so the file has to be complete and closed for writing by then.
    system.send = [&](const std::u16string& printer, const std::string& pdf, const std::u16string& job) {
        std::ifstream f(pdf, std::ios::binary);
        std::string head(4, '\0');
        f.read(head.data(), 4);
        sent.push_back(head);
        return true;
    };
    InstallSystemPrinters(system);
    // The PDF printer stays first, and the installed ones follow it.
    EXPECT_EQ(EnumPrinters(), (std::vector<std::u16string>{kPdfPrinterName, u"Office"}));
    EXPECT_FALSE(Papers(u"Office").empty());
    DevMode m;
    m.deviceName = u"Office";
    // No output file is named here, unlike for the PDF printer: the job's file is handed to send.
    gfx::HDC dc = CreatePrinterDC(m);
    ASSERT_NE(dc, nullptr);
    gfx::StartDocW(dc, u"job");
    gfx::StartPage(dc);
    gfx::EndPage(dc);
    // Ending the document is what sends the job; the list checked below holds exactly one entry
    // for it.
    EXPECT_GT(gfx::EndDoc(dc), 0);
    gfx::DeleteDC(dc);
    EXPECT_EQ(sent, std::vector<std::string>{"%PDF"});
    // A job deleted before it ended is not sent.
    dc = CreatePrinterDC(m);
    gfx::DeleteDC(dc);
    EXPECT_EQ(sent.size(), 1u);
    // The send callback refers to a local of this test, so it must be taken out before the test
    // returns. The list then shrinks back to the PDF printer.
    InstallSystemPrinters({});
    EXPECT_EQ(EnumPrinters().size(), 1u);
}

} // namespace
