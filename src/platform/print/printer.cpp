// The printer list (the PDF file printer) and printer device contexts over the graphics layer's PDF DC.
#include "platform/print/printer.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/base/strings.h"

namespace platform::print {
namespace {

// One row of the paper table. The name points to a string literal, so rows own nothing and the
// table can be constexpr.
struct Paper {
    int16_t code;
    const char16_t* name;
    int32_t width, height; // tenths of a millimetre, portrait
};

// PaperNames and Papers both walk this table from the top, which is what keeps entry i of one
// matching entry i of the other. PaperSize searches it too, so a new row is enough to offer a new
// paper everywhere.
constexpr Paper kPapers[] = {
    {DMPAPER_A3, u"A3", 2970, 4200},       {DMPAPER_A4, u"A4", 2100, 2970},
    {DMPAPER_A5, u"A5", 1480, 2100},       {DMPAPER_B4, u"B4 (JIS)", 2570, 3640},
    {DMPAPER_B5, u"B5 (JIS)", 1820, 2570}, {DMPAPER_LETTER, u"Letter", 2159, 2794},
};

// The one shared record of the print system's callbacks. It starts with both functions empty, so
// callers test a function before calling it.
SystemPrinters& System() {
    static SystemPrinters printers;
    return printers;
}

std::vector<std::u16string> SystemPrinterNames() {
    return System().list ? System().list() : std::vector<std::u16string>{};
}

bool IsSystemPrinter(std::u16string_view name) {
    // The PDF file printer's name is reserved: a system printer of the same name is never treated
    // as one, and EnumPrinters leaves it out of the list.
    if (name == kPdfPrinterName) return false;
    for (const std::u16string& n : SystemPrinterNames())
        if (n == name) return true;
    return false;
}

} // namespace

void InstallSystemPrinters(SystemPrinters printers) {
    System() = std::move(printers);
}

struct Printer {
    DevMode current;
};

// Defined here because Printer is an incomplete type in the header, where delete could not run its
// destructor.
void PrinterCloser::operator()(Printer* p) const {
    delete p;
}

std::vector<std::u16string> EnumPrinters() {
    std::vector<std::u16string> out{kPdfPrinterName};
    for (std::u16string& n : SystemPrinterNames())
        if (n != kPdfPrinterName) out.push_back(std::move(n));
    return out;
}
std::u16string DefaultPrinter() {
    return kPdfPrinterName;
}
bool PrinterExists(std::u16string_view name) {
    return name == kPdfPrinterName || IsSystemPrinter(name);
}

std::vector<std::u16string> PaperNames(std::u16string_view printer) {
    std::vector<std::u16string> out;
    if (PrinterExists(printer))
        for (const Paper& p : kPapers)
            out.push_back(p.name);
    return out;
}

std::vector<int16_t> Papers(std::u16string_view printer) {
    std::vector<int16_t> out;
    if (PrinterExists(printer))
        for (const Paper& p : kPapers)
            out.push_back(p.code);
    return out;
}

// Either pointer may be null, so a call with two nulls just tests whether the code is known. On
// false the outputs are left untouched.
bool PaperSize(int16_t paper, int32_t* width, int32_t* height) {
    for (const Paper& p : kPapers)
        if (p.code == paper) {
            if (width) *width = p.width;
            if (height) *height = p.height;
            return true;
        }
    return false;
}

PrinterHandle OpenPrinter(std::u16string_view name) {
    if (!PrinterExists(name)) return nullptr;
    PrinterHandle h(new Printer);
    h->current.deviceName = std::u16string(name);
    // This mask limits what DocumentProperties will accept: a field whose bit is missing here is
    // ignored even when the caller marks it.
    h->current.fields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_DUPLEX | DM_YRESOLUTION;
    return h;
}

int32_t DocumentProperties(Printer* printer, DevMode* out, const DevMode* in, uint32_t mode) {
    if (!printer) return -1;
    // The work is done on a copy and the printer's own mode is never changed, so each call starts
    // from the same defaults. A caller must keep the returned mode and pass it back in to build on
    // it.
    DevMode merged = printer->current;
    if ((mode & DM_IN_BUFFER) && in) {
        // Only the fields the caller marked and the printer supports are taken over.
        uint32_t f = in->fields & printer->current.fields;
        if (f & DM_ORIENTATION)
            merged.orientation =
                in->orientation == DMORIENT_LANDSCAPE ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
        if ((f & DM_PAPERSIZE) && PaperSize(in->paperSize, nullptr, nullptr))
            merged.paperSize = in->paperSize;
        // A count of zero or less becomes 1, while an unknown paper, a resolution of zero or less
        // or a duplex value out of range leaves the default in place.
        if (f & DM_COPIES) merged.copies = std::max<int16_t>(1, in->copies);
        if ((f & DM_PRINTQUALITY) && in->printQuality > 0) merged.printQuality = in->printQuality;
        if ((f & DM_YRESOLUTION) && in->yResolution > 0) merged.yResolution = in->yResolution;
        if ((f & DM_DUPLEX) && in->duplex >= DMDUP_SIMPLEX && in->duplex <= DMDUP_HORIZONTAL)
            merged.duplex = in->duplex;
        // The output file and the offsets have no field bit, so they are taken from every input
        // buffer, marked or not. Negative offsets become 0.
        merged.outputFile = in->outputFile;
        merged.printableOffsetX = std::max(0, in->printableOffsetX);
        merged.printableOffsetY = std::max(0, in->printableOffsetY);
    }
    // Written last and from the copy, so in and out may be the same object.
    if ((mode & DM_OUT_BUFFER) && out) *out = merged;
    return kIdOk;
}

gfx::HDC CreatePrinterDC(const DevMode& mode) {
    int32_t w = 0, h = 0;
    const std::u16string printer = mode.deviceName.empty() ? std::u16string(kPdfPrinterName) : mode.deviceName;
    const bool system = IsSystemPrinter(printer);
    if (!PrinterExists(printer) || !PaperSize(mode.paperSize, &w, &h)) return nullptr;
    std::string path;
    if (system) {
        // The print system takes the job as a PDF file of ours, sent when the document ends.
        char name[] = "/tmp/rekta-print-XXXXXX.pdf";
        // The 4 is the length of the ".pdf" suffix that follows the Xs. The call creates the file,
        // which reserves the name; only the path is needed afterwards, so the descriptor is
        // closed.
        const int fd = mkstemps(name, 4);
        if (fd < 0) return nullptr;
        close(fd);
        path = name;
    } else {
        if (mode.outputFile.empty()) return nullptr;
        path = Utf16ToUtf8(mode.outputFile);
    }
    // The table is portrait, so landscape swaps the sides before they are converted to points.
    if (mode.orientation == DMORIENT_LANDSCAPE) std::swap(w, h);
    // There are 254 tenths of a millimetre and 72 points to the inch: A4 is 2100 / 254 * 72 =
    // 595.3 points wide and 2970 / 254 * 72 = 841.9 high.
    const double widthPt = w / 254.0 * 72.0, heightPt = h / 254.0 * 72.0;
    const int dpiX = mode.printQuality > 0 ? mode.printQuality : 600;
    // With printQuality 300 and yResolution 0 the page is 300 by 300 dots per inch.
    const int dpiY = mode.yResolution > 0 ? mode.yResolution : dpiX;
    gfx::HDC dc = gfx::CreatePdfDC(path, widthPt, heightPt, dpiX, dpiY);
    if (!dc) {
        // No end-of-document action exists yet to remove the temporary file, so it is removed
        // here.
        if (system) unlink(path.c_str());
        return nullptr;
    }
    gfx::SetPrintableOffset(dc, mode.printableOffsetX, mode.printableOffsetY);
    if (system)
        gfx::SetEndDocAction(dc, [printer, path](std::u16string_view job, bool ok) {
            if (ok && System().send) System().send(printer, path, std::u16string(job));
            unlink(path.c_str());
        });
    return dc;
}

} // namespace platform::print
