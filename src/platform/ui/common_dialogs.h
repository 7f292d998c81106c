// The common dialogs: open and save with the program's extra controls, colour, folder and print.
//
// Contract:
// - GetOpenFileName / GetSaveFileName: with OFN_ENABLETEMPLATE the template's controls stand below the
//   file chooser in a child dialog run by `hook` (WM_INITDIALOG with lParam = the OpenFileName, then its
//   control commands); before the dialog closes with a file the hook gets WM_NOTIFY CDN_FILEOK and may
//   refuse by setting DWLP_MSGRESULT nonzero. On success `file` holds the path and `filterIndex` the
//   1-based filter chosen. OFN_OVERWRITEPROMPT asks before an existing file is replaced. The hook's
//   parent stands for the dialog: WM_COMMAND IDCANCEL sent or posted to it cancels the dialog (GTK).
// - Headless: answers come from QueueCommonDialogAnswer (none queued = cancelled); the modal driver sees
//   the hook's child dialog before the answer is applied.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/ui_types.h"

namespace platform::ui {

inline constexpr uint32_t OFN_READONLY = 0x1, OFN_OVERWRITEPROMPT = 0x2, OFN_HIDEREADONLY = 0x4,
                          OFN_NOCHANGEDIR = 0x8, OFN_SHOWHELP = 0x10, OFN_ENABLEHOOK = 0x20,
                          OFN_ENABLETEMPLATE = 0x40, OFN_NOVALIDATE = 0x100, OFN_ALLOWMULTISELECT = 0x200,
                          OFN_PATHMUSTEXIST = 0x800, OFN_FILEMUSTEXIST = 0x1000, OFN_EXPLORER = 0x80000,
                          OFN_ENABLESIZING = 0x800000;
inline constexpr int32_t CDN_INITDONE = -601, CDN_SELCHANGE = -602, CDN_FOLDERCHANGE = -603,
                         CDN_FILEOK = -606, CDN_TYPECHANGE = -607;
inline constexpr uint32_t CC_RGBINIT = 0x1, CC_FULLOPEN = 0x2;
inline constexpr uint32_t PD_ALLPAGES = 0x0, PD_SELECTION = 0x1, PD_PAGENUMS = 0x2, PD_NOSELECTION = 0x4,
                          PD_NOPAGENUMS = 0x8, PD_COLLATE = 0x10, PD_PRINTTOFILE = 0x20, PD_RETURNDC = 0x100,
                          PD_RETURNDEFAULT = 0x400, PD_USEDEVMODECOPIESANDCOLLATE = 0x40000,
                          PD_CURRENTPAGE = 0x400000, PD_NOCURRENTPAGE = 0x800000;
inline constexpr int32_t PD_RESULT_CANCEL = 0, PD_RESULT_PRINT = 1, PD_RESULT_APPLY = 2;

struct OpenFileName {
    WindowHandle owner = 0;
    std::vector<std::pair<std::u16string, std::u16string>> filters; // (label, patterns "*.txt;*.zip")
    uint32_t filterIndex = 1;
    std::u16string file; // in: initial name; out: the chosen path
    std::u16string initialDir;
    std::u16string title;
    std::u16string defExt; // appended (with ".") to a saved name without extension
    uint32_t flags = 0;
    uint32_t templateId = 0; // dialog template of the extra controls
    DialogProc hook = nullptr;
    intptr_t custData = 0;
};

// Header of CDN_* notifications.
struct OfNotify {
    NotifyHeader hdr;
    OpenFileName* ofn = nullptr;
    const char16_t* file = nullptr;
};

struct ChooseColorInfo {
    WindowHandle owner = 0;
    uint32_t rgb = 0; // COLORREF: red in the low byte
    // 16 entries, may be null: the chooser's custom boxes, as the user left them (handed back on OK).
    uint32_t* custColors = nullptr;
    uint32_t flags = 0;
};

struct BrowseFolderInfo {
    WindowHandle owner = 0;
    std::u16string title;
    std::u16string initialDir;
    std::u16string folder; // out
    uint32_t flags = 0;
};

struct PrintDialogInfo {
    WindowHandle owner = 0;
    uint32_t flags = 0;
    uint32_t minPage = 1, maxPage = 1;
    uint32_t fromPage = 1, toPage = 1;                 // the first range
    std::vector<std::pair<uint32_t, uint32_t>> ranges; // out with PD_PAGENUMS: every range (from, to)
    uint32_t currentPage = 1;
    uint32_t copies = 1;
    std::u16string printerName; // in: preselected; out: chosen
    std::u16string outputFile;  // a file printer's target
    int16_t orientation = 0;    // DMORIENT code in and out (1 portrait, 2 landscape); 0 none
    int16_t paperSize = 0;      // DMPAPER code in and out; 0 none
    int16_t duplex = 0;         // DMDUP code in and out; 0 none
    int32_t result = PD_RESULT_CANCEL;
};

bool GetOpenFileName(OpenFileName& ofn);
bool GetSaveFileName(OpenFileName& ofn);
bool ChooseColor(ChooseColorInfo& info);
bool BrowseForFolder(BrowseFolderInfo& info);
// Returns the PD_RESULT_* (also stored in info.result); false only on failure to show.
bool PrintDialog(PrintDialogInfo& info);

// Headless answers, taken in order by the next common dialogs.
struct CommonDialogAnswer {
    bool ok = false;
    std::u16string path; // file or folder
    uint32_t filterIndex = 1;
    uint32_t color = 0;
    std::vector<uint32_t> customColors; // 16: the custom colours the user left in the colour chooser
    PrintDialogInfo print;              // copied over the caller's record's out fields when ok
};
void QueueCommonDialogAnswer(CommonDialogAnswer answer);
void ClearCommonDialogAnswers();

namespace detail {
// Runs the hook's extra controls around a file dialog answer (shared by both backends).
WindowHandle CreateFileDialogHook(OpenFileName& ofn, WindowHandle host);
bool ConfirmFileOk(WindowHandle hookDialog, OpenFileName& ofn);
bool TakeCommonDialogAnswer(CommonDialogAnswer* out);
} // namespace detail

} // namespace platform::ui
