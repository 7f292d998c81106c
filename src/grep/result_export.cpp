#include "grep/result_export.h"

#include <algorithm>
#include <memory>

#include "grep/grep_paths.h"
#include "platform/base/strings.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/resource.h"
#include "platform/ui/window.h"
#include "settings/numbers.h"
#include "text/document_file.h"
#include "text/text_export.h"

namespace grep {

namespace ui = platform::ui;

namespace {

constexpr const char16_t* kEncodingNames[12] = {
    u"日本語（Shift-JIS）", u"日本語（EUC-JP）", u"日本語（JIS）", u"UTF-8", u"Unicode（UTF16）",
    u"Unicode（UTF16BE）", u"UTF-7", u"西欧（Windows-1252）", u"韓国語（UHC）", u"CESU-8",
    u"Unicode（UTF32）", u"Unicode（UTF32BE）"};
constexpr const char16_t* kLineEndNames[4] = {u"変換なし", u"CR+LF", u"LF", u"CR"};

bool WithoutMark(int16_t encoding) {
    return encoding == 0 || encoding == 1 || encoding == 2 || encoding == 7 || encoding == 8;
}

// The hook's working copy of the choices.
struct HookState {
    ResultExportChoices choices;
};

void SetMarkBox(ui::WindowHandle dialog, HookState& h) {
    const ui::WindowHandle box = ui::GetDlgItem(dialog, kExportByteOrderMark);
    if (WithoutMark(h.choices.encoding)) {
        h.choices.byteOrderMark = 0;
        ui::CheckDlgButton(dialog, kExportByteOrderMark, ui::BST_UNCHECKED);
        ui::EnableWindow(box, false);
    } else {
        ui::EnableWindow(box, true);
    }
}

// Where the line's own end (CR LF, CR or LF) begins; the size when it has none.
size_t LineEndStart(std::u16string_view line) {
    if (line.ends_with(u"\r\n")) return line.size() - 2;
    if (line.ends_with(u'\r') || line.ends_with(u'\n')) return line.size() - 1;
    return line.size();
}

} // namespace

void RegisterResultExportTemplate() {
    static const bool done = [] {
        ui::DialogTemplate t;
        t.id = kResultExportTemplate;
        t.cx = 280;
        t.cy = 36;
        t.style = ui::WS_CLIPSIBLINGS | ui::DS_CONTROL;
        t.pointSize = 9;
        t.face = u"メイリオ";
        t.controls = {
            ui::CheckBox(kExportMatchedOnly, u"一致部のみ(&M)", 6, 4, 70, 10, ui::WS_TABSTOP),
            ui::Label(-1, u"文字コード(&E):", 82, 5, 46, 8),
            ui::ComboBox(kExportEncoding, 130, 3, 90, 120, ui::CBS_DROPDOWNLIST | ui::WS_TABSTOP | ui::WS_VSCROLL),
            ui::CheckBox(kExportByteOrderMark, u"BOM", 226, 4, 40, 10, ui::WS_TABSTOP),
            ui::Label(-1, u"改行コード(&R)", 82, 21, 46, 8),
            ui::ComboBox(kExportLineEnd, 130, 19, 90, 60, ui::CBS_DROPDOWNLIST | ui::WS_TABSTOP | ui::WS_VSCROLL),
        };
        ui::AddDialogTemplate(std::move(t));
        return true;
    }();
    (void)done;
}

intptr_t ResultExportDialogHook(ui::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    auto* h = reinterpret_cast<HookState*>(ui::GetWindowLongPtr(dialog, ui::GWLP_USERDATA));
    switch (msg) {
    case ui::WM_INITDIALOG: {
        auto* ofn = reinterpret_cast<ui::OpenFileName*>(lParam);
        h = ofn ? reinterpret_cast<HookState*>(ofn->custData) : nullptr;
        ui::SetWindowLongPtr(dialog, ui::GWLP_USERDATA, reinterpret_cast<intptr_t>(h));
        if (!h) return 1;
        ui::CheckDlgButton(dialog, kExportMatchedOnly, h->choices.matchedOnly ? ui::BST_CHECKED : ui::BST_UNCHECKED);
        for (const char16_t* name : kEncodingNames)
            ui::SendDlgItemMessage(dialog, kExportEncoding, ui::CB_ADDSTRING, 0, reinterpret_cast<intptr_t>(name));
        ui::SendDlgItemMessage(dialog, kExportEncoding, ui::CB_SETCURSEL, uintptr_t(h->choices.encoding), 0);
        for (const char16_t* name : kLineEndNames)
            ui::SendDlgItemMessage(dialog, kExportLineEnd, ui::CB_ADDSTRING, 0, reinterpret_cast<intptr_t>(name));
        ui::SendDlgItemMessage(dialog, kExportLineEnd, ui::CB_SETCURSEL, uintptr_t(h->choices.lineEnd), 0);
        ui::CheckDlgButton(dialog, kExportByteOrderMark, h->choices.byteOrderMark ? ui::BST_CHECKED : ui::BST_UNCHECKED);
        SetMarkBox(dialog, *h);
        return 1;
    }
    case ui::WM_COMMAND: {
        if (!h) return 0;
        const int32_t id = int32_t(ui::LoWord(wParam));
        switch (id) {
        case kExportMatchedOnly:
            h->choices.matchedOnly = ui::IsDlgButtonChecked(dialog, id) == ui::BST_CHECKED;
            return 1;
        case kExportByteOrderMark:
            h->choices.byteOrderMark = ui::IsDlgButtonChecked(dialog, id) == ui::BST_CHECKED;
            return 1;
        case kExportEncoding: {
            const intptr_t sel = ui::SendDlgItemMessage(dialog, id, ui::CB_GETCURSEL, 0, 0);
            if (sel >= 0 && sel < 12) h->choices.encoding = int16_t(sel);
            SetMarkBox(dialog, *h);
            return 1;
        }
        case kExportLineEnd: {
            const intptr_t sel = ui::SendDlgItemMessage(dialog, id, ui::CB_GETCURSEL, 0, 0);
            if (sel >= 0 && sel < 4) h->choices.lineEnd = int16_t(sel);
            return 1;
        }
        default:
            return 0;
        }
    }
    default:
        return 0;
    }
}

bool ChooseResultExportFile(ResultExportChoices& choices, ui::WindowHandle owner) {
    RegisterResultExportTemplate();
    HookState h;
    h.choices = choices;
    h.choices.encoding = 3; // UTF-8 without a mark, every time
    h.choices.byteOrderMark = 0;
    ui::OpenFileName ofn;
    ofn.owner = owner;
    ofn.file = std::u16string(kProposedExportName);
    ofn.filters = {{u"TXTファイル(*.txt)", u"*.txt"}, {u"すべてのファイル(*.*)", u"*.*"}};
    ofn.title = u"タブ区切りのテキストファイルに保存します。";
    ofn.defExt = u"txt";
    ofn.templateId = kResultExportTemplate;
    ofn.hook = ResultExportDialogHook;
    ofn.custData = reinterpret_cast<intptr_t>(&h);
    ofn.flags = ui::OFN_OVERWRITEPROMPT | ui::OFN_HIDEREADONLY | ui::OFN_SHOWHELP | ui::OFN_ENABLEHOOK |
                ui::OFN_ENABLETEMPLATE | ui::OFN_PATHMUSTEXIST | ui::OFN_EXPLORER | ui::OFN_ENABLESIZING;
    if (!ui::GetSaveFileName(ofn)) return false;
    choices = h.choices;
    choices.path = ofn.file;
    return true;
}

std::u16string ResultExportRow(const ResultList& list, const HitRecord& row, int16_t pathMode, bool matchedOnly,
                               size_t* bodyEnd) {
    const HitFile& file = FileOf(list, row);
    std::u16string path;
    ExtractPathPart(pathMode, file.path, path);
    std::u16string out = settings::FormatIntThousands(row.number, 15);
    out += u'\t';
    out += path;
    out += u'\t';
    out += file.title;
    out += u'\t';
    out += file.author;
    out += u'\t';
    out += settings::FormatIntThousands(row.lineNumber, 15);
    const std::u16string_view line = LineTextOf(row);
    const size_t lineBody = LineEndStart(line);
    if (matchedOnly) {
        for (const MatchRange& m : MatchesOf(list, row)) {
            out += u'\t';
            const size_t start = std::min(size_t(std::max(m.start, 0)), line.size());
            out += line.substr(start, std::min(size_t(std::max(m.length, 0)), line.size() - start));
        }
    } else {
        out += u'\t';
        out += line.substr(0, lineBody);
    }
    *bodyEnd = out.size();
    const std::u16string_view end = line.substr(lineBody);
    out += end.empty() ? std::u16string_view(u"\r\n") : end;
    return out;
}

std::u16string ExportCountText(int32_t rows) {
    return settings::FormatIntThousands(rows, 15) + u" 件出力しました。";
}

int32_t ExportResultList(const ResultExportChoices& c, ResultList& list, int16_t pathMode,
                         text::ProgressHolder* progress, int32_t* rows, int32_t* lastError, ui::WindowHandle owner) {
    *rows = 0;
    *lastError = 0;
    auto doc = std::make_unique<text::DocumentFile>();
    text::ConstructDocumentFile(*doc);
    doc->progress = progress;
    platform::CopyToFixed(doc->paths[text::kPathExportFile], c.path);
    doc->exportEncoding = c.encoding;
    doc->exportLineEnd = c.lineEnd;
    doc->exportByteOrderMark = c.byteOrderMark;
    int32_t result = text::BeginExport(*doc, lastError);
    if (result != 0) {
        text::DestroyDocumentFile(doc);
        return result;
    }
    std::lock_guard<std::recursive_mutex> guard(list.lock);
    const int32_t total = list.last ? list.last->number : 0;
    bool first = true;
    int percent = -1;
    for (HitRecord* row = list.first; row; row = row->next) {
        size_t bodyEnd = 0;
        const std::u16string text = ResultExportRow(list, *row, pathMode, c.matchedOnly != 0, &bodyEnd);
        result = text::WriteEncodedBlock(*doc, text, 0, text.size(), bodyEnd, &first, lastError);
        if (result != 0) break;
        ++*rows;
        const int now = total > 0 ? int(int64_t(row->number) * 100 / total) : 100;
        if (now != percent) {
            percent = now;
            ui::Message m;
            while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE)) {
                if (m.message == ui::WM_QUIT) {
                    ui::PostQuitMessage(int32_t(m.wParam));
                    break;
                }
                ui::TranslateMessage(&m);
                ui::DispatchMessage(&m);
            }
            text::SendProgressPercent(progress, percent);
        }
    }
    // The file is cut at what was written on every path, so no old bytes stay behind a failure.
    int32_t finishError = 0;
    const int32_t finished = text::FinishExportFile(*doc, &finishError, owner);
    if (result == 0 && finished != 0) {
        result = finished;
        *lastError = finishError;
    }
    text::DestroyDocumentFile(doc);
    return result;
}

} // namespace grep
