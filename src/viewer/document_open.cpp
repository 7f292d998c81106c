// The document opening sequence: the reader by the kind of path, the report of a failed read, the layout
// and the reading position; the first open (run by the first WM_SIZE) and the later open that replaces
// the shown document.
#include <sys/stat.h>

#include <array>
#include <system_error>
#include <thread>
#include <utility>

#include "compose/navigation_records.h"
#include "import/document_host.h"
#include "import/epub_open.h"
#include "import/import_state.h"
#include "import/url_dialog.h"
#include "import/web_open.h"
#include "pageview/page_format.h"
#include "pageview/page_view.h"
#include "pageview/pagination.h"
#include "pageview/title_page.h"
#include "pageview/view_position.h"
#include "platform/base/system_time.h"
#include "platform/fs/files.h"
#include "platform/ui/message_box.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "settings/command_line.h"
#include "settings/dialog_window.h"
#include "settings/error_box.h"
#include "settings/instance_map.h"
#include "settings/paths.h"
#include "settings/window_state.h"
#include "settings/work_folder.h"
#include "text/clipboard_text.h"
#include "text/detection_settings.h"
#include "text/text_store.h"
#include "viewer/document_switch.h"
#include "viewer/favorite_commands.h"
#include "viewer/main_window.h"
#include "viewer/private_messages.h"
#include "viewer/view_layout.h"
#include "viewer/view_services.h"

namespace viewer {
namespace ui = platform::ui;

namespace {

bool Gone(const MainWindowState& s) {
    return !s.app || !ui::IsWindow(s.window);
}

// A fresh, empty store in place of what a failed read left.
void ReplaceTextStore(MainWindowState& s) {
    text::DestroyTextStore(s.textStore);
    s.textStore = std::make_unique<text::TextStore>();
    text::InitTextStore(*s.textStore);
    s.documentFile->reader.store = s.textStore.get();
    s.pageView->textStore = s.textStore.get();
}

bool StoreIsEmpty(const text::TextStore& store) {
    for (const text::TextBlock* b = store.firstBlock; b; b = b->next)
        if (b->lineCount > 0) return false;
    return true;
}

// The result 9999 (a close during the read) and the codes that have no report end differently from the
// reported ones; returns true when the sequence must stop here.
bool EndAfterUnreportedResult(MainWindowState& s, int32_t result) {
    if (result == text::kReadCancelled) {
        s.app->relayoutFlag = 0;
        s.app->closeRequested = 0;
        SendSelf(s, ui::WM_CLOSE, 0, kCloseForced);
        return true;
    }
    SendSelf(s, kEnableCommandsMessage, 0, 0);
    settings::LeaveBusyState(*s.app, s.window);
    return true;
}

// A book or page that could not be loaded or converted (the load and conversion codes).
bool IsImportFailure(int32_t result) {
    return result >= 12001 && result <= 12014;
}

bool IsReportedResult(int32_t result) {
    if (IsImportFailure(result)) return true;
    switch (result) {
    case text::kReadEmptyFile:
    case text::kReadNoText:
    case text::kReadOpenFailed:
    case text::kReadSizeFailed:
    case text::kReadFailed:
        return true;
    default:
        return false;
    }
}

// Runs the importer of the kind (EPUB or web) into a fresh store, with the wait cursor.
int32_t RunImporter(MainWindowState& s, std::u16string_view path, int kind, int32_t& lastError) {
    settings::AppSettings& app = *s.app;
    s.pageView->importRunning = 1;
    s.cursorWait = true;
    const uint32_t cursor = ui::SetCursor(ui::IDC_WAIT);
    import::ImportCancelFlag = false;
    uint32_t error = 0;
    int32_t result = 0;
    if (kind == settings::kPathEpub) {
        compose::Epub3Navigation = false;
        settings::ExtractionReport unpacked;
        result = import::OpenEpubFile(*s.documentFile, app, path, error, settings::RegisteredFolderInUse(app),
                                      &unpacked);
        // What the book could not unpack is told as for a text archive; the rest of the book opens.
        settings::ReportUnpackFailures(s.window, unpacked);
    } else {
        result = import::OpenWebPage(*s.documentFile, app, path, error);
    }
    lastError = static_cast<int32_t>(error);
    s.pageView->importRunning = 0;
    s.cursorWait = false;
    ui::SetCursor(cursor);
    if (result != 0) {
        import::ReleaseWebDocument();
        import::ReleaseEpubDocuments();
    }
    return result == 0 && StoreIsEmpty(*s.textStore) ? text::kReadEmptyFile : result;
}

} // namespace

int32_t ReadDocumentByKind(MainWindowState& s, int32_t& lastError) {
    settings::AppSettings& app = *s.app;
    const std::u16string path(settings::Text(app.documentPath));
    lastError = 0;
    const int kind = IsClipboardPath(path) ? settings::kPathOther : settings::ClassifyPath(path);
    compose::NavigationMode = kind == settings::kPathEpub;
    if (IsClipboardPath(path)) {
        s.view.titlePageRole = kTitlePageClipboard;
        return text::OpenClipboardText(*s.documentFile, s.window, &lastError);
    }
    if (kind == settings::kPathOther) {
        s.view.titlePageRole = 0;
        return text::LoadDocumentText(*s.documentFile, path, &lastError, app.windowSettings.CheckSize, app);
    }
    s.view.titlePageRole = kTitlePageImported;
    ReplaceTextStore(s);
    return RunImporter(s, path, kind, lastError);
}

bool ReportReadResult(MainWindowState& s, int32_t result, int32_t lastError) {
    const bool clip = IsClipboardPath(settings::Text(s.app->documentPath));
    if (IsImportFailure(result)) {
        const bool address =
            settings::ClassifyPath(settings::Text(s.app->documentPath)) == settings::kPathAddress;
        settings::ShowErrorBox(s.window, address ? u"URL オープンエラー" : u"ファイル オープンエラー", result,
                               lastError);
        return true;
    }
    switch (result) {
    case text::kReadEmptyFile:
        platform::MessageBox(s.window, u"入力ファイルゼロ件", kMainWindowTitle, platform::kMbIconWarning);
        return true;
    case text::kReadNoText:
        platform::MessageBox(s.window, u"変換エラー", kMainWindowTitle, platform::kMbIconWarning);
        return true;
    case text::kReadOpenFailed:
        settings::ShowErrorBox(s.window, clip ? u"クリップボード オープンエラー" : u"ファイル オープンエラー",
                               result, lastError);
        return true;
    case text::kReadSizeFailed:
        settings::ShowErrorBox(s.window, clip ? u"クリップボード 取得エラー" : u"ファイル サイズエラー",
                               result, lastError);
        return true;
    case text::kReadFailed:
        settings::ShowErrorBox(s.window, u"ファイル リードエラー", result, lastError);
        return true;
    default:
        return false;
    }
}

namespace {

// The document the window starts with: its progress dialog would only stand over the first page being
// drawn, so it comes on screen only when the reading and layout last long enough to need it.
constexpr uint32_t kStartProgressDelayMs = 300;

// A failed open closes the window, and its holder goes with it.
struct StartProgressDelay {
    MainWindowState& s;
    explicit StartProgressDelay(MainWindowState& state) : s(state) {
        if (s.progress) s.progress->showDelayMs = kStartProgressDelayMs;
    }
    ~StartProgressDelay() {
        if (CurrentMainWindow() == &s && s.progress) s.progress->showDelayMs = 0;
    }
};

// What a text read ahead of the first size would read into the window: its encoding choice.
int16_t FirstOpenEncodingChoice(const MainWindowState& s) {
    int16_t choice = CommandLineEncodingChoice(*s.app);
    if (s.history.foundCount > 0 && s.history.charSelect >= 0) choice = s.history.charSelect;
    return choice;
}

// Reads the document the window starts with, in the encoding its history or command line chose.
int32_t ReadStartDocument(MainWindowState& s, int32_t& lastError) {
    s.documentFile->reader.charSelect = FirstOpenEncodingChoice(s);
    s.app->accessTime = platform::GetLocalTime();
    return ReadDocumentByKind(s, lastError);
}

// A read ahead runs before the window is on screen, where it cannot dispatch messages: only a text that
// reads in a moment.
constexpr int64_t kReadAheadBytes = 8 << 20;

} // namespace

void ReadFirstDocumentAhead(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    const std::u16string path(settings::Text(app.documentPath));
    if (s.readAhead || s.readingAhead || settings::IsScrapbookWindow(app) || path.empty() ||
        IsClipboardPath(path) || settings::ClassifyPath(path) != settings::kPathOther)
        return;
    struct stat st {};
    if (::stat(platform::NativePath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size > kReadAheadBytes)
        return;
    // What ReadStartDocument and ReadDocumentByKind set for a plain text, here on the window's thread; the
    // thread only reads the file into the document's reader, which nothing else touches until
    // FinishReadingAhead (the window waits for it at any message that could).
    text::DocumentFile& doc = *s.documentFile;
    doc.reader.charSelect = FirstOpenEncodingChoice(s);
    app.accessTime = platform::GetLocalTime();
    compose::NavigationMode = false;
    s.view.titlePageRole = 0;
    auto ahead = std::make_unique<ReadingAhead>();
    ahead->pumpMessages = std::exchange(doc.pumpMessages, nullptr);
    ahead->progress = std::exchange(doc.progress, nullptr);
    ReadAhead* result = &ahead->result;
    try {
        ahead->thread = std::thread([&doc, path, sampleKb = app.windowSettings.CheckSize,
                                     closeRequested = &app.closeRequested, result] {
            result->result = text::LoadDocumentText(doc, path, &result->lastError, sampleKb, closeRequested);
        });
    } catch (const std::system_error&) {
        // No thread to be had: the first open reads the text itself.
        doc.pumpMessages = std::move(ahead->pumpMessages);
        doc.progress = ahead->progress;
        return;
    }
    s.readingAhead = std::move(ahead);
}

void FinishReadingAhead(MainWindowState& s) {
    if (!s.readingAhead) return;
    const std::unique_ptr<ReadingAhead> ahead = std::move(s.readingAhead);
    ahead->thread.join();
    if (s.documentFile) {
        s.documentFile->pumpMessages = std::move(ahead->pumpMessages);
        s.documentFile->progress = ahead->progress;
    }
    s.readAhead = ahead->result;
}

void RunFirstOpen(MainWindowState& s) {
    FinishReadingAhead(s);
    const StartProgressDelay delay(s);
    settings::AppSettings& app = *s.app;
    pageview::PageView& pv = *s.pageView;
    pageview::PageFormat& format = *pageview::GetCurrentEntry(*s.pageFormats);
    if (s.history.foundCount == 0 && format.AutoAdjustment) SendSelf(s, kFitFontToAreaMessage, 0, 0);
    pageview::ResetCharCellFonts(pv);
    SendSelf(s, kDisableCommandsMessage, 0, 0);

    settings::EnterBusyState(app, s.window);
    int32_t lastError = 0;
    int32_t result = 0;
    if (const std::optional<ReadAhead> ahead = std::exchange(s.readAhead, std::nullopt)) {
        result = ahead->result;
        lastError = ahead->lastError;
    } else {
        // A read here (a large text, a book, a page) shows its progress.
        EnsureProgressDialog(s);
        result = ReadStartDocument(s, lastError);
    }
    if (result != 0) {
        ReplaceTextStore(s);
        if (!IsReportedResult(result)) {
            EndAfterUnreportedResult(s, result);
            return;
        }
        ReportReadResult(s, result, lastError);
        SendSelf(s, ui::WM_CLOSE, 0, kCloseForced);
        return;
    }

    // A search handed over with the document brings the annotation switches it was made with.
    if (app.findHandOverFlag) TakeRequestLayoutOptions(s);
    ui::GetWindowRect(s.window, &app.savedWindowRect);
    pv.laidOut = 1;
    {
        MeasureDc dc(s);
        // The reader sees the page the document opens on while the rest is laid out.
        std::function<void()> opening;
        if (!app.findHandOverFlag && app.lineOption < 0)
            opening = [&s, done = false, position = s.history.storedPosition]() mutable {
                if (done) return;
                done = PaintOpeningPages(s, position);
                // What the first pages did not wait for.
                if (done) CreateToolWindows(s);
            };
        // Without opening pages the whole layout runs before the tool windows are made: it shows its
        // progress in the dialog made now.
        if (!opening) EnsureProgressDialog(s);
        PaginateWindowDocument(s, dc.dc, std::move(opening));
    }
    if (Gone(s)) return;
    // What comes next (a handed-over search, the favourites) needs them.
    CreateToolWindows(s);
    if (Gone(s)) return;
    pv.currentPage = pv.firstPage;
    if (pv.currentPage) pv.currentPage->currentArea = pv.currentPage->firstArea.get();

    const std::u16string display(text::GetDisplayFileName(*s.documentFile));
    settings::UpdateInstanceSlot(app, display);
    settings::SetMainWindowTitle(app, s.window, display);
    SendSelf(s, kWindowListChangedMessage, 0, 0);
    settings::NotifyOtherWindows(app, true, kWindowListChangedMessage);
    SendSelf(s, kRebuildBookmarkMenuMessage, 0, 0);
    if (s.view.titlePageRole >= 0)
        s.view.titlePageRole = pageview::ParseTitlePageRoles(pv.titleLines.lines.data(), pv.titleLines.count);
    const settings::WindowSettings& ws = app.windowSettings;
    SetDocumentTitle(format, ws.Aozora && ws.Title && !display.empty() ? std::u16string_view(display)
                                                                       : settings::GetOpenedFileName(app));

    if (app.findHandOverFlag) {
        // The handed-over search goes to its line and runs there.
        RunRequestAtLine(s, app.findHandOverLine);
        app.findHandOverFlag = 0;
    } else {
        // The line of the command line wins over the stored reading position.
        const int64_t position = app.lineOption >= 0 ? pageview::LineNumberToTextPosition(pv, app.lineOption)
                                                     : s.history.storedPosition;
        GoToTextPosition(s, position);
    }
    SendSelf(s, kEnableCommandsMessage, 0, 0);
    TakeTopPosition(s);
    SyncFavorites(s);
    import::ReleaseWebDocument();
    import::ReleaseEpubDocuments();
}

namespace {

// Lays the document just read out and shows it: the end of every opening that replaces the shown one.
void ShowReplacedDocument(MainWindowState& s, int32_t titlePageRole = 0) {
    settings::AppSettings& app = *s.app;
    SendSelf(s, kApplyViewSettingsMessage, 0, 1);
    app.relayoutFlag = 1;
    s.view.titlePageRole = titlePageRole;
    s.view.topPosition = s.history.storedPosition;
    SendSelf(s, kRelayoutMessage, 0, 0);
    if (Gone(s)) return;
    app.relayoutFlag = 0;
    if (app.keptCloseCode) {
        SendSelf(s, ui::WM_CLOSE, 0, app.keptCloseCode);
        return;
    }
    SendSelf(s, kUpdateFileStepItemsMessage, 0, 0);
    import::ReleaseWebDocument();
    import::ReleaseEpubDocuments();
}

} // namespace

int32_t OpenDocumentHere(MainWindowState& s, std::u16string_view path, std::u16string_view givenUserPath,
                         const OpenOptions& options) {
    settings::AppSettings& app = *s.app;
    // One file, one name: the history and the registry see no "." or ".." parts.
    const std::u16string normalUserPath = settings::AbsoluteDocumentPath(givenUserPath);
    const std::u16string_view userPath = normalUserPath;
    // A new viewer takes it.
    if (!options.prepared && SendSelf(s, kPrepareDocumentSwitchMessage, 0, 0) != 0) return kOpenedElsewhere;
    SendSelf(s, kSetZoomLevelMessage, 0, 0);
    SendSelf(s, kRebuildRecentFilesMenuMessage, 0, 0);
    settings::SetOpenedFilePath(app, path);
    text::SetDocumentPath(*s.documentFile, userPath);
    settings::SetText(app.extraPath, userPath);
    s.history = {};

    int16_t choice = options.charSelect >= 0 ? options.charSelect : CommandLineEncodingChoice(app);
    int16_t stored = -1;
    s.history.foundCount = IsClipboardPath(path) ? 0 : LoadWindowHistory(s, stored);
    if (s.history.foundCount > 0) {
        if (options.historyCharSelect && stored >= 0) choice = stored;
        if (app.windowSettings.DWriteFlag) SendSelf(s, kRecreateTextRenderingMessage, 0, 0);
    }
    s.documentFile->reader.charSelect = choice;
    if (settings::ToggleFullScreen(app, s.window, s.mainMenu, s.mainMenu, s.contextPopup,
                                   settings::FullScreenMode::SettingsReplaced))
        s.pageView->vScrollBarShown = s.pageView->hScrollBarShown = 0;

    SendSelf(s, kDisableCommandsMessage, 0, 0);
    app.busyFlag = 1;
    app.accessTime = platform::GetLocalTime();
    // The readers add to the store they are given: the new text goes into a fresh one (else it would
    // follow the old text), and the pages of the old text go first, since they point into its store.
    pageview::ResetPagination(*s.pageView, app.windowSettings.VScrollBar);
    ReplaceTextStore(s);
    int32_t lastError = 0;
    const int32_t result = ReadDocumentByKind(s, lastError);
    settings::SetMainWindowTitle(app, s.window, text::GetDisplayFileName(*s.documentFile));
    if (result != 0 && !IsReportedResult(result)) {
        EndAfterUnreportedResult(s, result);
        return result;
    }
    ReportReadResult(s, result, lastError);
    if (result == 0) s.pageView->laidOut = 1;

    const int32_t titleRole = s.view.titlePageRole;
    ShowReplacedDocument(s, titleRole);
    return result;
}

namespace {

// What an import changes of the DocumentFile besides the text: kept while a page loads beside the shown
// document, so that a cancelled or failed load leaves the window as it was.
struct ShownDocument {
    std::unique_ptr<text::TextStore> store;
    text::TextReader reader;
    std::array<text::PathBuffer, 8> paths{};
    text::Capture captureA, captureB, captureC;
    uint8_t flag1 = 0, flag2 = 0, lineBreakAppended = 0, authorPending = 0, authorFound = 0;
    std::array<char16_t, text::kPathUnits> text1{}, text2{};
    int32_t site = -1, asideCount = 0, unitsSinceBreak = 0;
};

void KeepFields(const text::DocumentFile& d, ShownDocument& k) {
    k.reader = d.reader;
    k.paths = d.paths;
    k.captureA = d.captureA;
    k.captureB = d.captureB;
    k.captureC = d.captureC;
    k.flag1 = d.importerFlag1;
    k.flag2 = d.importerFlag2;
    k.text1 = d.importerText1;
    k.text2 = d.importerText2;
    k.site = d.importerPosition;
    k.lineBreakAppended = d.lineBreakAppended;
    k.authorPending = d.authorPending;
    k.authorFound = d.authorFound;
    k.asideCount = d.asideCount;
    k.unitsSinceBreak = d.unitsSinceBreak;
}

void PutFields(text::DocumentFile& d, const ShownDocument& k) {
    d.reader = k.reader;
    d.paths = k.paths;
    d.captureA = k.captureA;
    d.captureB = k.captureB;
    d.captureC = k.captureC;
    d.importerFlag1 = k.flag1;
    d.importerFlag2 = k.flag2;
    d.importerText1 = k.text1;
    d.importerText2 = k.text2;
    d.importerPosition = k.site;
    d.lineBreakAppended = k.lineBreakAppended;
    d.authorPending = k.authorPending;
    d.authorFound = k.authorFound;
    d.asideCount = k.asideCount;
    d.unitsSinceBreak = k.unitsSinceBreak;
    d.appendLine = nullptr;
}

// Gives the window (document file and page view) this store; the one it had goes.
void InstallTextStore(MainWindowState& s, std::unique_ptr<text::TextStore> store) {
    text::DestroyTextStore(s.textStore);
    s.textStore = std::move(store);
    s.documentFile->reader.store = s.textStore.get();
    s.pageView->textStore = s.textStore.get();
}

} // namespace

intptr_t OnOpenUrlMessage(MainWindowState& s, intptr_t lParam) {
    settings::AppSettings& app = *s.app;
    const auto* address = reinterpret_cast<const char16_t*>(lParam);
    std::u16string url =
        address ? std::u16string(platform::FixedView(std::span<const char16_t>(address, import::kUrlUnits)))
                : std::u16string();
    while (!url.empty() && url.back() <= u' ')
        url.pop_back();
    while (!url.empty() && url.front() <= u' ')
        url.erase(0, 1);
    auto closeDialog = [] {
        if (platform::WindowHandle d = settings::CurrentDialogWindow())
            ui::SendMessage(d, ui::WM_CLOSE, 0, 0);
    };
    if (url.empty() || app.busyFlag) {
        closeDialog();
        return 0;
    }
    // The page is read into a store of its own; the shown document stays on screen until it has come.
    ShownDocument shown;
    KeepFields(*s.documentFile, shown);
    shown.store = std::move(s.textStore);
    s.textStore = std::make_unique<text::TextStore>();
    text::InitTextStore(*s.textStore);
    s.documentFile->reader.store = s.textStore.get();
    const bool navigation = compose::NavigationMode;
    compose::NavigationMode = false;
    SendSelf(s, kDisableCommandsMessage, 0, 0);
    settings::EnterBusyState(app, s.window);
    int32_t lastError = 0;
    const int32_t result = RunImporter(s, url, settings::kPathAddress, lastError);
    closeDialog();

    auto newStore = std::move(s.textStore);
    ShownDocument page;
    KeepFields(*s.documentFile, page);
    s.textStore = std::move(shown.store);
    PutFields(*s.documentFile, shown);
    s.documentFile->reader.store = s.textStore.get();
    if (result == text::kReadCancelled) {
        text::DestroyTextStore(newStore);
        EndAfterUnreportedResult(s, result);
        return 0;
    }
    if (result != 0) {
        // The shown document stays (Cancel, a page without text, or a failure).
        compose::NavigationMode = navigation;
        text::DestroyTextStore(newStore);
        if (result != text::kReadEmptyFile)
            settings::ShowErrorBox(s.window, u"URL オープンエラー", result, lastError);
        import::ReleaseWebDocument();
        SendSelf(s, kEnableCommandsMessage, 0, 0);
        settings::LeaveBusyState(app, s.window); // last: a close request closes the window here
        return 0;
    }
    if (SendSelf(s, kPrepareDocumentSwitchMessage, 0, 0) != 0) {
        text::DestroyTextStore(newStore);
        import::ReleaseWebDocument();
        SendSelf(s, kEnableCommandsMessage, 0, 0);
        settings::LeaveBusyState(app, s.window);
        return 0; // a new viewer takes it
    }
    SendSelf(s, kSetZoomLevelMessage, 0, 0);
    SendSelf(s, kRebuildRecentFilesMenuMessage, 0, 0);
    pageview::ResetPagination(*s.pageView, app.windowSettings.VScrollBar);
    InstallTextStore(s, std::move(newStore));
    PutFields(*s.documentFile, page);
    s.documentFile->reader.store = s.textStore.get();
    settings::SetOpenedFilePath(app, url);
    text::SetDocumentPath(*s.documentFile, url);
    s.history = {};
    int16_t stored = -1;
    s.history.foundCount = LoadWindowHistory(s, stored);
    if (s.history.foundCount > 0 && app.windowSettings.DWriteFlag)
        SendSelf(s, kRecreateTextRenderingMessage, 0, 0);
    app.accessTime = platform::GetLocalTime();
    settings::SetMainWindowTitle(app, s.window, text::GetDisplayFileName(*s.documentFile));
    s.pageView->laidOut = 1;
    ShowReplacedDocument(s);
    // The page is a place of its own in the way back, as an opened file is.
    if (Gone(s) || app.keptCloseCode) return 0;
    RecordVisit(s, VisitPath(s));
    UpdateNavigationButtons(s.navigation);
    return 0;
}

} // namespace viewer
