/*
 * Takes the input for a file search and a column search into one SearchDialogState and hands over
 * a start only when the input is complete. The two search dialogs keep the state's address in
 * their user data from WM_INITDIALOG on and write control changes straight into it, so the state
 * must outlive them. A start copies the edited fields into the run fields and the history rings.
 * The file dialog hides on closing and announces a start by message, while the column dialog is
 * modal and answers through its return value.
 */
#include "grep/search_dialogs.h"

#include <algorithm>

#include "grep/grep_main_window.h"
#include "pageview/column_search_dialog.h"
#include "pageview/find_dialog.h"
#include "pageview/find_history.h"
#include "platform/base/strings.h"
#include "platform/ui/beep.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "resources/find_dialogs.h"
#include "resources/grep_resources.h"
#include "text/encoding.h"

namespace grep {

namespace ui = platform::ui;
using namespace resources;

// The index is the stored pathMode: 0 is the full path, 1 the file name alone, 2 the nearest
// directory level. Both dialogs add the texts in this order and read the selected index back, so
// reordering them changes what saved settings mean.
const char16_t* const kPathModeTexts[3] = {u"フルパス表示", u"ファイル名のみ表示",
                                           u"直近階層ディレクトリまで表示"};

namespace {

// Counted in UTF-16 units; the second limit is for folders and file types. Longer input is cut,
// not refused: a folder of 600 units keeps its first 511.
constexpr size_t kSearchTextLimit = 30000, kFieldLimit = 511;

// Null until WM_INITDIALOG has stored the pointer, which is why the procedures test it before use.
SearchDialogState* StateOf(ui::WindowHandle dialog) {
    return reinterpret_cast<SearchDialogState*>(ui::GetWindowLongPtr(dialog, ui::GWLP_USERDATA));
}

// A history file can hold entries longer than the dialogs accept, so the rings are cut right after
// loading; empty slots are skipped.
void CutEntries(pageview::HistoryRing& ring, size_t limit) {
    for (auto& entry : ring.History)
        if (entry && entry->size() > limit) entry->resize(limit);
}

// Lists the ring newest first and makes the newest entry current, both in the box and in text.
// With an empty ring or an empty newest slot nothing is selected and text is not assigned.
void FillBox(ui::WindowHandle dialog, int32_t id, const pageview::HistoryRing& ring, std::u16string& text) {
    ui::SendDlgItemMessage(dialog, id, ui::CB_RESETCONTENT, 0, 0);
    const std::vector<std::u16string> entries = pageview::HistoryNewestFirst(ring);
    for (const std::u16string& e : entries)
        ui::SendDlgItemMessage(dialog, id, ui::CB_ADDSTRING, 0, reinterpret_cast<intptr_t>(e.c_str()));
    if (!entries.empty() && ring.History[size_t(ring.NewestEntry)]) {
        ui::SendDlgItemMessage(dialog, id, ui::CB_SETCURSEL, 0, 0);
        text = entries.front();
        ui::SetDlgItemText(dialog, id, text);
    }
}

std::u16string ComboText(ui::WindowHandle dialog, int32_t id, uint32_t code, size_t limit) {
    std::u16string text;
    const intptr_t selected = ui::SendDlgItemMessage(dialog, id, ui::CB_GETCURSEL, 0, 0);
    // On CBN_SELCHANGE the edit field still holds the old text, so the chosen item is read from
    // the list. Other notifications, or a change without a selection, read the edit field.
    if (code == ui::CBN_SELCHANGE && selected >= 0) {
        const intptr_t n = ui::SendDlgItemMessage(dialog, id, ui::CB_GETLBTEXTLEN, uintptr_t(selected), 0);
        if (n >= 0) {
            // CB_GETLBTEXTLEN does not count the terminator that CB_GETLBTEXT writes: three
            // characters need a buffer of four, cut back to three afterwards.
            text.assign(size_t(n) + 1, u'\0');
            ui::SendDlgItemMessage(dialog, id, ui::CB_GETLBTEXT, uintptr_t(selected),
                                   reinterpret_cast<intptr_t>(text.data()));
            text.resize(size_t(n));
        }
    } else {
        text = ui::GetDlgItemText(dialog, id);
    }
    if (text.size() > limit) text.resize(limit);
    return text;
}

void AddToRing(ui::WindowHandle dialog, int32_t id, pageview::HistoryRing& ring, const std::u16string& text) {
    if (pageview::AddHistoryEntry(ring, text) == pageview::HistoryAddResult::kPresent) return;
    // FillBox overwrites the string it is given, and text may be the state's own field, so it gets
    // a throwaway copy.
    std::u16string keep = text;
    FillBox(dialog, id, ring, keep);
    ui::SetDlgItemText(dialog, id, text);
}

// The encodings a search mode offers, in the viewer's names.
void FillEncodingChoices(ui::WindowHandle dialog, int32_t id) {
    // The item index serves as the encoding value for selecting and reading back, so the names go
    // in by rising value from 0, the automatic choice. They are passed as bare pointers and must
    // be null-terminated.
    for (int16_t i = 0; i < kEncodingChoices; ++i)
        ui::SendDlgItemMessage(dialog, id, ui::CB_ADDSTRING, 0,
                               reinterpret_cast<intptr_t>(text::CharSelectName(i).data()));
}

void FocusAndBeep(ui::WindowHandle dialog, int32_t id) {
    ui::WindowHandle box = ui::GetDlgItem(dialog, id);
    ui::SetFocus(box);
    ui::SendDlgItemMessage(dialog, id, ui::EM_SETSEL, 0, -1);
    ui::MessageBeep(ui::kSimpleBeep);
}

// Filled by position: word unit, upper case, auto close, regular expression. OptionsOf lists the
// state's bytes in the same order, and the two must change together.
constexpr pageview::FindOptionBoxes kFindBoxes = {kFsWordUnit, kFsUppercase, kFsAutoClose, kFsRegex};

pageview::FindOptionBytes OptionsOf(SearchDialogState& s) {
    return {s.WordUnit, s.Uppercase, s.AutoClose, s.RegularExpression};
}

void SetOptionChecks(ui::WindowHandle dialog, SearchDialogState& s) {
    // All library pointers are null when the library is missing, so the version function doubles
    // as the sign that it was found.
    pageview::SetFindOptionChecks(dialog, kFindBoxes, OptionsOf(s), s.library.bRegexpVersion != nullptr);
}

// The six option boxes of a search mode, by dialog.
struct ModeBoxes {
    // The ids are given by position and share one type, so two swapped ids would compile and tie a
    // box to the wrong option.
    int32_t zip, subfolder, aozora, gaiji, accent, ignoredNote;
};
constexpr ModeBoxes kFileModeBoxes = {kFsZip, kFsSubfolder, kFsAozora, kFsGaiji, kFsAccent, kFsIgnoredNote};

void SetModeChecks(ui::WindowHandle dialog, const SearchModeState& m, const ModeBoxes& b) {
    auto check = [&](int32_t id, uint8_t on) {
        ui::CheckDlgButton(dialog, id, on ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    };
    check(b.zip, m.ZipFile);
    check(b.subfolder, m.Subfolder);
    check(b.aozora, m.Aozora);
    check(b.gaiji, m.Gaiji);
    check(b.accent, m.Accent);
    check(b.ignoredNote, m.IgnoredNote);
    // With Aozora at 0 these three are greyed, but their ticks and stored values stay and count
    // again once it is switched on.
    for (int32_t id : {b.gaiji, b.accent, b.ignoredNote})
        ui::EnableWindow(ui::GetDlgItem(dialog, id), m.Aozora != 0);
}

// A click on one of the mode's boxes: its state into the mode (the notation box greys its three
// followers); false for any other control.
bool TakeModeCheck(ui::WindowHandle dialog, int32_t id, SearchModeState& m, const ModeBoxes& b) {
    if (!pageview::TakeCheckBoxByte(dialog, id,
                                    {{b.zip, &m.ZipFile},
                                     {b.subfolder, &m.Subfolder},
                                     {b.aozora, &m.Aozora},
                                     {b.gaiji, &m.Gaiji},
                                     {b.accent, &m.Accent},
                                     {b.ignoredNote, &m.IgnoredNote}}))
        return false;
    // The new value is already in the mode, so setting all boxes from it also updates the greying.
    if (id == b.aozora) SetModeChecks(dialog, m, b);
    return true;
}

// Makes all checks before changing anything, so a refused start leaves run fields, patterns and
// histories alone. The run fields then hold the accepted input apart from the edited fields, which
// can still change while the dialog is open.
void Start(ui::WindowHandle dialog, SearchDialogState& s) {
    SearchModeState& m = s.modes[kFileSearchMode];
    if (s.searchText.empty()) {
        ui::MessageBeep(ui::kSimpleBeep);
        return;
    }
    // The scratch patterns only test the text; m.patterns is replaced after the running check, so
    // a search in progress keeps its own.
    FileTypePatterns scratch;
    if (!BuildFileTypePatterns(m.fileTypes, scratch)) {
        FocusAndBeep(dialog, kFsFileTypes);
        return;
    }
    if (m.fileTypes.empty()) {
        FocusAndBeep(dialog, kFsFileTypes);
        return;
    }
    if (m.folder.empty()) {
        FocusAndBeep(dialog, kFsFolder);
        return;
    }
    if (m.running) {
        platform::MessageBox(dialog, u"検索実行中です", kGrepProgramName,
                             platform::kMbOk | platform::kMbIconWarning);
        return;
    }
    if (s.AutoClose) ui::ShowWindow(dialog, ui::SW_HIDE);
    m.patterns = {};
    BuildFileTypePatterns(m.fileTypes, m.patterns);
    s.WordUnitStart = s.WordUnit;
    s.UppercaseStart = s.Uppercase;
    s.RegularExpressionStart = s.RegularExpression;
    s.runSearchText = s.searchText;
    AddToRing(dialog, kFsText, s.searchHistory, s.searchText);
    m.runFolder = m.folder;
    AddToRing(dialog, kFsFolder, m.folderHistory, m.folder);
    m.runFileTypes = m.fileTypes;
    AddToRing(dialog, kFsFileTypes, m.fileTypeHistory, m.fileTypes);
    // SendMessage returns only after the main window has handled it, so every run field and the
    // patterns must be set before this call.
    ui::SendMessage(s.mainWindow, kStartFileSearchMessage, 0, 0);
}

// A picked folder goes into the history at once, even if no search follows. A cancelled choice or
// an empty path changes nothing.
void Browse(ui::WindowHandle dialog, SearchDialogState& s) {
    ui::BrowseFolderInfo info;
    info.owner = dialog;
    info.title = u"フォルダを選択してください";
    if (!ui::BrowseForFolder(info) || info.folder.empty()) return;
    SearchModeState& m = s.modes[kFileSearchMode];
    m.folder = info.folder.substr(0, std::min(info.folder.size(), kFieldLimit));
    m.runFolder = m.folder;
    AddToRing(dialog, kFsFolder, m.folderHistory, m.folder);
    ui::SetDlgItemText(dialog, kFsFolder, m.folder);
}

// The view measures the path up to its terminator, so path must be non-null and terminated, and
// must stay valid through the history call.
pageview::HistoryFileCall Call(const char16_t* path, int16_t base) {
    return {std::u16string_view(path), base, kGrepProgramName};
}

} // namespace

// Fills the options from the settings and empties the texts before creating the dialog, because
// WM_INITDIALOG runs inside the creating call and reads the state. The history boxes are not
// filled there; that happens when the histories are loaded afterwards and their messages arrive.
bool ShowFileSearchDialog(SearchDialogState& s, const GrepSettings& settings, ui::WindowHandle main) {
    s.mainWindow = main;
    const settings::WindowSettings& ws = settings.windowSettings;
    s.WordUnit = s.WordUnitStart = ws.WordUnit;
    s.Uppercase = s.UppercaseStart = ws.Uppercase;
    s.RegularExpression = s.RegularExpressionStart = ws.RegularExpression;
    s.AutoClose = ws.AutoClose;
    const GrepOwnSettings& o = settings.own;
    SearchModeState& m = s.modes[kFileSearchMode];
    m.ZipFile = o.ZipFileS;
    m.Subfolder = o.SubfolderS;
    m.Aozora = o.AozoraS;
    m.Gaiji = o.GaijiS;
    m.Accent = o.AccentS;
    m.IgnoredNote = o.IgnoredNoteS;
    m.encoding = o.EncodeS;
    m.pathMode = o.FileNameS;
    // Clears the running mark as well, so this must not be called during a file search.
    m.running = 0;
    s.searchText.clear();
    s.runSearchText.clear();
    m.folder.clear();
    m.runFolder.clear();
    m.fileTypes.clear();
    m.runFileTypes.clear();
    m.patterns = {};
    s.fileDialog = ui::CreateDialogIndirectParam(FileSearchDialogTemplate(), main, FileSearchDialogProc,
                                                 reinterpret_cast<intptr_t>(&s));
    return s.fileDialog != platform::kNoWindow;
}

// Returns 1 for what it handled and 0 for the rest, which leaves default handling to the dialog
// manager. Changes enter the state with each notification, so Start reads no control itself.
intptr_t FileSearchDialogProc(ui::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    SearchDialogState* s = StateOf(dialog);
    switch (msg) {
    case ui::WM_INITDIALOG: {
        ui::SetWindowLongPtr(dialog, ui::GWLP_USERDATA, lParam);
        s = reinterpret_cast<SearchDialogState*>(lParam);
        SetOptionChecks(dialog, *s);
        const SearchModeState& m = s->modes[kFileSearchMode];
        SetModeChecks(dialog, m, kFileModeBoxes);
        if (s->library.bRegexpVersion) ui::SetDlgItemText(dialog, kFsVersion, s->library.bRegexpVersion());
        FillEncodingChoices(dialog, kFsEncoding);
        ui::SendDlgItemMessage(dialog, kFsEncoding, ui::CB_SETCURSEL, uintptr_t(m.encoding), 0);
        for (const char16_t* t : kPathModeTexts)
            ui::SendDlgItemMessage(dialog, kFsPathMode, ui::CB_ADDSTRING, 0, reinterpret_cast<intptr_t>(t));
        ui::SendDlgItemMessage(dialog, kFsPathMode, ui::CB_SETCURSEL, uintptr_t(m.pathMode), 0);
        return 1;
    }
    case ui::WM_COMMAND: {
        if (!s) return 0;
        SearchModeState& m = s->modes[kFileSearchMode];
        const int32_t id = int32_t(ui::LoWord(wParam));
        const uint32_t code = ui::HiWord(wParam);
        if (pageview::TakeFindOptionCheck(dialog, id, kFindBoxes, OptionsOf(*s)) ||
            TakeModeCheck(dialog, id, m, kFileModeBoxes))
            return 1;
        switch (id) {
        case kFsText:
            s->searchText = ComboText(dialog, id, code, kSearchTextLimit);
            return 1;
        case kFsFolder:
            m.folder = ComboText(dialog, id, code, kFieldLimit);
            return 1;
        case kFsFileTypes:
            m.fileTypes = ComboText(dialog, id, code, kFieldLimit);
            return 1;
        case kFsPathMode: {
            const intptr_t sel = ui::SendDlgItemMessage(dialog, id, ui::CB_GETCURSEL, 0, 0);
            // CB_GETCURSEL gives -1 without a selection; the mode then keeps its value.
            if (sel >= 0) m.pathMode = int16_t(sel);
            return 1;
        }
        case kFsEncoding: {
            const intptr_t sel = ui::SendDlgItemMessage(dialog, id, ui::CB_GETCURSEL, 0, 0);
            if (sel >= 0) m.encoding = int16_t(sel);
            return 1;
        }
        case kFsBrowse:
            Browse(dialog, *s);
            return 1;
        case kFsStart:
            Start(dialog, *s);
            return 1;
        // Id 2 is the standard cancel command, which Escape sends too. Hiding instead of
        // destroying keeps the input for the next showing.
        case 2:
            ui::ShowWindow(dialog, ui::SW_HIDE);
            return 1;
        default:
            return 0;
        }
    }
    case ui::WM_CLOSE:
        ui::ShowWindow(dialog, ui::SW_HIDE);
        return 1;
    // The loaders pass the state in lParam, but the dialog uses the pointer it stored itself.
    case kSearchHistoryLoadedMessage:
        if (s) FillBox(dialog, kFsText, s->searchHistory, s->searchText);
        return 1;
    case kFindOptionsLoadedMessage:
        if (s) SetOptionChecks(dialog, *s);
        return 1;
    case kFolderHistoryLoadedMessage:
        if (s) FillBox(dialog, kFsFolder, s->modes[0].folderHistory, s->modes[0].folder);
        return 1;
    case kFileTypeHistoryLoadedMessage:
        if (s) FillBox(dialog, kFsFileTypes, s->modes[0].fileTypeHistory, s->modes[0].fileTypes);
        return 1;
    // The message carries no value: the sender must have written pathMode first.
    case kPathDisplayModeMessage:
        if (s)
            ui::SendDlgItemMessage(dialog, kFsPathMode, ui::CB_SETCURSEL, uintptr_t(s->modes[0].pathMode), 0);
        return 1;
    default:
        return 0;
    }
}

bool CreateStatusDialog(StatusDialogHolder& holder, ui::WindowHandle owner) {
    holder.window =
        ui::CreateDialogIndirectParam(SearchStatusDialogTemplate(), owner, SearchStatusDialogProc, 0);
    return holder.window != platform::kNoWindow;
}

// The text and path messages carry a pointer to a terminated string; null empties the line.
intptr_t SearchStatusDialogProc(ui::WindowHandle dialog, uint32_t msg, uintptr_t, intptr_t lParam) {
    switch (msg) {
    case ui::WM_INITDIALOG:
        return 1;
    case SearchStatusTextMessage:
        ui::SetDlgItemText(dialog, kStatusText, lParam ? reinterpret_cast<const char16_t*>(lParam) : u"");
        return 1;
    case SearchStatusPathMessage:
        ui::SetDlgItemText(dialog, kStatusPath, lParam ? reinterpret_cast<const char16_t*>(lParam) : u"");
        return 1;
    // lParam must point to a live holder. Text and path are taken from it in one call and shown by
    // calling the two cases above directly; the local strings last until both calls have returned.
    case kSearchStatusPendingMessage: {
        std::u16string text, path;
        TakeStatus(*reinterpret_cast<StatusDialogHolder*>(lParam), text, path);
        SearchStatusDialogProc(dialog, SearchStatusTextMessage, 0, reinterpret_cast<intptr_t>(text.c_str()));
        SearchStatusDialogProc(dialog, SearchStatusPathMessage, 0, reinterpret_cast<intptr_t>(path.c_str()));
        return 1;
    }
    case ui::WM_CLOSE:
        ui::ShowWindow(dialog, ui::SW_HIDE);
        return 1;
    default:
        return 0;
    }
}

// Mirrors the loading in ShowFileSearchDialog: an option added there must be added here too, or
// its change is lost when the dialog is next created. Find options such as WordUnit are not
// written here.
void StoreFileSearchOptions(const SearchDialogState& s, GrepSettings& settings) {
    const SearchModeState& m = s.modes[kFileSearchMode];
    GrepOwnSettings& o = settings.own;
    o.ZipFileS = m.ZipFile;
    o.SubfolderS = m.Subfolder;
    o.AozoraS = m.Aozora;
    o.GaijiS = m.Gaiji;
    o.AccentS = m.Accent;
    o.EncodeS = m.encoding;
    o.FileNameS = m.pathMode;
    o.IgnoredNoteS = m.IgnoredNote;
}

// RunColumnSearchDialog reloads these fields at each opening, so choices carry over only if this
// runs in between.
void StoreColumnSearchOptions(const SearchDialogState& s, GrepSettings& settings) {
    const SearchModeState& m = s.modes[kColumnSearchMode];
    GrepOwnSettings& o = settings.own;
    o.ZipFileC = m.ZipFile;
    o.SubfolderC = m.Subfolder;
    o.AozoraC = m.Aozora;
    o.GaijiC = m.Gaiji;
    o.AccentC = m.Accent;
    o.EncodeC = m.encoding;
    o.FileNameC = m.pathMode;
    o.IgnoredNoteC = m.IgnoredNote;
}

// The ring is filled and cut before the message goes out, because the dialog fills its box from
// the ring while SendMessage waits. Without a file dialog only the ring is loaded.
void LoadSearchTextHistory(SearchDialogState& s, const GrepSettings& settings) {
    pageview::LoadHistoryFile(s.searchHistory, Call(settings.findHistoryPath, 1001));
    CutEntries(s.searchHistory, kSearchTextLimit);
    if (s.fileDialog)
        ui::SendMessage(s.fileDialog, kSearchHistoryLoadedMessage, 0, reinterpret_cast<intptr_t>(&s));
}

void SaveSearchTextHistory(const SearchDialogState& s, const GrepSettings& settings) {
    pageview::SaveHistoryFile(s.searchHistory, Call(settings.findHistoryPath, 1007));
}

// Works on the file alone; the ring in memory and the box keep their entries.
void ClearSearchTextHistory(const GrepSettings& settings) {
    pageview::ClearHistoryFile(Call(settings.findHistoryPath, 1013));
}

// The mode must be 0 or 1: the ring is picked by comparing with kColumnSearchMode and the number
// by testing for nonzero, which agree only for these two. File mode gives ring 0 with 1015, column
// mode ring 1 with 1021. Column mode sends no message, as its dialog fills the boxes on opening.
void LoadFolderHistory(SearchDialogState& s, const GrepSettings& settings, int16_t mode) {
    SearchModeState& m = s.modes[mode == kColumnSearchMode ? 1 : 0];
    pageview::LoadHistoryFile(m.folderHistory, Call(settings.folderHistoryPath, mode ? 1021 : 1015));
    CutEntries(m.folderHistory, kFieldLimit);
    if (mode == kFileSearchMode && s.fileDialog)
        ui::SendMessage(s.fileDialog, kFolderHistoryLoadedMessage, 0, reinterpret_cast<intptr_t>(&s));
}

void SaveFolderHistory(const SearchDialogState& s, const GrepSettings& settings, int16_t mode) {
    pageview::SaveHistoryFile(s.modes[mode == kColumnSearchMode ? 1 : 0].folderHistory,
                              Call(settings.folderHistoryPath, mode ? 1033 : 1027));
}

// Each mode has its own ring although both use one path; the number passed, 1039 or 1045, is what
// differs in the call.
void LoadFileTypeHistory(SearchDialogState& s, const GrepSettings& settings, int16_t mode) {
    SearchModeState& m = s.modes[mode == kColumnSearchMode ? 1 : 0];
    pageview::LoadHistoryFile(m.fileTypeHistory, Call(settings.fileTypeHistoryPath, mode ? 1045 : 1039));
    CutEntries(m.fileTypeHistory, kFieldLimit);
    if (mode == kFileSearchMode && s.fileDialog)
        ui::SendMessage(s.fileDialog, kFileTypeHistoryLoadedMessage, 0, reinterpret_cast<intptr_t>(&s));
}

void SaveFileTypeHistory(const SearchDialogState& s, const GrepSettings& settings, int16_t mode) {
    pageview::SaveHistoryFile(s.modes[mode == kColumnSearchMode ? 1 : 0].fileTypeHistory,
                              Call(settings.fileTypeHistoryPath, mode ? 1057 : 1051));
}

// The column rings must be loaded before RunColumnSearchDialog, whose dialog lists them once while
// opening.
void LoadAllSearchHistories(SearchDialogState& s, const GrepSettings& settings) {
    LoadSearchTextHistory(s, settings);
    LoadFolderHistory(s, settings, kFileSearchMode);
    LoadFileTypeHistory(s, settings, kFileSearchMode);
    LoadFolderHistory(s, settings, kColumnSearchMode);
    LoadFileTypeHistory(s, settings, kColumnSearchMode);
}

// ---- dialog 1099 ----

namespace {

// Commands with ids the procedure does not name go to the condition rows, so a new control here
// needs an id unused in the base template and its own case.
constexpr int32_t kCsSubfolder = 40557, kCsZip = 40558, kCsAozora = 40559, kCsGaiji = 40560,
                  kCsAccent = 40561, kCsIgnoredNote = 40573, kCsPathMode = 40562, kCsEncoding = 40566,
                  kCsFileTypes = 40563, kCsFolder = 40564, kCsBrowse = 40565;

constexpr ModeBoxes kColumnModeBoxes = {kCsZip, kCsSubfolder, kCsAozora, kCsGaiji, kCsAccent, kCsIgnoredNote};

// Each refusal returns with the dialog still open. An accepted start fills the run fields and ends
// the dialog with kIdOk; no message is sent, since the caller learns of the start from the result
// of RunColumnSearchDialog.
void StartColumn(ui::WindowHandle dialog, SearchDialogState& s) {
    if (pageview::RefuseColumnConditions(dialog, s.columns)) return;
    SearchModeState& m = s.modes[kColumnSearchMode];
    if (m.fileTypes.empty()) {
        FocusAndBeep(dialog, kCsFileTypes);
        return;
    }
    if (m.folder.empty()) {
        FocusAndBeep(dialog, kCsFolder);
        return;
    }
    if (m.running) {
        platform::MessageBox(dialog, u"検索実行中です", kGrepProgramName,
                             platform::kMbOk | platform::kMbIconWarning);
        return;
    }
    m.runFolder = m.folder;
    AddToRing(dialog, kCsFolder, m.folderHistory, m.folder);
    m.runFileTypes = m.fileTypes;
    AddToRing(dialog, kCsFileTypes, m.fileTypeHistory, m.fileTypes);
    m.patterns = {};
    BuildFileTypePatterns(m.fileTypes, m.patterns);
    ui::EndDialog(dialog, platform::kIdOk);
}

} // namespace

// Extends the shared column template downwards. The new rows reach from y 288 to 350, as the last
// check boxes stand at 340 and are 10 high, so the two buttons move to 351 within the new height
// of 372.
ui::DialogTemplate ColumnFileSearchDialogTemplate() {
    constexpr uint32_t kHistoryBox = ui::CBS_DROPDOWN | ui::CBS_AUTOHSCROLL | ui::WS_TABSTOP | ui::WS_VSCROLL;
    constexpr uint32_t kList = ui::CBS_DROPDOWNLIST | ui::WS_TABSTOP | ui::WS_VSCROLL;
    ui::DialogTemplate t = resources::ColumnSearchDialogTemplate();
    t.id = kColumnSearchDialogId;
    t.cy = 372;
    for (ui::ControlTemplate& c : t.controls) {
        if (c.id == 1) c.text = u"検索(F)";
        if (c.id == 1 || c.id == 2) c.y = 351;
    }
    auto& c = t.controls;
    c.push_back(ui::Label(-1, u"フォルダ(&P):", 12, 290, 60, 8));
    c.push_back(ui::ComboBox(kCsFolder, 76, 288, 230, 120, kHistoryBox));
    c.push_back(ui::PushButton(kCsBrowse, u"...", 310, 288, 18, 13, ui::WS_TABSTOP));
    c.push_back(ui::Label(-1, u"ファイルの種類(&T):", 12, 308, 60, 8));
    c.push_back(ui::ComboBox(kCsFileTypes, 76, 306, 252, 120, kHistoryBox));
    c.push_back(ui::CheckBox(kCsSubfolder, u"サブフォルダも検索する(&S)", 12, 326, 110, 10, ui::WS_TABSTOP));
    c.push_back(ui::CheckBox(kCsZip, u"ZIPファイルも検索する(&Z)", 12, 340, 110, 10, ui::WS_TABSTOP));
    c.push_back(ui::CheckBox(kCsAozora, u"青空文庫注記を解釈する(&A)", 126, 326, 110, 10, ui::WS_TABSTOP));
    c.push_back(ui::CheckBox(kCsGaiji, u"外字注記を展開する(&G)", 136, 340, 100, 10, ui::WS_TABSTOP));
    c.push_back(ui::CheckBox(kCsAccent, u"アクセント注記を展開する(&R)", 240, 326, 110, 10, ui::WS_TABSTOP));
    c.push_back(
        ui::CheckBox(kCsIgnoredNote, u"解釈できない注記も含める(&I)", 240, 340, 120, 10, ui::WS_TABSTOP));
    c.push_back(ui::Label(-1, u"文字コード:", 340, 290, 40, 8));
    c.push_back(ui::ComboBox(kCsEncoding, 384, 288, 96, 160, kList));
    c.push_back(ui::Label(-1, u"パス表示:", 340, 308, 40, 8));
    c.push_back(ui::ComboBox(kCsPathMode, 384, 306, 96, 60, kList));
    return t;
}

// Blocks until the dialog ends and returns true only for an accepted start. The options are
// reloaded from the settings each time, while running is left alone so that StartColumn can refuse
// during a search.
bool RunColumnSearchDialog(SearchDialogState& state, const GrepSettings& settings, ui::WindowHandle main) {
    state.columnOwner = main;
    const GrepOwnSettings& o = settings.own;
    SearchModeState& m = state.modes[kColumnSearchMode];
    m.ZipFile = o.ZipFileC;
    m.Subfolder = o.SubfolderC;
    m.Aozora = o.AozoraC;
    m.Gaiji = o.GaijiC;
    m.Accent = o.AccentC;
    m.encoding = o.EncodeC;
    m.pathMode = o.FileNameC;
    m.IgnoredNote = o.IgnoredNoteC;
    state.columns.BRegexpVersion = state.library.bRegexpVersion;
    return ui::DialogBoxIndirectParam(ColumnFileSearchDialogTemplate(), main, ColumnSearchDialogProc,
                                      reinterpret_cast<intptr_t>(&state)) == platform::kIdOk;
}

intptr_t ColumnSearchDialogProc(ui::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    SearchDialogState* s = StateOf(dialog);
    switch (msg) {
    case ui::WM_INITDIALOG: {
        ui::SetWindowLongPtr(dialog, ui::GWLP_USERDATA, lParam);
        s = reinterpret_cast<SearchDialogState*>(lParam);
        pageview::InitColumnConditionRows(dialog, s->columns);
        SearchModeState& m = s->modes[kColumnSearchMode];
        FillEncodingChoices(dialog, kCsEncoding);
        ui::SendDlgItemMessage(dialog, kCsEncoding, ui::CB_SETCURSEL, uintptr_t(m.encoding), 0);
        for (const char16_t* t : kPathModeTexts)
            ui::SendDlgItemMessage(dialog, kCsPathMode, ui::CB_ADDSTRING, 0, reinterpret_cast<intptr_t>(t));
        ui::SendDlgItemMessage(dialog, kCsPathMode, ui::CB_SETCURSEL, uintptr_t(m.pathMode), 0);
        // The newest history entries replace the folder and file types left in the mode from an
        // earlier opening.
        FillBox(dialog, kCsFolder, m.folderHistory, m.folder);
        FillBox(dialog, kCsFileTypes, m.fileTypeHistory, m.fileTypes);
        SetModeChecks(dialog, m, kColumnModeBoxes);
        return 1;
    }
    case ui::WM_COMMAND: {
        if (!s) return 0;
        SearchModeState& m = s->modes[kColumnSearchMode];
        const int32_t id = int32_t(ui::LoWord(wParam));
        const uint32_t code = ui::HiWord(wParam);
        if (TakeModeCheck(dialog, id, m, kColumnModeBoxes)) return 1;
        switch (id) {
        case 1:
            StartColumn(dialog, *s);
            return 1;
        case 2:
            ui::EndDialog(dialog, platform::kIdCancel);
            return 1;
        case kCsFolder:
            m.folder = ComboText(dialog, id, code, kFieldLimit);
            return 1;
        case kCsFileTypes:
            m.fileTypes = ComboText(dialog, id, code, kFieldLimit);
            return 1;
        case kCsPathMode:
        case kCsEncoding: {
            const intptr_t sel = ui::SendDlgItemMessage(dialog, id, ui::CB_GETCURSEL, 0, 0);
            // The condition chooses which field is assigned: index 2 from kCsPathMode becomes
            // pathMode 2, from kCsEncoding it becomes encoding 2.
            if (sel >= 0) (id == kCsPathMode ? m.pathMode : m.encoding) = int16_t(sel);
            return 1;
        }
        case kCsBrowse: {
            ui::BrowseFolderInfo info;
            info.owner = dialog;
            info.title = u"フォルダを選択してください";
            if (ui::BrowseForFolder(info) && !info.folder.empty()) {
                m.folder = info.folder.substr(0, std::min(info.folder.size(), kFieldLimit));
                m.runFolder = m.folder;
                AddToRing(dialog, kCsFolder, m.folderHistory, m.folder);
                ui::SetDlgItemText(dialog, kCsFolder, m.folder);
            }
            return 1;
        }
        default:
            // Whatever is left goes to the condition rows, and the command counts as handled
            // either way.
            pageview::TakeColumnConditionCommand(dialog, s->columns, id);
            return 1;
        }
    }
    case ui::WM_CLOSE:
        // A modal dialog must be ended, not hidden, or RunColumnSearchDialog would not return.
        ui::EndDialog(dialog, platform::kIdCancel);
        return 1;
    default:
        return 0;
    }
}

} // namespace grep
