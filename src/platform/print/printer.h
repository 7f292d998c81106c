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
//   the device mode's resolution (printQuality across, yResolution down); null when the paper is unknown or
//   the file cannot be written. Every side is one page of the PDF, in order, duplex or not.
// - Printers of the print system (installed by the GTK backend) are listed after the PDF file printer; a
//   job for one is written as the same PDF into a temporary file that EndDoc hands to the print system.
#pragma once

#include <cstdint>
#include <functional>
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
                          DM_PRINTQUALITY = 0x400, DM_DUPLEX = 0x1000, DM_YRESOLUTION = 0x2000;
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
    int16_t printQuality = 600; // dots per inch across
    int16_t duplex = DMDUP_SIMPLEX;
    int16_t yResolution = 0; // dots per inch down; 0: as printQuality
    std::u16string outputFile; // the PDF file printer's target
    // The printable area's offset from the paper's corner in device pixels (PHYSICALOFFSETX/Y); a real
    // printer's margin, 0 for the PDF file printer unless a test sets it.
    int32_t printableOffsetX = 0, printableOffsetY = 0;
};

// The names record of a chosen printer (driver, device and port names).
struct DevNames {
    std::u16string driver;
    std::u16string device;
    std::u16string output;
};

// The print system's printers: list gives their names, send hands a finished PDF to one of them.
struct SystemPrinters {
    std::function<std::vector<std::u16string>()> list;
    std::function<bool(const std::u16string& printer, const std::string& pdfPath, const std::u16string& job)>
        send;
};
void InstallSystemPrinters(SystemPrinters printers);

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
