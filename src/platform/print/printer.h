// Printers, their capabilities and document properties, and printer device contexts.
//
// Contract:
// - The "PDF file" printer always exists (it is the default); it prints into the device mode's output
//   file through a PDF device context of the graphics layer, so printing works without a print system.
// - Paper codes are the DMPAPER values the callers store; PaperNames and Papers list the same papers
//   in the same order. DocumentProperties gives a printer's current device mode (DM_OUT_BUFFER) and takes
//   the fields a caller changed (DM_IN_BUFFER with the fields bits set), as the platform does; the result
//   is kIdOk, or a negative value for an unknown printer.
// - CreatePrinterDC makes a device context whose pages have the paper's size in the chosen orientation at
//   the device mode's resolution; null when the paper is unknown or the file cannot be written.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/gdi.h"

namespace platform::print {

inline constexpr char16_t kPdfPrinterName[] = u"PDF file";

inline constexpr int16_t DMPAPER_LETTER = 1, DMPAPER_A3 = 8, DMPAPER_A4 = 9, DMPAPER_A5 = 11, DMPAPER_B4 = 12,
                         DMPAPER_B5 = 13;
inline constexpr uint32_t DM_ORIENTATION = 0x1, DM_PAPERSIZE = 0x2, DM_COPIES = 0x100,
                          DM_PRINTQUALITY = 0x400, DM_DUPLEX = 0x1000;
inline constexpr int16_t DMORIENT_PORTRAIT = 1, DMORIENT_LANDSCAPE = 2;
inline constexpr int16_t DMDUP_SIMPLEX = 1, DMDUP_VERTICAL = 2, DMDUP_HORIZONTAL = 3;
inline constexpr uint32_t DM_IN_BUFFER = 8, DM_OUT_BUFFER = 2;
inline constexpr int32_t kIdOk = 1;

struct DevMode {
    std::u16string deviceName;
    uint32_t fields = 0;
    int16_t orientation = DMORIENT_PORTRAIT;
    int16_t paperSize = DMPAPER_A4;
    int16_t copies = 1;
    int16_t printQuality = 600; // dots per inch
    int16_t duplex = DMDUP_SIMPLEX;
    std::u16string outputFile; // the PDF file printer's target
};

std::vector<std::u16string> EnumPrinters();
std::u16string DefaultPrinter();
bool PrinterExists(std::u16string_view name);

std::vector<std::u16string> PaperNames(std::u16string_view printer);
std::vector<int16_t> Papers(std::u16string_view printer);
// Paper size in tenths of a millimetre (portrait); false for an unknown code.
bool PaperSize(int16_t paper, int32_t* widthTenthMm, int32_t* heightTenthMm);

struct Printer;
struct PrinterCloser {
    void operator()(Printer* p) const;
};
using PrinterHandle = std::unique_ptr<Printer, PrinterCloser>;
PrinterHandle OpenPrinter(std::u16string_view name);
int32_t DocumentProperties(Printer* printer, DevMode* out, const DevMode* in, uint32_t mode);

gfx::HDC CreatePrinterDC(const DevMode& mode);

} // namespace platform::print
