/*
 * Asks where, in which encoding and with which line ends text is to be saved, and leaves the
 * answers in the DocumentFile; the saving itself is not done here. Both Choose functions fill a
 * HookState and hand its address to the save dialog, where ExportHook changes it as the user works
 * the added controls. The answers are copied to the document, and remembered for the next dialog,
 * only when the user confirms. A separate small dialog asks whether to append to the scrapbook,
 * overwrite it or cancel.
 */
#include "viewer/export_dialogs.h"

#include <algorithm>

#include "platform/ui/common_dialogs.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resource.h"
#include "platform/ui/window.h"
#include "resources/export_dialogs.h"
#include "settings/dialog_window.h"
#include "settings/numbers.h"
#include "settings/paths.h"
#include "text/encoding.h"

namespace viewer {
namespace ui = platform::ui;
using namespace resources;

namespace {

// Entries beyond the first 1000 are not offered; the limit also keeps the chosen index well within
// int16_t.
constexpr size_t kScrapbookEntryCapacity = 1000;

// Between a dialog function and its hook: the strip's values and, for the scrapbook, the entry lists.
struct HookState {
    frame::ExportChoice choice;
    const std::vector<std::u16string>* entries = nullptr;
    int16_t entry = 0;
};

// The choices a dialog starts from when the document's encoding names none (kept for the program's life).
frame::ExportChoice g_exportChoice, g_scrapbookChoice;
// Set while a save dialog is up: ExportHook stores it at WM_INITDIALOG and RunSaveDialog clears it
// when the dialog has ended.
platform::WindowHandle g_strip = 0;

// At WM_INITDIALOG lParam points to the dialog record, whose custData is the HookState address. It
// is kept in the dialog's user data, where later messages find it; until then h is null and
// commands are ignored.
intptr_t ExportHook(ui::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    auto* h = reinterpret_cast<HookState*>(ui::GetWindowLongPtr(dialog, ui::GWLP_USERDATA));
    if (msg == ui::WM_INITDIALOG) {
        const auto* ofn = reinterpret_cast<const ui::OpenFileName*>(lParam);
        h = ofn ? reinterpret_cast<HookState*>(ofn->custData) : nullptr;
        ui::SetWindowLongPtr(dialog, ui::GWLP_USERDATA, reinterpret_cast<intptr_t>(h));
        g_strip = dialog;
        if (!h) return 1;
        frame::InitExportEncodingControls(dialog, h->choice);
        if (h->entries) {
            // The entries go in before the selection is set, because a combo box can only select a
            // row it already has.
            const size_t n = std::min(h->entries->size(), kScrapbookEntryCapacity);
            for (size_t i = 0; i < n; ++i)
                ui::SendDlgItemMessage(dialog, kScrapbookEntryList, ui::CB_ADDSTRING, 0,
                                       reinterpret_cast<intptr_t>((*h->entries)[i].c_str()));
            ui::SendDlgItemMessage(dialog, kScrapbookEntryList, ui::CB_SETCURSEL, uintptr_t(h->entry), 0);
        }
        return 1;
    }
    if (msg != ui::WM_COMMAND || !h) return 0;
    const int32_t id = int32_t(ui::LoWord(wParam));
    if (frame::OnExportEncodingCommand(dialog, id, h->choice)) return 1;
    if (id == kScrapbookEntryList && h->entries) {
        const intptr_t sel = ui::SendDlgItemMessage(dialog, id, ui::CB_GETCURSEL, 0, 0);
        // The box answers with a negative number when nothing is selected; the previous entry then
        // stays.
        if (sel >= 0 && size_t(sel) < h->entries->size()) h->entry = int16_t(sel);
        return 1;
    }
    return 0;
}

// Runs the save dialog over the folder and file buffers; true with the chosen path in the file buffer.
bool RunSaveDialog(text::DocumentFile& doc, ui::WindowHandle owner, int folderBuffer, int fileBuffer,
                   const char16_t* title, uint32_t templateId, HookState& h) {
    ui::OpenFileName ofn =
        frame::TextSaveDialogRecord(owner, title, templateId, ExportHook, reinterpret_cast<intptr_t>(&h));
    ofn.file = std::u16string(text::PathText(doc.paths[size_t(fileBuffer)]));
    // The folder buffer only sets where the dialog starts; the chosen path is written to the file
    // buffer alone.
    ofn.initialDir = std::u16string(text::PathText(doc.paths[size_t(folderBuffer)]));
    const bool chosen = ui::GetSaveFileName(ofn);
    // Cleared before the result is looked at, so a cancelled dialog leaves no stale handle either.
    g_strip = 0;
    if (!chosen) return false;
    text::SetPathText(doc.paths[size_t(fileBuffer)], ofn.file);
    return true;
}

// Ends with 1 for overwrite, 2 for append and 3 for cancel or closing the window. An lParam of 1
// adds the line saying that the scrapbook is in use.
intptr_t BusyDialogProc(ui::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    switch (msg) {
    case ui::WM_INITDIALOG:
        if (lParam == 1) ui::SetDlgItemText(dialog, kScrapbookInUseLine, u"スクラップは現在使用中です。");
        return 1;
    case ui::WM_COMMAND:
        switch (ui::LoWord(wParam)) {
        case kScrapbookAppend:
            ui::EndDialog(dialog, 2);
            return 1;
        case kScrapbookOverwrite:
            ui::EndDialog(dialog, 1);
            return 1;
        case ui::IDCANCEL:
            ui::EndDialog(dialog, 3);
            return 1;
        default:
            return 0;
        }
    case ui::WM_CLOSE:
        ui::EndDialog(dialog, 3);
        return 1;
    default:
        return 0;
    }
}

} // namespace

platform::WindowHandle ExportDialogStrip() {
    return g_strip;
}

// The encoding is a row number of the dialog's list, not an encoding code, and the mark picks the
// column. Row 4 gives 1 with a mark and 3 without; row 0 gives 5 either way. A number outside the
// table falls back to Shift_JIS.
text::EncodingCode ScrapbookExportEncoding(int16_t encoding, bool mark) {
    struct Row {
        text::EncodingCode withMark, without;
    };
    static constexpr Row kRows[frame::kExportEncodingCount] = {{5, 5},   {8, 8},   {9, 9},   {6, 7},
                                                               {1, 3},   {2, 4},   {11, 12}, {10, 10},
                                                               {13, 13}, {14, 15}, {16, 18}, {17, 19}};
    if (encoding < 0 || encoding >= frame::kExportEncodingCount) return text::kEncodingShiftJis;
    return mark ? kRows[encoding].withMark : kRows[encoding].without;
}

void ProposeExportFile(text::DocumentFile& doc, const settings::AppSettings& app) {
    // A folder that is already set stops the proposal, so the earlier folder and file name are
    // kept.
    if (doc.paths[text::kPathExportFolder][0] != 0) return;
    const std::u16string_view document = settings::Text(app.documentPath);
    std::u16string folder, name;
    if (settings::ClassifyPath(document) == settings::kPathAddress) {
        folder = settings::GetProgramFolder(app);
        // The size test keeps a lone "/" from becoming an empty folder.
        if (folder.size() > 1 && folder.ends_with(u'/')) folder.pop_back();
        name = u"incl_webpage.txt";
    } else {
        settings::SplitFolderAndName(document, folder, name);
        // A document "novel.txt" is proposed as "incl_novel.txt" in its own folder.
        name.insert(0, u"incl_");
    }
    text::SetPathText(doc.paths[text::kPathExportFolder], folder);
    text::SetPathText(doc.paths[text::kPathExportFile], name);
}

bool ChooseExportFile(text::DocumentFile& doc, ui::WindowHandle owner, const settings::AppSettings& app) {
    ui::AddDialogTemplate(ExportDialogTemplate());
    ProposeExportFile(doc, app);
    HookState h;
    h.choice = frame::ExportChoiceForEncoding(doc.reader.encoding, g_exportChoice);
    // The line end starts at 0 each time, even when the remembered choice holds another one.
    h.choice.lineEnd = 0;
    const bool chosen = RunSaveDialog(doc, owner, text::kPathExportFolder, text::kPathExportFile,
                                      u"選択レコードを保存します。", kExportDialog, h);
    // On cancel the encoding, line end and mark stay as they were, but the proposed folder and
    // name remain in the path buffers.
    if (!chosen) return false;
    g_exportChoice = h.choice;
    doc.exportEncoding = h.choice.encoding;
    doc.exportLineEnd = h.choice.lineEnd;
    doc.exportByteOrderMark = h.choice.byteOrderMark;
    return true;
}

bool ChooseScrapbookExportFile(text::DocumentFile& doc, ui::WindowHandle owner,
                               const settings::AppSettings& app, const std::vector<std::u16string>& entries) {
    ui::AddDialogTemplate(ScrapbookExportDialogTemplate());
    // The scrapbook's folder and the fixed file name are filled in only while no folder is set.
    if (doc.paths[text::kPathScrapFolder][0] == 0) {
        std::u16string folder, name;
        settings::SplitFolderAndName(settings::Text(app.scrapbookPath), folder, name);
        text::SetPathText(doc.paths[text::kPathScrapFolder], folder);
        text::SetPathText(doc.paths[text::kPathScrapFile], u"スクラップブック.txt");
    }
    HookState h;
    h.choice = frame::ExportChoiceForEncoding(doc.scrapbookExportEncoding, g_scrapbookChoice);
    h.choice.lineEnd = 0;
    h.entries = &entries;
    h.entry = 0;
    const bool chosen = RunSaveDialog(doc, owner, text::kPathScrapFolder, text::kPathScrapFile,
                                      u"スクラップブックを保存します。", kScrapbookExportDialog, h);
    if (!chosen) return false;
    g_scrapbookChoice = h.choice;
    // The document keeps both forms: the code from the table here, which chooses the starting row
    // next time, and the plain row number in exportEncoding below.
    doc.scrapbookExportEncoding = ScrapbookExportEncoding(h.choice.encoding, h.choice.byteOrderMark != 0);
    doc.exportLineEnd = h.choice.lineEnd;
    doc.scrapbookExportChoice = h.entry;
    doc.exportEncoding = h.choice.encoding;
    doc.exportByteOrderMark = h.choice.byteOrderMark;
    return true;
}

int32_t ShowScrapbookBusyDialog(text::DocumentFile&, ui::WindowHandle owner, int32_t inUse) {
    ui::AddDialogTemplate(ScrapbookBusyDialogTemplate());
    const intptr_t r = settings::ModalDialogBox(kScrapbookBusyDialog, owner, BusyDialogProc, inUse);
    // Whatever is neither overwrite nor append counts as cancel, including a dialog that could not
    // be shown.
    return r == 1 || r == 2 ? int32_t(r) : 3;
}

} // namespace viewer
