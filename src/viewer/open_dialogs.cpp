/*
 * Runs the open command from the file dialog to the opened document. OpenWithDialog lets
 * ChooseTextFile show the dialog, whose hook fills an added strip and records its two choices in
 * g_choices; the result goes into the DocumentFile as path, charSelect, style kind and style name.
 * The answer to kPrepareDocumentSwitchMessage then decides whether this window opens the file or
 * new viewers are started for it. A separate modal dialog shows what the last read found out about
 * the encoding. g_choices is a single static object, so it serves one open dialog at a time.
 */
#include "viewer/open_dialogs.h"

#include <algorithm>

#include "platform/base/last_error.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "platform/profile/ini_file.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resource.h"
#include "platform/ui/window.h"
#include "settings/archive_extract.h"
#include "settings/dialog_window.h"
#include "settings/error_box.h"
#include "settings/ini_settings.h"
#include "settings/ini_writers.h"
#include "settings/instance_map.h"
#include "settings/numbers.h"
#include "settings/paths.h"
#include "settings/program_launch.h"
#include "settings/style_settings.h"
#include "settings/work_folder.h"
#include "text/encoding.h"
#include "viewer/document_switch.h"
#include "viewer/main_window.h"
#include "viewer/private_messages.h"

namespace viewer {
namespace ui = platform::ui;

namespace {

constexpr int kStyleListCapacity = 1000;
constexpr size_t kStyleNameUnits = 64;

// Between the dialog function and its hook.
struct OpenDialogChoices {
    // Index in the strip's list, not yet a charSelect number: when fixed is set the list starts at
    // name 1, so index 3 stands for name 4.
    int encoding = 0;
    bool fixed = false;
    // Index into styles. It is not reset between dialogs, so the last pick comes up again unless a
    // stored style name overrides it.
    int style = 0;
    std::vector<std::u16string> styles;
    platform::WindowHandle strip = 0;
};
OpenDialogChoices g_choices;

ui::DialogTemplate OpenStripTemplate() {
    ui::DialogTemplate t;
    t.id = kOpenDialogTemplate;
    t.cx = 300;
    t.cy = 40;
    t.style = ui::WS_CHILD | ui::WS_VISIBLE;
    t.pointSize = 9;
    t.face = u"ＭＳ Ｐゴシック";
    t.controls = {
        ui::Label(-1, u"文字コード(&E):", 8, 6, 60, 8),
        ui::ComboBox(kEncodingList, 70, 4, 150, 200, ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL | ui::WS_TABSTOP),
        ui::Label(-1, u"スタイル(&S):", 8, 24, 60, 8),
        ui::ComboBox(kStyleList, 70, 22, 150, 200, ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL | ui::WS_TABSTOP)};
    return t;
}

struct InfoRow {
    int32_t label, value;
    const char16_t* caption;
};
constexpr int32_t kInfoPath = 40024, kInfoBytes = 40027, kInfoEncoding = 40029, kInfoProbe = 40052;
// FileInfoTexts pairs these rows by index with its scores array, so a row added, removed or moved
// here needs the same change there.
constexpr InfoRow kScoreRows[] = {
    {-1, 40031, u"Shift_JIS 妥当性"}, {-1, 40033, u"EUC-JP 妥当性"},    {-1, 40035, u"EUC-JP かな率"},
    {-1, 40037, u"JIS 妥当性"},       {-1, 40039, u"JIS エスケープ率"}, {-1, 40040, u"UTF-8 妥当性"},
    {-1, 40042, u"UTF-7 妥当性"},     {-1, 40044, u"UTF-7 シフト率"},   {-1, 40045, u"UHC 妥当性"},
    {-1, 40047, u"UHC ハングル率"},   {-1, 40049, u"NUL 率"},           {-1, 40009, u"UTF-32LE 妥当性"},
    {-1, 40014, u"UTF-32BE 妥当性"},
};

ui::DialogTemplate FileInfoTemplate() {
    ui::DialogTemplate t;
    t.id = kFileInfoDialogTemplate;
    t.caption = u"ファイル情報";
    t.cx = 300;
    t.cy = 250;
    t.style = ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::DS_MODALFRAME | ui::DS_CENTER;
    t.pointSize = 9;
    t.face = u"ＭＳ Ｐゴシック";
    // Each row moves y down by 12 units: 17 rows starting at 8 put the last one at 200, clear of
    // the buttons at 228.
    int16_t y = 8;
    auto row = [&](const char16_t* caption, int32_t id, int16_t width = 200) {
        t.controls.push_back(ui::Label(-1, caption, 8, y, 84, 8));
        t.controls.push_back(ui::Label(id, u"", 94, y, width, 8));
        y = static_cast<int16_t>(y + 12);
    };
    row(u"ファイル", kInfoPath);
    row(u"読み込みバイト数", kInfoBytes);
    row(u"文字コード", kInfoEncoding);
    for (const InfoRow& r : kScoreRows)
        row(r.caption, r.value, 60);
    row(u"UTF-16 判定", kInfoProbe);
    t.controls.push_back(ui::DefPushButton(ui::IDOK, u"OK", 186, 228, 50, 14, ui::WS_TABSTOP));
    t.controls.push_back(ui::PushButton(ui::IDCANCEL, u"キャンセル", 242, 228, 50, 14, ui::WS_TABSTOP));
    return t;
}

void RegisterTemplates() {
    static bool done = false;
    if (done) return;
    done = true;
    ui::AddDialogTemplate(OpenStripTemplate());
    ui::AddDialogTemplate(FileInfoTemplate());
}

intptr_t OpenHook(platform::WindowHandle d, uint32_t msg, uintptr_t wParam, intptr_t) {
    if (msg == ui::WM_INITDIALOG) {
        g_choices.strip = d;
        // With a fixed encoding name 0 is left out, which leaves 12 items with indexes 0 to 11,
        // the range ChooseTextFile clamps to.
        const int first = g_choices.fixed ? 1 : 0;
        for (int k = first; k < 13; ++k)
            ui::SendDlgItemMessage(
                d, kEncodingList, ui::CB_ADDSTRING, 0,
                reinterpret_cast<intptr_t>(
                    std::u16string(text::CharSelectName(static_cast<int16_t>(k))).c_str()));
        ui::SendDlgItemMessage(d, kEncodingList, ui::CB_SETCURSEL, static_cast<uintptr_t>(g_choices.encoding),
                               0);
        for (const std::u16string& name : g_choices.styles)
            ui::SendDlgItemMessage(d, kStyleList, ui::CB_ADDSTRING, 0,
                                   reinterpret_cast<intptr_t>(name.c_str()));
        ui::SendDlgItemMessage(d, kStyleList, ui::CB_SETCURSEL, static_cast<uintptr_t>(g_choices.style), 0);
        return 1;
    }
    // The picks are copied out as they are made, because the strip's controls are gone once
    // GetOpenFileName returns. CB_GETCURSEL gives a negative value when nothing is selected, and
    // the earlier pick then stays.
    if (msg == ui::WM_COMMAND && ui::HiWord(wParam) == ui::CBN_SELCHANGE) {
        const int id = ui::LoWord(wParam);
        const int pick = static_cast<int>(ui::SendDlgItemMessage(d, id, ui::CB_GETCURSEL, 0, 0));
        if (pick >= 0 && id == kEncodingList) g_choices.encoding = pick;
        if (pick >= 0 && id == kStyleList) g_choices.style = pick;
    }
    return 0;
}

std::u16string FolderOf(std::u16string_view path) {
    const size_t slash = path.rfind(u'/');
    return slash == std::u16string_view::npos ? std::u16string() : std::u16string(path.substr(0, slash));
}

// lParam carries the address of the id and text pairs held by ShowFileInfoDialog; they are read
// only during WM_INITDIALOG. Closing the window ends the dialog like Cancel.
intptr_t FileInfoProc(platform::WindowHandle d, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == ui::WM_INITDIALOG) {
        const auto* texts = reinterpret_cast<const std::vector<std::pair<int32_t, std::u16string>>*>(lParam);
        for (const auto& [id, text] : *texts)
            ui::SetDlgItemText(d, id, text);
        return 1;
    }
    if (msg == ui::WM_COMMAND && (ui::LoWord(wParam) == ui::IDOK || ui::LoWord(wParam) == ui::IDCANCEL)) {
        ui::EndDialog(d, ui::LoWord(wParam));
        return 1;
    }
    if (msg == ui::WM_CLOSE) {
        ui::EndDialog(d, ui::IDCANCEL);
        return 1;
    }
    return 0;
}

} // namespace

platform::WindowHandle OpenDialogStrip() {
    return g_choices.strip;
}

// Prepares the start folder, filters and strip choices, runs the dialog, then turns the strip's
// list indexes into document fields. count and filterChanged are set on every return, while
// archiveFiles is emptied only after a file was chosen, so a cancel leaves the caller's list as it
// was.
bool ChooseTextFile(text::DocumentFile& doc, platform::WindowHandle owner, settings::AppSettings& app,
                    int& count, std::vector<std::u16string>& archiveFiles, bool& filterChanged) {
    RegisterTemplates();
    count = 0;
    filterChanged = false;
    const std::u16string iniPath(settings::Text(app.iniPath));
    // The start folder is that of the current text file, then the INI file's [Path] Default, then
    // the current directory; the first two must still exist.
    std::u16string initial = FolderOf(text::PathText(doc.paths[text::kPathTextFile]));
    if (initial.empty() || !platform::IsDirectory(initial)) {
        initial = platform::GetPrivateProfileString(u"Path", u"Default", u"", iniPath);
        if (initial.empty() || !platform::IsDirectory(initial)) initial = platform::GetCurrentDirectory();
    }
    doc.paths[text::kPathChosen][0] = 0;

    ui::OpenFileName ofn;
    ofn.owner = owner;
    ofn.initialDir = initial;
    ofn.title = u"テキストファイルを選択します。";
    ofn.templateId = kOpenDialogTemplate;
    ofn.hook = OpenHook;
    ofn.flags = ui::OFN_EXPLORER | ui::OFN_ENABLESIZING | ui::OFN_ENABLEHOOK | ui::OFN_ENABLETEMPLATE |
                ui::OFN_HIDEREADONLY | ui::OFN_NOCHANGEDIR | ui::OFN_PATHMUSTEXIST | ui::OFN_FILEMUSTEXIST |
                ui::OFN_SHOWHELP;
    const std::pair<std::u16string, std::u16string> texts{u"テキスト/ZIPファイル(*.txt,*.zip)",
                                                          u"*.txt;*.ZIP"},
        all{u"すべてのファイル(*.*)", u"*.*"};
    int16_t& filter = app.sharedSettings.FilterIndex;
    ofn.filters = filter == 1 ? std::vector{texts, all} : std::vector{all, texts};

    g_choices.fixed = doc.reader.detection.encodeFix != 0 || app.windowSettings.EncodeFix != 0;
    g_choices.encoding = g_choices.fixed ? std::clamp<int>(app.windowSettings.FixedEncode, 0, 11) : 0;
    const bool scrap = settings::IsScrapbookWindow(app);
    std::vector<std::u16string> styles;
    if (!scrap) styles.emplace_back(u"現在のウィンドウ設定");
    styles.emplace_back(u"初期設定ファイルの設定");
    const std::u16string folder = settings::MakeStyleFolderPath(false, app);
    const std::u16string wanted(settings::Text(app.styleName));
    if (platform::IsDirectory(folder)) {
        auto entries = platform::ListDirectory(folder);
        if (!entries)
            settings::ShowErrorBox(owner, u"スタイルファイル列挙エラー", 3001, platform::GetLastError());
        for (const platform::DirEntry& e : entries.value_or(std::vector<platform::DirEntry>{})) {
            if (e.isDirectory || !platform::MatchPattern(u"*.syl", e.name)) continue;
            if (static_cast<int>(styles.size()) >= kStyleListCapacity) break;
            std::u16string name = settings::StripExtension(e.name);
            if (name.size() > kStyleNameUnits) name.resize(kStyleNameUnits);
            // The size before the push is the index this name is about to get. The comparison uses
            // the shortened name, the form a pick hands to app.styleName.
            if (!wanted.empty() && name == wanted) g_choices.style = static_cast<int>(styles.size());
            styles.push_back(std::move(name));
        }
    }
    // An index left from an earlier dialog can lie past the end when style files have since
    // disappeared.
    if (g_choices.style >= static_cast<int>(styles.size())) g_choices.style = 0;
    g_choices.styles = std::move(styles);

    const bool chosen = ui::GetOpenFileName(ofn);
    g_choices.strip = 0;
    // ofn.filterIndex is a position in the list as shown, so 2 means the user left the remembered
    // filter. Stored 1 with position 2 becomes 2; stored 2 with position 2 is the text filter and
    // becomes 1. A stored value other than 1 or 2 becomes 1, even on cancel.
    const int16_t before = filter;
    if (before == 1 || before == 2) {
        if (chosen && ofn.filterIndex == 2) filter = before == 1 ? 2 : 1;
    } else {
        filter = 1;
    }
    filterChanged = filter != before;
    if (!chosen) return false;

    // Default is rewritten only when the folder changed. If EnsureIniFile fails the function
    // returns with kPathChosen still empty.
    if (FolderOf(ofn.file) != initial) {
        if (!platform::EnsureIniFile(iniPath)) {
            settings::ShowErrorBox(owner, u"構成ファイルが開けません", 3999, platform::GetLastError());
            return false;
        }
        platform::WritePrivateProfileString(u"Path", u"Default", FolderOf(ofn.file), iniPath);
    }
    text::SetPathText(doc.paths[text::kPathChosen], ofn.file);
    // Turns the list index back into a charSelect number: index 3 becomes 4 with the shortened
    // list and stays 3 with the full one.
    doc.reader.charSelect = static_cast<int16_t>(g_choices.encoding + (g_choices.fixed ? 1 : 0));
    const int pick = g_choices.style;
    // The scrapbook's list has one fixed entry: 0 is the INI file and the rest are styles.
    // Elsewhere 0 is the window, 1 the INI file and 2 onwards are styles.
    if (scrap)
        doc.styleKind = pick == 0 ? 1 : 3;
    else
        doc.styleKind = pick == 0 ? 2 : pick == 1 ? 1 : 3;
    const std::u16string styleName = doc.styleKind == 3 ? g_choices.styles[static_cast<size_t>(pick)] : u"";
    // Zeroed first so that nothing of a longer earlier name remains behind a shorter one.
    doc.styleName.fill(0);
    platform::CopyToFixed(std::span<char16_t>(doc.styleName), styleName);
    if (!scrap) settings::SetText(app.styleName, styleName);

    archiveFiles.clear();
    if (settings::IsZipPath(ofn.file)) {
        // Unpacking fills a local list, so archiveFiles stays empty and count 0 when a failure is
        // reported or no text is found.
        std::vector<std::u16string> files;
        settings::ExtractionReport report;
        const int found =
            settings::UnpackZipToTemp(ofn.file, files, settings::RegisteredFolderInUse(app), &report);
        if (settings::ReportUnpackFailures(owner, report)) return false;
        if (found == 0) {
            platform::MessageBox(owner, u"テキストファイルが含まれていません", kMainWindowTitle,
                                 platform::kMbIconWarning);
            return false;
        }
        archiveFiles = std::move(files);
        count = found;
    }
    return true;
}

std::vector<std::pair<int32_t, std::u16string>> FileInfoTexts(const text::DocumentFile& doc,
                                                              std::u16string_view path) {
    const text::DetectionScores& sc = doc.reader.scores;
    std::vector<std::pair<int32_t, std::u16string>> out;
    out.emplace_back(kInfoPath, std::u16string(path));
    out.emplace_back(kInfoBytes,
                     settings::FormatIntThousands(static_cast<int32_t>(doc.reader.bytesProcessed), 13));
    const int code = static_cast<int>(doc.reader.encoding);
    out.emplace_back(kInfoEncoding, code >= 1 && code <= 20
                                        ? std::u16string(text::EncodingName(doc.reader.encoding))
                                        : std::u16string());
    const double scores[] = {sc.sjisValidity,   sc.eucjpValidity, sc.eucjpKanaRate, sc.jisValidity,
                             sc.jisEscapeRate,  sc.utf8Validity,  sc.utf7Validity,  sc.utf7ShiftRate,
                             sc.uhcValidity,    sc.uhcHangulRate, sc.nulRate,       sc.utf32LeValidity,
                             sc.utf32BeValidity};
    for (size_t i = 0; i < std::size(kScoreRows); ++i)
        out.emplace_back(kScoreRows[i].value, settings::FormatFixedNumber(scores[i], 6, 3));
    static constexpr const char16_t* kProbes[] = {u"無判定", u"改行有り", u"改行無し"};
    out.emplace_back(kInfoProbe, sc.utf16Probe >= 0 && sc.utf16Probe <= 2 ? kProbes[sc.utf16Probe] : u"");
    return out;
}

bool ShowFileInfoDialog(text::DocumentFile& doc, platform::WindowHandle owner, std::u16string_view path) {
    RegisterTemplates();
    const auto texts = FileInfoTexts(doc, path);
    return settings::ModalDialogBox(kFileInfoDialogTemplate, owner, FileInfoProc,
                                    reinterpret_cast<intptr_t>(&texts)) == ui::IDOK;
}

void StartViewerForArchiveFile(MainWindowState& s, std::u16string_view path) {
    const settings::AppSettings& app = *s.app;
    const text::DocumentFile& doc = *s.documentFile;
    // Kind 2 hands over this window's own number and 1 the default one; otherwise the styled
    // number goes along with the style name. The document's current text path is passed too, so
    // what it holds at the call matters.
    const int16_t number = doc.styleKind == 2   ? app.windowNumber
                           : doc.styleKind == 1 ? settings::kDefaultWindowNumber
                                                : settings::kStyledWindowNumber;
    settings::StartProgram(settings::ViewerArguments(settings::Text(app.programPath), path,
                                                     text::PathText(doc.paths[text::kPathTextFile]), number,
                                                     doc.reader.charSelect,
                                                     platform::FixedView(doc.styleName)));
}

// Does nothing while busyFlag is set. relayoutFlag stays 1 from before the dialog until the
// command is done; the one return in between is for a window or settings that are gone.
void OpenWithDialog(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    text::DocumentFile& doc = *s.documentFile;
    if (app.busyFlag) return;
    app.relayoutFlag = 1;
    if (!app.sharedSettings.SingleWindow) s.archiveFiles.clear();
    // Copied before the dialog, since ChooseTextFile empties the chosen path at once; both are put
    // back when other viewers take the file and this window keeps its document.
    const text::PathBuffer keptChosen = doc.paths[text::kPathChosen],
                           keptCurrent = doc.paths[text::kPathTextFile];
    int count = 0;
    bool filterChanged = false;
    std::vector<std::u16string> files;
    if (ChooseTextFile(doc, s.window, app, count, files, filterChanged)) {
        const std::u16string chosen(text::PathText(doc.paths[text::kPathChosen]));
        // A non-zero answer sends the choice to new viewers, one for each unpacked file or one for
        // a plain file.
        const bool elsewhere = SendSelf(s, kPrepareDocumentSwitchMessage, 0, 0) != 0;
        s.archiveOrigins.clear();
        if (elsewhere) {
            text::SetDocumentPath(doc, chosen);
            if (count == 0) {
                StartViewerForArchiveFile(s, chosen);
            } else {
                for (const std::u16string& f : files)
                    StartViewerForArchiveFile(s, f);
            }
            doc.paths[text::kPathChosen] = keptChosen;
            doc.paths[text::kPathTextFile] = keptCurrent;
        } else {
            app.archiveFlag = count > 0 ? 1 : 0;
            const int16_t forced = doc.reader.charSelect;
            // Kind 2 keeps the settings in force and needs no branch. A style file that fails to
            // open or read is reported, and the document still opens.
            if (doc.styleKind == 1) {
                // The file-type filter just chosen in the dialog stays (the INI file holds the one before).
                const int16_t filter = app.sharedSettings.FilterIndex;
                settings::LoadSettingsFromIni(app);
                app.sharedSettings.FilterIndex = filter;
            } else if (doc.styleKind == 3) {
                uint32_t code = 0;
                const int r = settings::ReadStyleFile(app, platform::FixedView(doc.styleName), code);
                if (r == settings::kStyleFileOpenError || r == settings::kStyleFileReadError)
                    settings::ShowErrorBox(s.window,
                                           r == settings::kStyleFileOpenError
                                               ? u"スタイルファイル オープンエラー"
                                               : u"スタイルファイル リードエラー",
                                           r, code);
            }
            s.archiveFiles = files;
            // One origin for each unpacked file, all naming the same ZIP; both lists are empty for
            // a plain file.
            s.archiveOrigins.assign(files.size(), chosen);
            s.archiveIndex = 0;
            s.archiveCount = app.sharedSettings.SingleWindow ? count : 0;
            const std::u16string path = count > 0 ? files.front() : chosen;
            OpenDocumentHere(s, path, chosen,
                             {.prepared = true, .charSelect = forced, .historyCharSelect = false});
            // The window may be gone after the open; app and doc are references into its state, so
            // nothing below may run then.
            if (!s.app || !ui::IsWindow(s.window)) return;
            text::SetPathText(doc.paths[text::kPathChosen], chosen);
            // The loop starts at 1 because this window shows file 0. A ZIP with three texts starts
            // two more viewers here; with SingleWindow on it starts none and archiveCount is 3.
            if (!app.sharedSettings.SingleWindow)
                for (size_t i = 1; i < files.size(); ++i)
                    StartViewerForArchiveFile(s, files[i]);
        }
        if (!app.sharedSettings.SingleWindow) {
            s.archiveFiles.clear();
            s.archiveOrigins.clear();
            s.archiveCount = 0;
        } else {
            s.archiveCount = count;
        }
        s.archiveIndex = 0;
        // When the file went elsewhere this window still shows its old place, so no visit is
        // recorded.
        if (elsewhere) {
            SendSelf(s, kUpdateFileStepItemsMessage, 0, 0);
            DropForwardEntries(s.navigation);
        } else {
            FinishOpening(s);
            RecordVisit(s, VisitPath(s));
        }
    }
    // Kept outside the branch above, because ChooseTextFile can change the filter even when it
    // returns false.
    if (filterChanged) {
        platform::Rect r{};
        ui::GetWindowRect(s.window, &r);
        settings::SaveFilterIndex(app, s.window, r);
    }
    app.relayoutFlag = 0;
    // A kept close code is sent last, after relayoutFlag is cleared, when nothing below uses the
    // window's state any more.
    if (app.keptCloseCode) SendSelf(s, ui::WM_CLOSE, 0, app.keptCloseCode);
}

} // namespace viewer
