// PrintDlgEx over the backend's print dialog and the printer layer.
#include "platform/ui/print_dialog_ex.h"

#include <algorithm>

#include "platform/fs/files.h"
#include "platform/fs/user_folders.h"

namespace platform::ui {
namespace {

// The default printer's names and current device mode; false when it cannot be opened.
bool DefaultSettings(PrintDialogRecord& r) {
    const std::u16string name = print::DefaultPrinter();
    print::PrinterHandle printer = print::OpenPrinter(name);
    if (!printer) return false;
    auto mode = std::make_shared<print::DevMode>();
    // DM_OUT_BUFFER asks for the printer's current settings to be written into mode. The record is
    // changed only after this succeeds, so a failure leaves its mode and names as they were.
    if (print::DocumentProperties(printer.get(), mode.get(), nullptr, print::DM_OUT_BUFFER) != print::kIdOk)
        return false;
    auto names = std::make_shared<print::DevNames>();
    names->device = name;
    names->output = name == print::kPdfPrinterName ? u"FILE:" : u"";
    r.hDevMode = std::move(mode);
    r.hDevNames = std::move(names);
    return true;
}

// Both ends of each range are tested. An empty list passes, which is why PrintDlgEx checks for
// that separately.
bool RangesInside(const PrintDialogInfo& info, uint32_t lowest, uint32_t highest) {
    return std::all_of(info.ranges.begin(), info.ranges.end(), [&](const auto& range) {
        return range.first >= lowest && range.first <= highest && range.second >= lowest &&
               range.second <= highest;
    });
}

} // namespace

// For example, the title " Report/1." followed by a line break and "Draft", with the previous file
// "/a/old.pdf", becomes " Report_1." and after trimming "Report_1", giving "/a/Report_1.pdf" if
// that folder exists.
std::u16string ProposedPrintFile(std::u16string_view previous, std::u16string_view documentName) {
    std::u16string name;
    for (char16_t c : documentName) {
        if (c == u'\r' || c == u'\n') break; // a title line, not what follows it
        name.push_back(c == u'/' || c < 0x20 || c == 0x7F ? u'_' : c);
    }
    // Spaces (U+3000 is the full-width one) and dots go from both ends; a leading dot would make
    // the file hidden. A title of nothing else ends up empty and keeps the previous file.
    while (!name.empty() && (name.back() == u' ' || name.back() == u'\u3000' || name.back() == u'.'))
        name.pop_back();
    while (!name.empty() && (name.front() == u' ' || name.front() == u'\u3000' || name.front() == u'.'))
        name.erase(0, 1);
    if (name.size() > 120) name.resize(120); // a file name has room for 255 bytes of UTF-8
    if (name.empty()) return std::u16string(previous);
    std::u16string folder;
    // A slash at position 0 would leave an empty folder name, so such a path falls through to the
    // documents folder.
    if (const size_t slash = previous.rfind(u'/'); slash != std::u16string_view::npos && slash > 0) {
        folder = std::u16string(previous.substr(0, slash));
        if (!IsDirectory(folder)) folder.clear();
    }
    if (folder.empty()) folder = DocumentsFolder();
    if (folder.empty()) return std::u16string(previous);
    return folder + u"/" + name + u".pdf";
}

int32_t PrintDlgEx(PrintDialogRecord& r) {
    // Cleared first, so every return before the context is made leaves it null.
    r.hDC = nullptr;
    if (r.Flags & PD_RETURNDEFAULT) {
        if (!DefaultSettings(r)) return kEFail;
        r.dwResultAction = PD_RESULT_CANCEL;
        return kSOk;
    }
    // Only the missing half is filled in; a mode or names supplied by the caller are kept.
    if (!r.hDevMode || !r.hDevNames) {
        PrintDialogRecord defaults;
        if (!DefaultSettings(defaults)) return kEFail;
        if (!r.hDevMode) r.hDevMode = defaults.hDevMode;
        if (!r.hDevNames) r.hDevNames = defaults.hDevNames;
    }
    print::DevMode& mode = *r.hDevMode;

    PrintDialogInfo info;
    info.owner = r.hwndOwner;
    info.flags = r.Flags;
    info.minPage = r.nMinPage;
    // Never below the lowest page: with 3 and 0 the range is 3..3. The check of the ranges after
    // the dialog uses this corrected value too.
    info.maxPage = std::max(r.nMinPage, r.nMaxPage);
    info.copies = std::max<uint32_t>(1, r.nCopies);
    info.printerName = r.hDevNames->device;
    info.outputFile = ProposedPrintFile(mode.outputFile, r.documentName);
    info.orientation = mode.orientation;
    info.paperSize = mode.paperSize;
    // 0 tells the dialog that the device mode has no duplex setting; on the way back 0 likewise
    // leaves the setting alone.
    info.duplex = (mode.fields & print::DM_DUPLEX) ? mode.duplex : 0;
    if (r.lpPageRanges && r.nPageRanges > 0) {
        info.fromPage = r.lpPageRanges[0].nFromPage;
        info.toPage = r.lpPageRanges[0].nToPage;
    }
    PrintDialog(info);
    r.dwResultAction = static_cast<uint32_t>(info.result);
    if (info.result != PD_RESULT_PRINT) return kSOk;
    // Page ranges were chosen, but none was given or one lies outside the document. This returns
    // before any of the dialog's choices are copied into the record.
    if ((info.flags & PD_PAGENUMS) &&
        (info.ranges.empty() || !RangesInside(info, r.nMinPage, info.maxPage))) {
        r.dwResultAction = PD_RESULT_CANCEL;
        return kSOk;
    }

    // The printer chosen and what the dialog changed of its settings.
    if (!info.printerName.empty() && info.printerName != r.hDevNames->device) {
        print::PrinterHandle chosen = print::OpenPrinter(info.printerName);
        if (!chosen) return kEFail;
        auto fresh = std::make_shared<print::DevMode>();
        // The old mode goes in as input, so that its settings can be carried over to the newly
        // chosen printer.
        print::DocumentProperties(chosen.get(), fresh.get(), &mode,
                                  print::DM_IN_BUFFER | print::DM_OUT_BUFFER);
        r.hDevMode = fresh;
        auto names = std::make_shared<print::DevNames>();
        names->device = info.printerName;
        names->output = info.printerName == print::kPdfPrinterName ? u"FILE:" : u"";
        r.hDevNames = std::move(names);
    }
    // Taken afresh from the record: once hDevMode has been replaced, the object that mode refers
    // to may no longer exist.
    print::DevMode& out = *r.hDevMode;
    out.outputFile = info.outputFile;
    if (info.orientation != 0) out.orientation = info.orientation;
    // A paper number is taken over only when the printer layer knows it.
    if (info.paperSize != 0 && print::PaperSize(info.paperSize, nullptr, nullptr))
        out.paperSize = info.paperSize;
    if (info.duplex != 0 && (out.fields & print::DM_DUPLEX)) out.duplex = info.duplex;
    // The field has 16 bits, so the count is limited before the cast: 40000 would turn negative,
    // and becomes 9999 instead.
    out.copies = static_cast<int16_t>(std::clamp<uint32_t>(info.copies, 1, 9999));
    r.nCopies = info.copies;

    // Only the three bits that say what to print come from the dialog; the caller's other flags
    // stay.
    r.Flags = (r.Flags & ~(PD_PAGENUMS | PD_CURRENTPAGE | PD_SELECTION)) |
              (info.flags & (PD_PAGENUMS | PD_CURRENTPAGE | PD_SELECTION));
    r.nPageRanges = 0;
    if ((r.Flags & PD_PAGENUMS) && r.lpPageRanges)
        for (const auto& range : info.ranges) {
            // Ranges beyond the room in the caller's array are dropped.
            if (r.nPageRanges >= r.nMaxPageRanges) break;
            r.lpPageRanges[r.nPageRanges++] = PrintPageRange{range.first, range.second};
        }
    if (r.Flags & PD_RETURNDC) {
        // Made last, so that the context is created from the finished device mode.
        r.hDC = print::CreatePrinterDC(out);
        if (!r.hDC) return kEFail;
    }
    return kSOk;
}

} // namespace platform::ui
