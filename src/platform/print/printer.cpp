// The printer list (the PDF file printer) and printer device contexts over the graphics layer's PDF DC.
#include "platform/print/printer.h"

#include <algorithm>

#include "platform/base/strings.h"

namespace platform::print {
namespace {

struct Paper {
    int16_t code;
    const char16_t* name;
    int32_t width, height; // tenths of a millimetre, portrait
};

constexpr Paper kPapers[] = {
    {DMPAPER_A3, u"A3", 2970, 4200},       {DMPAPER_A4, u"A4", 2100, 2970},
    {DMPAPER_A5, u"A5", 1480, 2100},       {DMPAPER_B4, u"B4 (JIS)", 2570, 3640},
    {DMPAPER_B5, u"B5 (JIS)", 1820, 2570}, {DMPAPER_LETTER, u"Letter", 2159, 2794},
};

} // namespace

struct Printer {
    DevMode current;
};

void PrinterCloser::operator()(Printer* p) const {
    delete p;
}

std::vector<std::u16string> EnumPrinters() {
    return {kPdfPrinterName};
}
std::u16string DefaultPrinter() {
    return kPdfPrinterName;
}
bool PrinterExists(std::u16string_view name) {
    return name == kPdfPrinterName;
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
    h->current.fields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_DUPLEX;
    return h;
}

int32_t DocumentProperties(Printer* printer, DevMode* out, const DevMode* in, uint32_t mode) {
    if (!printer) return -1;
    DevMode merged = printer->current;
    if ((mode & DM_IN_BUFFER) && in) {
        // Only the fields the caller marked and the printer supports are taken over.
        uint32_t f = in->fields & printer->current.fields;
        if (f & DM_ORIENTATION)
            merged.orientation =
                in->orientation == DMORIENT_LANDSCAPE ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
        if ((f & DM_PAPERSIZE) && PaperSize(in->paperSize, nullptr, nullptr))
            merged.paperSize = in->paperSize;
        if (f & DM_COPIES) merged.copies = std::max<int16_t>(1, in->copies);
        if ((f & DM_PRINTQUALITY) && in->printQuality > 0) merged.printQuality = in->printQuality;
        if ((f & DM_DUPLEX) && in->duplex >= DMDUP_SIMPLEX && in->duplex <= DMDUP_HORIZONTAL)
            merged.duplex = in->duplex;
        merged.outputFile = in->outputFile;
    }
    if ((mode & DM_OUT_BUFFER) && out) *out = merged;
    return kIdOk;
}

gfx::HDC CreatePrinterDC(const DevMode& mode) {
    int32_t w = 0, h = 0;
    if (!PrinterExists(mode.deviceName.empty() ? std::u16string_view(kPdfPrinterName) : mode.deviceName) ||
        !PaperSize(mode.paperSize, &w, &h) || mode.outputFile.empty())
        return nullptr;
    if (mode.orientation == DMORIENT_LANDSCAPE) std::swap(w, h);
    double widthPt = w / 254.0 * 72.0, heightPt = h / 254.0 * 72.0;
    return gfx::CreatePdfDC(Utf16ToUtf8(mode.outputFile), widthPt, heightPt,
                            mode.printQuality > 0 ? mode.printQuality : 600);
}

} // namespace platform::print
