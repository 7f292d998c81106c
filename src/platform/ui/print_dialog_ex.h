// The print dialog record (owner, device mode and names, device context, flags, page ranges, lowest and
// highest page, copies, start page, result action) and PrintDlgEx, which fills it.
//
// Contract:
// - PD_RETURNDEFAULT: nothing is shown; the record gets the default printer's device mode and names.
// - Otherwise the print dialog opens on the record's printer (the default when it has none) with its
//   device mode's paper, orientation and duplex; it offers the whole document, page ranges (PD_NOPAGENUMS
//   hides them) and the current page. After a print the flags say which (PD_PAGENUMS or PD_CURRENTPAGE),
//   the ranges (at most nMaxPageRanges) are in lpPageRanges, the device mode and names describe the
//   printer chosen, and with PD_RETURNDC hDC is its device context (the caller deletes it).
// - Ranges outside nMinPage..nMaxPage are refused: the dialog ends as cancelled, so no job walks past the
//   document.
// - The result is kSOk (0) when the dialog ran, even when cancelled (dwResultAction PD_RESULT_CANCEL); a
//   negative value when it failed (no printer, a device context that cannot be made).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gfx/gdi.h"
#include "platform/print/printer.h"
#include "platform/ui/common_dialogs.h"

namespace platform::ui {

inline constexpr uint32_t START_PAGE_GENERAL = 0xFFFFFFFF;
inline constexpr int32_t kSOk = 0, kEFail = -2147467259;

struct PrintPageRange {
    uint32_t nFromPage = 0;
    uint32_t nToPage = 0;
};

struct PrintDialogRecord {
    uint32_t lStructSize = 0;
    WindowHandle hwndOwner = 0;
    std::shared_ptr<print::DevMode> hDevMode;   // null: none
    std::shared_ptr<print::DevNames> hDevNames; // null: none
    gfx::HDC hDC = nullptr;
    uint32_t Flags = 0;
    uint32_t Flags2 = 0;
    uint32_t ExclusionFlags = 0;
    uint32_t nPageRanges = 0;
    uint32_t nMaxPageRanges = 0;
    PrintPageRange* lpPageRanges = nullptr;
    uint32_t nMinPage = 0;
    uint32_t nMaxPage = 0;
    uint32_t nCopies = 0;
    uint32_t nStartPage = 0;
    uint32_t dwResultAction = 0;
    std::u16string documentName; // names the file a print to a file proposes
};

int32_t PrintDlgEx(PrintDialogRecord& record);

// The file a print to a file proposes: the document's name (made safe as a file name) with ".pdf", in the
// folder of the previous file when it still exists, else in the documents folder. Without a name the
// previous file stays.
std::u16string ProposedPrintFile(std::u16string_view previous, std::u16string_view documentName);

} // namespace platform::ui
