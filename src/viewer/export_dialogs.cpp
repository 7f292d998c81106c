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

constexpr int kEncodingCount = 12;
constexpr const char16_t* kLineEndNames[4] = {u"変換なし", u"CR+LF", u"LF", u"CR"};
constexpr size_t kScrapbookEntryCapacity = 1000;

// Between a dialog function and its hook: the strip's values and, for the scrapbook, the entry lists.
struct HookState {
    ExportChoice choice;
    const std::vector<std::u16string>* entries = nullptr;
    int16_t entry = 0;
};

// The choices a dialog starts from when the document's encoding names none (kept for the program's life).
ExportChoice g_exportChoice, g_scrapbookChoice;
platform::WindowHandle g_strip = 0;

void SetMarkBox(ui::WindowHandle dialog, ExportChoice& c) {
    const ui::WindowHandle box = ui::GetDlgItem(dialog, kExportMarkBox);
    if (ExportEncodingTakesNoMark(c.encoding)) {
        c.byteOrderMark = 0;
        ui::CheckDlgButton(dialog, kExportMarkBox, ui::BST_UNCHECKED);
        ui::EnableWindow(box, false);
    } else {
        ui::EnableWindow(box, true);
    }
}

intptr_t ExportHook(ui::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    auto* h = reinterpret_cast<HookState*>(ui::GetWindowLongPtr(dialog, ui::GWLP_USERDATA));
    if (msg == ui::WM_INITDIALOG) {
        const auto* ofn = reinterpret_cast<const ui::OpenFileName*>(lParam);
        h = ofn ? reinterpret_cast<HookState*>(ofn->custData) : nullptr;
        ui::SetWindowLongPtr(dialog, ui::GWLP_USERDATA, reinterpret_cast<intptr_t>(h));
        g_strip = dialog;
        if (!h) return 1;
        InitExportEncodingControls(dialog, h->choice);
        if (h->entries) {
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
    if (OnExportEncodingCommand(dialog, id, h->choice)) return 1;
    if (id == kScrapbookEntryList && h->entries) {
        const intptr_t sel = ui::SendDlgItemMessage(dialog, id, ui::CB_GETCURSEL, 0, 0);
        if (sel >= 0 && size_t(sel) < h->entries->size()) h->entry = int16_t(sel);
        return 1;
    }
    return 0;
}

// Runs the save dialog over the folder and file buffers; true with the chosen path in the file buffer.
bool RunSaveDialog(text::DocumentFile& doc, ui::WindowHandle owner, int folderBuffer, int fileBuffer,
                   const char16_t* title, uint32_t templateId, HookState& h) {
    ui::OpenFileName ofn =
        TextSaveDialogRecord(owner, title, templateId, ExportHook, reinterpret_cast<intptr_t>(&h));
    ofn.file = std::u16string(text::PathText(doc.paths[size_t(fileBuffer)]));
    ofn.initialDir = std::u16string(text::PathText(doc.paths[size_t(folderBuffer)]));
    const bool chosen = ui::GetSaveFileName(ofn);
    g_strip = 0;
    if (!chosen) return false;
    text::SetPathText(doc.paths[size_t(fileBuffer)], ofn.file);
    return true;
}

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

bool ExportEncodingTakesNoMark(int16_t encoding) {
    return encoding == 0 || encoding == 1 || encoding == 2 || encoding == 7 || encoding == 8;
}

ExportChoice ExportChoiceForEncoding(text::EncodingCode code, ExportChoice previous) {
    struct Row {
        int16_t encoding;
        uint8_t mark;
    };
    // Indexed by EncodingCode 1 to 19.
    static constexpr Row kRows[] = {{4, 1}, {5, 1},  {4, 0},  {5, 0},  {0, 0}, {3, 1}, {3, 0},
                                    {1, 0}, {2, 0},  {7, 0},  {6, 1},  {6, 0}, {8, 0}, {9, 1},
                                    {9, 0}, {10, 1}, {11, 1}, {10, 0}, {11, 0}};
    if (code < 1 || code > 19) return previous;
    previous.encoding = kRows[code - 1].encoding;
    previous.byteOrderMark = kRows[code - 1].mark;
    return previous;
}

text::EncodingCode ScrapbookExportEncoding(int16_t encoding, bool mark) {
    struct Row {
        text::EncodingCode withMark, without;
    };
    static constexpr Row kRows[kEncodingCount] = {{5, 5},   {8, 8},   {9, 9},   {6, 7},   {1, 3},   {2, 4},
                                                  {11, 12}, {10, 10}, {13, 13}, {14, 15}, {16, 18}, {17, 19}};
    if (encoding < 0 || encoding >= kEncodingCount) return text::kEncodingShiftJis;
    return mark ? kRows[encoding].withMark : kRows[encoding].without;
}

void InitExportEncodingControls(ui::WindowHandle dialog, ExportChoice& c) {
    for (int16_t k = 1; k <= kEncodingCount; ++k)
        ui::SendDlgItemMessage(dialog, kExportEncodingList, ui::CB_ADDSTRING, 0,
                               reinterpret_cast<intptr_t>(std::u16string(text::CharSelectName(k)).c_str()));
    ui::SendDlgItemMessage(dialog, kExportEncodingList, ui::CB_SETCURSEL, uintptr_t(c.encoding), 0);
    for (const char16_t* name : kLineEndNames)
        ui::SendDlgItemMessage(dialog, kExportLineEndList, ui::CB_ADDSTRING, 0,
                               reinterpret_cast<intptr_t>(name));
    ui::SendDlgItemMessage(dialog, kExportLineEndList, ui::CB_SETCURSEL, uintptr_t(c.lineEnd), 0);
    ui::CheckDlgButton(dialog, kExportMarkBox, c.byteOrderMark ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    SetMarkBox(dialog, c);
}

bool OnExportEncodingCommand(ui::WindowHandle dialog, int32_t id, ExportChoice& c) {
    switch (id) {
    case kExportMarkBox:
        c.byteOrderMark = ui::IsDlgButtonChecked(dialog, id) == ui::BST_CHECKED;
        return true;
    case kExportEncodingList: {
        const intptr_t sel = ui::SendDlgItemMessage(dialog, id, ui::CB_GETCURSEL, 0, 0);
        if (sel >= 0 && sel < kEncodingCount) c.encoding = int16_t(sel);
        SetMarkBox(dialog, c);
        return true;
    }
    case kExportLineEndList: {
        const intptr_t sel = ui::SendDlgItemMessage(dialog, id, ui::CB_GETCURSEL, 0, 0);
        if (sel >= 0 && sel < 4) c.lineEnd = int16_t(sel);
        return true;
    }
    default:
        return false;
    }
}

ui::OpenFileName TextSaveDialogRecord(ui::WindowHandle owner, std::u16string title, uint32_t templateId,
                                      ui::DialogProc hook, intptr_t custData) {
    ui::OpenFileName ofn;
    ofn.owner = owner;
    ofn.filters = {{u"TXTファイル(*.txt)", u"*.txt"}, {u"すべてのファイル(*.*)", u"*.*"}};
    ofn.title = std::move(title);
    ofn.defExt = u"txt";
    ofn.templateId = templateId;
    ofn.hook = hook;
    ofn.custData = custData;
    ofn.flags = ui::OFN_EXPLORER | ui::OFN_ENABLESIZING | ui::OFN_ENABLEHOOK | ui::OFN_ENABLETEMPLATE |
                ui::OFN_HIDEREADONLY | ui::OFN_OVERWRITEPROMPT | ui::OFN_PATHMUSTEXIST | ui::OFN_SHOWHELP;
    return ofn;
}

void ProposeExportFile(text::DocumentFile& doc, const settings::AppSettings& app) {
    if (doc.paths[text::kPathExportFolder][0] != 0) return;
    const std::u16string_view document = settings::Text(app.documentPath);
    std::u16string folder, name;
    if (settings::ClassifyPath(document) == settings::kPathAddress) {
        folder = settings::GetProgramFolder(app);
        if (folder.size() > 1 && folder.ends_with(u'/')) folder.pop_back();
        name = u"incl_webpage.txt";
    } else {
        settings::SplitFolderAndName(document, folder, name);
        name.insert(0, u"incl_");
    }
    text::SetPathText(doc.paths[text::kPathExportFolder], folder);
    text::SetPathText(doc.paths[text::kPathExportFile], name);
}

bool ChooseExportFile(text::DocumentFile& doc, ui::WindowHandle owner, const settings::AppSettings& app) {
    ui::AddDialogTemplate(ExportDialogTemplate());
    ProposeExportFile(doc, app);
    HookState h;
    h.choice = ExportChoiceForEncoding(doc.reader.encoding, g_exportChoice);
    h.choice.lineEnd = 0;
    const bool chosen = RunSaveDialog(doc, owner, text::kPathExportFolder, text::kPathExportFile,
                                      u"選択レコードを保存します。", kExportDialog, h);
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
    if (doc.paths[text::kPathScrapFolder][0] == 0) {
        std::u16string folder, name;
        settings::SplitFolderAndName(settings::Text(app.scrapbookPath), folder, name);
        text::SetPathText(doc.paths[text::kPathScrapFolder], folder);
        text::SetPathText(doc.paths[text::kPathScrapFile], u"スクラップブック.txt");
    }
    HookState h;
    h.choice = ExportChoiceForEncoding(doc.scrapbookExportEncoding, g_scrapbookChoice);
    h.choice.lineEnd = 0;
    h.entries = &entries;
    h.entry = 0;
    const bool chosen = RunSaveDialog(doc, owner, text::kPathScrapFolder, text::kPathScrapFile,
                                      u"スクラップブックを保存します。", kScrapbookExportDialog, h);
    if (!chosen) return false;
    g_scrapbookChoice = h.choice;
    doc.scrapbookExportEncoding = ScrapbookExportEncoding(h.choice.encoding, h.choice.byteOrderMark != 0);
    doc.exportLineEnd = h.choice.lineEnd;
    doc.scrapbookExportChoice = h.entry;
    doc.exportEncoding = h.choice.encoding;
    doc.exportByteOrderMark = h.choice.byteOrderMark;
    return true;
}

std::u16string ExportCountText(int32_t count) {
    return settings::FormatIntThousands(count, 13) + u" 件出力しました。";
}

int32_t ShowScrapbookBusyDialog(text::DocumentFile&, ui::WindowHandle owner, int32_t inUse) {
    ui::AddDialogTemplate(ScrapbookBusyDialogTemplate());
    const intptr_t r = settings::ModalDialogBox(kScrapbookBusyDialog, owner, BusyDialogProc, inUse);
    return r == 1 || r == 2 ? int32_t(r) : 3;
}

} // namespace viewer
