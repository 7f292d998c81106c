/*
 * Runs the viewer's main window from creation to teardown, with one MainWindowState per process
 * behind the window procedure. WM_CREATE makes the state and OnCreate fills it, then marks the
 * window complete in GWLP_USERDATA; until then listed private messages from outside are held and
 * posted again at the end. Messages the window sends to itself go through SendSelf, which lets
 * them pass during creation. WM_CLOSE may be put off while work is running; once it goes through,
 * DefWindowProc destroys the window, and WM_DESTROY releases the objects of a completed window.
 */
#include "viewer/main_window.h"
#include "viewer/favorite_commands.h"
#include "viewer/folder_commands.h"

#include <chrono>
#include <utility>

#include "compose/paragraph_format.h"
#include "databases/font_fallback_store.h"
#include "fonts/font_set.h"
#include "frame/progress_dialog.h"
#include "pageview/find_dialog.h"
#include "pageview/page_format.h"
#include "pageview/page_format_settings.h"
#include "pageview/pagination_hooks.h"
#include "platform/base/tick_count.h"
#include "platform/ipc/window_messages.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/paint.h"
#include "platform/ui/resource.h"
#include "platform/ui/window.h"
#include "resources/viewer_resources.h"
#include "settings/archive_extract.h"
#include "settings/error_box.h"
#include "settings/font_fallback.h"
#include "settings/handover_mailbox.h"
#include "settings/ini_settings.h"
#include "settings/instance_map.h"
#include "settings/paths.h"
#include "settings/program_launch.h"
#include "settings/style_settings.h"
#include "settings/tool_window_events.h"
#include "settings/window_state.h"
#include "settings/work_folder.h"
#include "text/detection_settings.h"
#include "text/encoding.h"
#include "viewer/document_switch.h"
#include "viewer/headings_commands.h"
#include "viewer/key_binding_file.h"
#include "viewer/open_dialogs.h"
#include "viewer/private_messages.h"
#include "viewer/scrapbook_window.h"
#include "viewer/settings_commands.h"
#include "viewer/view_animation.h"
#include "viewer/view_d2d.h"
#include "viewer/view_layout.h"
#include "viewer/view_services.h"

namespace viewer {
namespace ui = platform::ui;

namespace {

// Made at WM_CREATE and kept after WM_DESTROY, which releases the objects but not the state
// itself. Handlers therefore test s.app and not only the state pointer.
std::unique_ptr<MainWindowState> g_state;
// Names of the released objects in the order they went. Each run of DestroyObjects clears it
// first, so a second run lists only what was still there.
std::vector<std::u16string> g_teardown;

// Rows the scrapbook window does not offer.
constexpr uint16_t kScrapbookDisabledRows[] = {40070, 40023, 40012, 40334, 40074, 40108, 40133, 40261,
                                               40051, 40272, 40377, 40032, 40368, 40269, 40383, 40397,
                                               40398, 40413, 40414, 40433, 40443, 40444, 40445, 40446,
                                               40448, 40537, 40538, 46006, 46007, 40568, 40569, 40570};

// Index of command 43001 in the key table's rows. Row 13 + k must belong to command 43001 + k for
// k from 0 to 12, which ties this number to the row order in the key binding code.
constexpr int kReopenFirstRow = 13;

bool IsScrapbook(const MainWindowState& s) {
    return settings::IsScrapbookWindow(*s.app);
}

// The position of the first item with this command id in a menu (-1 when none).
int PositionOf(ui::MenuHandle menu, uint32_t id) {
    for (int i = 0, n = ui::GetMenuItemCount(menu); i < n; ++i)
        if (ui::GetMenuItemID(menu, i) == static_cast<int32_t>(id)) return i;
    return -1;
}

// Compares the whole item text, including the mnemonic in brackets, so a changed menu resource
// needs the same change at the callers.
int PositionOfText(ui::MenuHandle menu, std::u16string_view text) {
    for (int i = 0, n = ui::GetMenuItemCount(menu); i < n; ++i)
        if (ui::GetMenuString(menu, i, ui::MF_BYPOSITION) == text) return i;
    return -1;
}

// The popup goes in front of the item now at this position. A position of -1 from a failed search
// becomes 0xFFFFFFFF, which Windows takes as the end of the menu.
void InsertPopup(ui::MenuHandle into, int position, ui::MenuHandle popup, std::u16string_view text) {
    ui::InsertMenu(into, static_cast<uint32_t>(position), ui::MF_BYPOSITION | ui::MF_POPUP, popup, text);
}

// Item 0 is automatic detection, which is withheld while EncodeFix is set. The other items depend
// only on the document: it needs a name and a path, the path must not begin with *C, and
// ClassifyPath must give 0 or less.
bool ReopenItemAvailable(const MainWindowState& s, int k) {
    const settings::AppSettings& app = *s.app;
    if (k == 0 && app.windowSettings.EncodeFix) return false;
    std::u16string_view path = settings::Text(app.documentPath);
    if (settings::Text(app.documentFileName).empty() || path.empty()) return false;
    if (path.substr(0, 2) == u"*C") return false;
    return settings::ClassifyPath(path) <= 0;
}

void BuildReopenMenu(MainWindowState& s, ui::MenuHandle fileMenu) {
    s.reopenMenu = ui::CreatePopupMenu();
    for (int k = 0; k < 13; ++k) {
        // One test decides both the greyed item and the row's enabled flag, so that the menu and
        // the command table agree.
        const bool on = ReopenItemAvailable(s, k);
        ui::AppendMenu(
            s.reopenMenu, on ? ui::MF_STRING : ui::MF_GRAYED, 43001 + k,
            FormatCommandMenuText(kReopenFirstRow + k, text::CharSelectName(static_cast<int16_t>(k))));
        CommandKeyTable()[kReopenFirstRow + k].enabled = on ? 1 : 0;
    }
    // After "クリップボードから開く(&L)" and its separator.
    int at = PositionOf(fileMenu, 40414);
    // The position is the item's index plus 2, past the item and the separator: with 40414 at
    // index 1 the popup goes to index 3. Without that item it goes to the top.
    InsertPopup(fileMenu, at < 0 ? 0 : at + 2, s.reopenMenu, u"開き直す(&H)");
}

// Must run before OnCreate inserts its own popups, since the submenus are fetched by their
// position in the resource. The scrapbook has no bookmark or style menu here, and those handles
// stay unset.
void BuildMenus(MainWindowState& s) {
    const bool scrap = IsScrapbook(s);
    s.mainMenu = ui::LoadMenu(scrap ? resources::kScrapbookMainMenu : resources::kMainMenu);
    s.contextMenu = ui::LoadMenu(scrap ? resources::kScrapbookContextMenu : resources::kContextMenu);
    s.contextPopup = ui::GetSubMenu(s.contextMenu, 0);
    ui::MenuHandle editMenu = ui::GetSubMenu(s.mainMenu, 1);
    // Found by text and not by number, as its place within the edit menu is not fixed here.
    s.navigationMenu = ui::GetSubMenu(editMenu, PositionOfText(editMenu, u"移動(&J)"));
    if (!scrap) {
        s.bookmarkMenu = ui::GetSubMenu(s.mainMenu, 3);
        ui::MenuHandle viewMenu = ui::GetSubMenu(s.mainMenu, 4);
        s.styleMenu = ui::GetSubMenu(viewMenu, PositionOfText(viewMenu, u"スタイル(&S)"));
    }
}

// Creation: every object of the table in order, then the links between them.
void CreateObjects(MainWindowState& s) {
    s.scale = std::make_unique<settings::ScaleContext>();
    settings::ConstructScaleContext(*s.scale);
    s.textStore = std::make_unique<text::TextStore>();
    text::InitTextStore(*s.textStore);
    text::ClearTextStore(*s.textStore);
    s.documentFile = std::make_unique<text::DocumentFile>();
    text::ConstructDocumentFile(*s.documentFile);
    s.pageFormats = std::make_unique<pageview::PageFormatList>();
    pageview::InitPageFormatList(*s.pageFormats);
    s.pageView = std::make_unique<pageview::PageView>();
    pageview::ConstructPageView(*s.pageView);
    s.app = settings::CreateAppSettings();
    settings::SetCurrentAppSettings(s.app.get());
    s.findEngine = pageview::ConstructFindEngine();
    s.progress = std::make_unique<text::ProgressHolder>();
    frame::ClearProgressHolder(*s.progress);
    s.historyStore = std::make_unique<databases::HistoryStore>();
    databases::CreateHistoryStore(*s.historyStore);
    s.fontFallback = std::make_unique<databases::FontFallbackStore>();
    databases::CreateFontFallbackStore(*s.fontFallback);

    // The links are plain pointers to objects that the state owns. They need every object above to
    // exist already, and an object that is replaced later has to be linked again.
    s.documentFile->reader.store = s.textStore.get();
    s.documentFile->pageView = s.pageView.get();
    s.documentFile->progress = s.progress.get();
    // Keeps the window responsive during long document work by dispatching waiting messages, but
    // only when the interval is due. Handlers can therefore run in the middle of that work, which
    // is why OnClose looks at the busy flag.
    s.documentFile->pumpMessages = [interval = pageview::DispatchInterval()]() mutable {
        if (!interval.Due()) return;
        ui::Message m;
        while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE)) {
            // The quit message has been taken from the queue, so it is posted again for the outer
            // message loop; without that the loop would never see it.
            if (m.message == ui::WM_QUIT) {
                ui::PostQuitMessage(static_cast<int32_t>(m.wParam));
                break;
            }
            ui::TranslateMessage(&m);
            ui::DispatchMessage(&m);
        }
    };
    s.pageView->scale = s.scale.get();
    s.pageView->pageFormats = s.pageFormats.get();
    s.pageView->textStore = s.textStore.get();
    s.pageView->settings = s.app.get();
    s.pageView->mainWindow = s.window;
    s.app->fontFallbackStore = s.fontFallback.get();
    settings::SetFontFallbackEntryLoader(databases::LoadFontFallbackEntryForSettings);
}

// Each block tests its pointer, so this can run after a creation that stopped half way and can run
// twice. A new object needs its own block and a note with its name.
void DestroyObjects(MainWindowState& s) {
    // Comes first, because the text may still be being read on another thread into objects
    // released below.
    FinishReadingAhead(s);
    g_teardown.clear();
    auto note = [](const char16_t* name) { g_teardown.emplace_back(name); };
    if (s.scale) {
        pageview::DestroyRuler(s.ruler);
        s.scale.reset();
        note(u"ScaleContext");
    }
    if (s.textStore) {
        text::DestroyTextStore(s.textStore);
        note(u"TextStore");
    }
    if (s.documentFile) {
        s.documentFile.reset();
        note(u"DocumentFile");
    }
    if (s.pageFormats) {
        s.pageFormats.reset();
        note(u"PageFormatList");
    }
    if (s.pageView) {
        // The page view only borrows these two contexts; the state owns them and releases them
        // below, so the borrowed pointers are dropped before the pages go.
        s.pageView->offscreenDc = s.pageView->backgroundDc = nullptr;
        pageview::FreePageChain(*s.pageView);
        s.pageView.reset();
        note(u"PageView");
    }
    s.measureDc.reset();
    s.offscreenDc.reset();
    s.backgroundDc.reset();
    if (s.app) {
        // Cleared only while it still points at this window's settings, so that settings made
        // current by someone else stay in place.
        if (settings::CurrentAppSettings() == s.app.get()) settings::SetCurrentAppSettings(nullptr);
        settings::DestroyAppSettings(std::move(s.app));
        note(u"AppSettings");
    }
    if (s.findEngine) {
        pageview::DestroyFindDialog(*s.findEngine);
        // Slot 0 holds the find dialog's handle, put there by CreateToolWindows. It is emptied
        // because the slots belong to the creator of the window and outlive the dialog.
        if (s.modeless) (*s.modeless)[0] = platform::kNoWindow;
        s.findEngine.reset();
        note(u"FindEngine");
    }
    if (s.progress) {
        frame::DestroyWindowHolder(s.progress);
        note(u"ProgressHolder");
    }
    if (s.historyStore) {
        databases::DestroyHistoryStore(*s.historyStore);
        s.historyStore.reset();
        note(u"HistoryStore");
    }
    if (s.fontFallback) {
        databases::DestroyFontFallbackStore(*s.fontFallback);
        s.fontFallback.reset();
        note(u"FontFallbackStore");
    }
    if (s.favorites) {
        DestroyFavorites(s);
        note(u"FavoritesManager");
    }
    if (s.folders) {
        databases::DestroyFolderManager(*s.folders);
        s.folders.reset();
        note(u"FolderManager");
    }
}

// Ends creation: the closing protocol destroys the window inside CreateWindowEx.
intptr_t EndCreation(MainWindowState& s, intptr_t code) {
    // The creation flag is not set yet, so the WM_DESTROY that follows skips OnDestroy: no quit
    // message is posted and the objects stay until DiscardMainWindowState or the next WM_CREATE.
    SendSelf(s, ui::WM_CLOSE, 0, code);
    return 0;
}

// Builds the window in an order that matters: objects and settings, then the checks that may end
// the start, then menus, drawing tools and the first page frame, and last the steps that need a
// complete window. Each early end goes through EndCreation.
intptr_t OnCreate(MainWindowState& s, const ui::CreateStruct* cs) {
    s.modeless = cs ? static_cast<ModelessSlots*>(cs->createParams) : nullptr;
    CreateObjects(s);
    settings::AppSettings& app = *s.app;
    settings::LoadSettingsFromIni(app);
    CreateWindowRulerTools(s);

    std::u16string style(settings::Text(app.styleName));
    if (!style.empty()) {
        uint32_t code = 0;
        int r = settings::ReadStyleFile(app, style, code);
        // Only a failed open or read ends the start; other results of ReadStyleFile let the window
        // go on.
        if (r == settings::kStyleFileOpenError || r == settings::kStyleFileReadError) {
            settings::ShowErrorBox(s.window,
                                   r == settings::kStyleFileOpenError ? u"スタイルファイル オープンエラー"
                                                                      : u"スタイルファイル リードエラー",
                                   r, code);
            return EndCreation(s, kCloseStartupFailure);
        }
    }
    const bool scrap = IsScrapbook(s);
    // An own copy, because the settings are pointed at an unpacked text below while the archive's
    // path is still needed later, as the origin of its texts.
    std::u16string document(settings::Text(app.documentPath));
    bool unpacked = false;
    if (!scrap && !document.empty() && settings::IsZipPath(document)) {
        settings::ExtractionReport extraction;
        const int found = settings::UnpackZipToTemp(document, s.archiveFiles,
                                                    settings::RegisteredFolderInUse(app), &extraction);
        // Reported failures end the start even if some texts were unpacked; this is tested before
        // the case of an archive without texts.
        if (settings::ReportUnpackFailures(s.window, extraction)) return EndCreation(s, kCloseStartupFailure);
        if (found == 0) {
            platform::MessageBox(s.window, u"テキストファイルが含まれていません", kMainWindowTitle,
                                 platform::kMbIconWarning);
            return EndCreation(s, kCloseStartupFailure);
        }
        unpacked = true;
        app.archiveFlag = 1;
        text::SetDocumentPath(*s.documentFile, document);
        // The first text becomes the opened file, while the document file above was given the
        // archive's own path.
        settings::SetOpenedFilePath(app, s.archiveFiles.front());
    } else if (settings::IsZipPath(settings::Text(app.extraPath))) {
        app.archiveFlag = 1;
    }

    // A window in the result takes over this start. The code used here makes OnClose leave out
    // unregistering and the notice to other windows.
    if (platform::WindowHandle other = settings::RegisterInstance(app, s.window)) {
        settings::FinishHandOverAtStart(app, other);
        return EndCreation(s, kCloseStartupFailure);
    }
    s.history = {};
    if (!scrap && !settings::Text(app.documentPath).empty())
        s.history.foundCount = LoadWindowHistory(s, s.history.charSelect);
    text::CopyDocumentDetectionSettings(*s.documentFile, app);

    BuildMenus(s);
    // The result is a blank window, or none. The hand-over loop skips it, and it is closed further
    // down once this window is sure to stay.
    platform::WindowHandle blank = RebuildWindowMenu(s, true);
    if (!scrap && app.sharedSettings.SingleWindow && app.listCount > 0) {
        // Tries each other window that already has a document, leaving out this one and the blank
        // one. The first to accept ends this window's start.
        for (int i = 0; i < app.listCount; ++i) {
            const settings::WindowListEntry& e = app.windowList[i];
            if (i == app.ownListPosition || e.window == blank || settings::Text(e.path).empty()) continue;
            // For an archive the target is given the first unpacked text, not the path of the
            // archive.
            std::u16string path =
                unpacked ? s.archiveFiles.front() : std::u16string(settings::Text(app.documentPath));
            // A window that is gone or cannot be told is no target: the next one is tried, and when none
            // takes the document this window keeps it and opens it itself.
            if (!settings::HandOverDocument(app, i, path, settings::Text(app.styleName))) continue;
            // The line of the command line follows the document.
            if (app.lineOption >= 0)
                platform::SendNotifyMessageToWindow(e.window, kGoToLineMessage, 0, app.lineOption);
            return EndCreation(s, kCloseHandedOver);
        }
    }
    InsertPopup(s.mainMenu, scrap ? 4 : 6, s.windowMenu, u"ウィンドウ(&W)");
    ui::MenuHandle fileMenu = ui::GetSubMenu(s.mainMenu, 0);
    if (!scrap) BuildReopenMenu(s, fileMenu);
    s.recentMenu = ui::CreatePopupMenu();
    // Fills the popup created just above, so the popup has to exist first. SendSelf is needed, as
    // a plain send would be held until creation is complete.
    SendSelf(s, kRebuildRecentFilesMenuMessage, 0, 0);
    InsertPopup(fileMenu, PositionOf(fileMenu, 40087), s.recentMenu, u"最近使ったファイル(&F)");
    ui::MenuHandle editMenu = ui::GetSubMenu(s.mainMenu, 1);
    // The separator takes index 1 and the popup index 2, so both follow the first edit item;
    // anything that was at index 1 moves to 3.
    ui::InsertMenu(editMenu, 1, ui::MF_BYPOSITION | ui::MF_SEPARATOR, 0, u"");
    s.externalMenu = ui::CreatePopupMenu();
    InsertPopup(editMenu, 2, s.externalMenu, u"外部プログラム(&X)");
    SendSelf(s, kSharedSettingsChangedMessage, 0, 1);
    if (!scrap) SendSelf(s, kStyleListChangedMessage, 0, 0);
    ui::SetMenu(s.window, s.mainMenu);

    if (settings::Text(app.documentPath).empty() || scrap)
        settings::NotifyOtherWindows(app, true, kWindowListChangedMessage);
    // Sent only now, since the early ends above must leave the blank window open. It is a
    // notification, so this window does not wait for the other to close.
    if (blank) ui::SendNotifyMessage(blank, ui::WM_CLOSE, 0, kCloseHandedOver);

    if (!CreateViewDirect2D(s)) {
        platform::MessageBox(s.window, u"CoCreateInstance エラー", kMainWindowTitle,
                             platform::kMbIconWarning);
        return EndCreation(s, kCloseStartupFailure);
    }
    settings::SetDeviceDpi(*s.scale, kScreenDpi, kScreenDpi);
    double* preset = s.presetDpi;
    // Both values start at the screen's resolution, so they hold something usable before
    // GetPresetDpi is asked. The conversion follows them only when a preset is chosen, while the
    // first page format below takes them in either case.
    preset[0] = preset[1] = kScreenDpi;
    settings::GetPresetDpi(app, kScreenDpi, kScreenDpi, preset);
    if (app.windowSettings.DpiPreset != 0) settings::SetConversionDpi(*s.scale, preset[0], preset[1]);
    settings::LoadMainFontFallback(app, s.window);
    settings::LoadSubFontFallback(app, s.window);
    settings::LoadPoleFontFallback(app, s.window);
    // The font sets, the ruler layout and the page view below use these contexts, so they are made
    // first.
    s.measureDc.reset(platform::gfx::CreateCompatibleDC(nullptr));
    s.offscreenDc.reset(platform::gfx::CreateCompatibleDC(nullptr));
    s.backgroundDc.reset(platform::gfx::CreateCompatibleDC(nullptr));
    s.pageView->offscreenDc = s.offscreenDc.get();
    s.pageView->backgroundDc = s.backgroundDc.get();
    RebuildFontSets(s, s.measureDc.get());
    pageview::ApplyParagraphSettings(app.windowSettings,
                                     compose::AppendParagraphFormat(s.pageView->paragraphFormats));
    // The ruler font with the page-number and running-head fonts.
    CreatePageFurnitureFonts(s, HeadingFontsUseDirectWrite(app));

    if (scrap) {
        // Switches off what the scrapbook lacks, then switches on 40248 and 40270, its own
        // versions of the display settings and settings export, which start disabled in the table.
        for (uint16_t id : kScrapbookDisabledRows)
            SetCommandRowEnabled(id, 0);
        SetCommandRowEnabled(40248, 1);
        SetCommandRowEnabled(40270, 1);
    }
    // Gives the page view a first frame with a format, so that the layout has one to work with
    // before any text is opened.
    pageview::PageFormat& format = pageview::AppendPageFormat(*s.pageFormats);
    pageview::SetPageFormatDefaults(format);
    format.dpiX = preset[0];
    format.dpiY = preset[1];
    pageview::AppendPageFrame(*s.pageView);
    pageview::SetCurrentPageFrameFormat(*s.pageView, &format);
    s.pageView->pageGapX = 0.125;
    s.pageView->pageGapY = 0.125;
    s.pageView->pageGapUnit = 0;
    LayoutWindowRuler(s, s.measureDc.get());
    // The tool windows that start hidden are made once the first pages are on screen (or at the first
    // command, or at the end of the first size); one that shows at the start is made now.
    s.toolWindowsPending = true;
    // Kept because dialogs made later are centred over this rectangle, even if the window has
    // moved since.
    ui::GetWindowRect(s.window, &s.createdRect);
    // During creation CreateToolWindows makes no progress dialog, so the test below does that once
    // the pending flag has been cleared.
    if (scrap || app.sharedSettings.Favorite == 1 || app.sharedSettings.Folder == 1) CreateToolWindows(s);

    // The progress dialog is made with the tool windows that start hidden, or when the first open shows
    // progress before the first pages (see EnsureProgressDialog).
    if (!s.toolWindowsPending) EnsureProgressDialog(s);
    JoinDocumentSwitching(s);

    // From here private messages from outside are handled at once, and sizing, painting and
    // commands reach their handlers. Whatever those rely on has to be set up above this line.
    ui::SetWindowLongPtr(s.window, ui::GWLP_USERDATA, kCreationComplete);
    if (!scrap) {
        // With three texts and single-window mode off, this window keeps the first and starts two
        // more viewers. With the mode on, it keeps all three: three origins, index 0 and count 3.
        if (unpacked && !app.sharedSettings.SingleWindow) {
            // The further texts of the archive open in viewers of their own.
            for (size_t i = 1; i < s.archiveFiles.size(); ++i)
                settings::StartViewerForDocument(app, s.archiveFiles[i], document, app.charSelect);
            s.archiveFiles.clear();
        } else if (unpacked) {
            s.archiveOrigins.assign(s.archiveFiles.size(), document);
            s.archiveIndex = 0;
            s.archiveCount = static_cast<int>(s.archiveFiles.size());
        } else {
            // The extra path wins over the document path when both are set. An archive unpacked
            // above does not come here, as its path was already given to the document file.
            std::u16string_view path = settings::Text(app.extraPath);
            if (path.empty()) path = settings::Text(app.documentPath);
            if (!path.empty()) text::SetDocumentPath(*s.documentFile, path);
        }
    }
    SendSelf(s, scrap ? kRefreshScrapbookKeyTextsMessage : kRefreshMenuKeyTextsMessage, 0, 0);
    if (!scrap) {
        SendSelf(s, kUpdateFileStepItemsMessage, 0, 0);
        // Other windows are closed only now, when this one can no longer give up its start.
        if (app.sharedSettings.SingleWindow) {
            settings::CloseOtherWindows(app);
            settings::ClearOtherInstanceSlots(app);
        }
    }
    ui::DragAcceptFiles(s.window, true);
    if (!scrap)
        settings::ToggleFullScreen(app, s.window, s.mainMenu, s.mainMenu, s.contextPopup,
                                   settings::FullScreenMode::Startup);
    s.showMaximized = app.fullScreenFlag != 0;

    // Only whether text is offered: fetching it would wait on the clipboard's owner.
    if (!platform::ClipboardHasText()) {
        // Row flag and menu item are changed together, so that the shortcut's command state
        // matches the greyed item.
        SetCommandRowEnabled(40414, 0);
        ui::EnableMenuItem(fileMenu, 40414, ui::MF_BYCOMMAND | ui::MF_GRAYED);
    }
    const uint32_t check = ui::MF_BYCOMMAND | (app.selectMode ? ui::MF_CHECKED : ui::MF_UNCHECKED);
    ui::CheckMenuItem(editMenu, 40415, check);
    ui::CheckMenuItem(s.contextPopup, 40415, check);
    if (!scrap) {
        for (ui::MenuHandle m : {s.mainMenu, s.contextPopup}) {
            if (app.sharedSettings.NavigationBar)
                ui::CheckMenuItem(m, 40443, ui::MF_BYCOMMAND | ui::MF_CHECKED);
            if (app.sharedSettings.Favorite) ui::CheckMenuItem(m, 40448, ui::MF_BYCOMMAND | ui::MF_CHECKED);
        }
        // Back, forward and refresh start disabled in the command table, and their menu items are
        // greyed to match.
        for (uint32_t id : {40444u, 40445u, 40446u})
            ui::EnableMenuItem(s.navigationMenu, id, ui::MF_BYCOMMAND | ui::MF_GRAYED);
    }
    s.firstSizePending = true;
    // What other processes sent while the window was being made is handled now, in arrival order.
    for (const auto& h : s.held)
        ui::PostMessage(s.window, h.msg, h.wParam, h.lParam);
    // The messages were posted and not sent, so they arrive after creation has returned. The
    // window is complete by then and they are not held a second time.
    s.held.clear();
    return 0;
}

// Here lParam tells why the window closes and decides which steps run. A close can end in one of
// two ways: put off, with a note of it in the settings, or carried through to the destruction of
// the window.
intptr_t OnClose(MainWindowState& s, uintptr_t wParam, intptr_t lParam) {
    settings::AppSettings& app = *s.app;
    app.closeRequested = 0;
    // Busy work is not cut short: the request is noted and the window stays. Only a forced close
    // goes past this point.
    if (app.busyFlag && lParam != kCloseForced) {
        app.closeRequested = 1;
        return 0;
    }
    // The close code is kept for the end of the opening. When the session ends the shutdown flag
    // is already set, so this delay does not apply.
    if (app.relayoutFlag && !app.shutdownFlag) {
        app.keptCloseCode = static_cast<int16_t>(lParam);
        // Closing every window: the open dialog gives way, and its opening ends with the kept close.
        if (lParam == kCloseAll)
            if (const platform::WindowHandle strip = OpenDialogStrip()) {
                const platform::WindowHandle dialog = ui::GetParent(strip);
                if (dialog && dialog != s.window) ui::PostMessage(dialog, ui::WM_COMMAND, ui::IDCANCEL, 0);
            }
        return 0;
    }
    // The reading position is stored only for a real document whose pages are laid out, and only
    // for three close codes. A start that failed or was handed over must not overwrite the
    // history.
    std::u16string_view path = settings::Text(app.documentPath);
    if (!IsScrapbook(s) && !path.empty() && path.substr(0, 2) != u"*C" &&
        (lParam == kCloseByUser || lParam == kCloseAll || lParam == kCloseNoTextInArchive) && !app.busyFlag &&
        s.pageView->laidOut)
        StoreWindowHistory(s);
    // Of a close-every-window command only the window that gave it trims.
    if (!IsScrapbook(s) && (lParam == kCloseByUser || (lParam == kCloseAll && s.exitAllInitiator)))
        TrimHistoryAtClose(s);
    app.closingFlag = 1;
    LeaveDocumentSwitching(s);
    // The menu is taken off first, because Windows destroys a menu still attached to a window
    // along with it, and it is destroyed by hand on the next line.
    ui::SetMenu(s.window, 0);
    if (s.mainMenu) ui::DestroyMenu(s.mainMenu);
    if (s.contextMenu) ui::DestroyMenu(s.contextMenu);
    s.mainMenu = s.contextMenu = s.contextPopup = 0;
    // Only cleared, not destroyed: Windows destroys the popups inside a menu together with it. The
    // zero also makes a late window-list message return early in OnPrivate.
    s.windowMenu = s.reopenMenu = s.recentMenu = s.externalMenu = 0;
    s.navigationMenu = s.bookmarkMenu = s.styleMenu = 0;
    // Closing all windows and a failed start skip the instance list and the notice. Another window
    // is brought forward only when the user closed this one.
    if (lParam != kCloseAll && lParam != kCloseStartupFailure) {
        settings::UnregisterInstance(app);
        settings::NotifyOtherWindows(app, true, kWindowListChangedMessage2);
        if (lParam == kCloseByUser) settings::ActivateMostRecentWindow(app);
    }
    // This destroys the window before it returns, and with a completed window OnDestroy has then
    // released the settings. Nothing that uses app may follow.
    return ui::DefWindowProc(s.window, ui::WM_CLOSE, wParam, lParam);
}

intptr_t OnDestroy(MainWindowState& s) {
    s.archiveFiles.clear();
    // A window destroyed without closing (the session ending) must not leave the tool windows' hooks
    // pointing at its state.
    settings::SetToolWindowHooks({});
    DestroyObjects(s);
    // Later messages for this handle now count as arriving at an incomplete window, which keeps
    // them from the document handlers.
    ui::SetWindowLongPtr(s.window, ui::GWLP_USERDATA, 0);
    ui::PostQuitMessage(0);
    return 0;
}

intptr_t OnPrivate(MainWindowState& s, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    switch (msg) {
    case kWindowListChangedMessage:
    case kWindowListChangedMessage2:
        // The message can come before the menu is built or after OnClose has cleared it.
        if (!s.app || !s.windowMenu) return 0;
        RebuildWindowMenu(s, false);
        if (msg == kWindowListChangedMessage2) SendSelf(s, kRebuildRecentFilesMenuMessage, 0, 0);
        if (!s.app->sharedSettings.SingleWindow) UpdateNavigationButtons(s.navigation);
        return 0;
    case kRebuildBookmarkMenuMessage:
        if (lParam == 1 && s.pageView) s.pageView->bookmarksChanged = 1;
        RebuildBookmarkMenu(s);
        return 0;
    case kOpenUrlMessage:
        return s.app ? OnOpenUrlMessage(s, lParam) : 0;
    case kOpenHandedOverMessage:
        return s.app ? OnOpenHandedOver(s) : 0;
    case kGoToLineMessage:
        return s.app ? OnGoToLine(s, lParam) : 0;
    default:
        if (!s.app) return 0;
        // The handlers are asked in turn, and -1 means not mine. A handler can therefore not use
        // -1 as a real result, and an id known to two of them goes to the earlier one.
        if (intptr_t r = OnLayoutMessage(s, msg, wParam, lParam); r != -1) return r;
        if (intptr_t r = OnScrollMessage(s, msg, wParam, lParam); r != -1) return r;
        if (intptr_t r = OnSearchMessage(s, msg, wParam, lParam); r != -1) return r;
        if (intptr_t r = OnHandOverSearchMessage(s, msg, wParam, lParam); r != -1) return r;
        if (intptr_t r = OnSettingsMessage(s, msg, wParam, lParam); r != -1) return r;
        if (intptr_t r = OnDocumentSwitchMessage(s, msg, wParam, lParam); r != -1) return r;
        if (intptr_t r = OnMenuStateMessage(s, msg, wParam, lParam); r != -1) return r;
        if (intptr_t r = OnFavoriteMessage(s, msg, wParam, lParam); r != -1) return r;
        if (intptr_t r = OnHeadingsMessage(s, msg, wParam, lParam); r != -1) return r;
        if (intptr_t r = OnFolderMessage(s, msg, wParam, lParam); r != -1) return r;
        if (intptr_t r = OnScrapbookMessage(s, msg, wParam, lParam); r != -1) return r;
        // Listed messages whose handlers belong to later work do nothing yet.
        return 0;
    }
}

} // namespace

// Null before the first WM_CREATE and after DiscardMainWindowState. After WM_DESTROY the state is
// still returned, with its objects released.
MainWindowState* CurrentMainWindow() {
    return g_state.get();
}

// Also frees the objects of a window whose creation was ended early, for which OnDestroy does not
// run.
void DiscardMainWindowState() {
    if (!g_state) return;
    DestroyObjects(*g_state);
    g_state.reset();
}

const std::vector<std::u16string>& LastTeardownOrder() {
    return g_teardown;
}

// Marks the next message to reach the window procedure as the window's own. The procedure takes
// the mark away at once, so messages sent from within the handler need their own SendSelf.
intptr_t SendSelf(MainWindowState& s, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    s.ownMessagePending = true;
    intptr_t r = ui::SendMessage(s.window, msg, wParam, lParam);
    // Cleared here too, in case the message did not reach the state; otherwise the next one from
    // outside would pass as the window's own.
    s.ownMessagePending = false;
    return r;
}

// Listed ids are held during creation and go to OnPrivate; ids in the gaps, such as 32787 and
// 32788, go on to the general switch. An id with a case in that switch, like
// kPrepareNextPagesMessage, must stay out of this list or its case is never reached.
bool IsListedPrivateMessage(uint32_t m) {
    if (m < kFirstPrivateMessage || m > kLastPrivateMessage) return false;
    if ((m >= 32778 && m <= 32786) || (m >= 32789 && m <= 32795) || m == 32800 ||
        (m >= 32802 && m <= 32809) || (m >= 32811 && m <= 32825) || m == 32827 || m == 32828 ||
        (m >= 32830 && m <= 32840) || m == 32847 || m == 32869 || m == 32871 || (m >= 32873 && m <= 32878) ||
        (m >= 32881 && m <= 32884) || m == 32890 || m == 32892 || (m >= 32894 && m <= 32898) ||
        (m >= 32900 && m <= 32902) || m == 32904)
        return true;
    return false;
}

namespace {

// What the window handles while its start text is read on another thread without waiting for it: what
// the window manager sends while it puts the window on screen, none of which reads the document.
bool HarmlessWhileReadingAhead(const MainWindowState& s, uint32_t msg) {
    switch (msg) {
    case ui::WM_PAINT:
        // Painting is harmless only until pages are placed; after that it needs the document, and
        // the reading has to finish first.
        return !s.pageView || !s.pageView->pagesPlaced;
    case ui::WM_ERASEBKGND:
    case ui::WM_ACTIVATE:
    case ui::WM_MOVE:
    case ui::WM_DRAWCLIPBOARD: // the clipboard viewer's first notice: the menu's clipboard item
        return true;
    default:
        return false;
    }
}

} // namespace

bool RegisterMainWindowClass() {
    resources::RegisterViewerResources();
    ui::WindowClass cls;
    // The values are filled in on each call, but the class is registered with those of the first.
    // A failed first attempt is also remembered and returned again.
    cls.name = kMainWindowClass;
    cls.proc = MainWindowProc;
    cls.style = ui::CS_HREDRAW | ui::CS_VREDRAW;
    cls.cursor = ui::IDC_ARROW;
    cls.background = 0xFFFFFF;
    settings::SetCaptionSetter(
        [](platform::WindowHandle w, std::u16string_view title) { ui::SetWindowText(w, title); });
    // Once per process: a second window of the same process (tests) reuses the class.
    static const bool registered = ui::RegisterClass(cls);
    return registered;
}

intptr_t MainWindowProc(platform::WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == ui::WM_CREATE) {
        g_state = std::make_unique<MainWindowState>();
        // Stored before OnCreate, because messages sent during creation find their state by
        // comparing this handle.
        g_state->window = w;
        return OnCreate(*g_state, reinterpret_cast<const ui::CreateStruct*>(lParam));
    }
    // Null for messages that precede WM_CREATE and for any other handle, which then get default
    // handling.
    MainWindowState* s = g_state && g_state->window == w ? g_state.get() : nullptr;
    // Waits for the reading thread before any message that might touch the document is handled.
    if (s && s->readingAhead && !HarmlessWhileReadingAhead(*s, msg)) FinishReadingAhead(*s);
    const bool complete = ui::GetWindowLongPtr(w, ui::GWLP_USERDATA) == kCreationComplete;
    // Only the message SendSelf is sending is the window's own, not what arrives while it is handled.
    const bool own = s && std::exchange(s->ownMessagePending, false);
    if (IsListedPrivateMessage(msg)) {
        if (!s) return 0;
        if (!complete && !own) {
            // The sender gets 0 at once, and OnCreate posts the message again when the window is
            // ready.
            s->held.push_back({msg, wParam, lParam});
            return 0;
        }
        return OnPrivate(*s, msg, wParam, lParam);
    }
    if (!s) return ui::DefWindowProc(w, msg, wParam, lParam);
    // Mouse handling gets the first look, and the switch below sees only what it does not take.
    if (complete) {
        intptr_t result = 0;
        if (HandleMouseMessage(*s, msg, wParam, lParam, result)) return result;
    }
    switch (msg) {
    // Not tied to completion, unlike the cases below, since EndCreation closes a window that is
    // still being made.
    case ui::WM_CLOSE:
        return s->app ? OnClose(*s, wParam, lParam) : ui::DefWindowProc(w, msg, wParam, lParam);
    case ui::WM_DESTROY:
        if (!complete) return ui::DefWindowProc(w, msg, wParam, lParam);
        return OnDestroy(*s);
    case ui::WM_QUERYENDSESSION:
        return 1;
    case ui::WM_ENDSESSION:
        // Set before the close is sent, so that OnClose does not put it off because of a running
        // layout.
        s->app->shutdownFlag = 1;
        SendSelf(*s, ui::WM_CLOSE, 0, kCloseAll);
        return 0;
    case ui::WM_COMMAND:
        if (!complete) return ui::DefWindowProc(w, msg, wParam, lParam);
        // A command may need a tool window that has not been made yet. Once they exist the call
        // returns at once.
        CreateToolWindows(*s);
        return DispatchCommand(*s, ui::LoWord(wParam), wParam, lParam);
    case ui::WM_SIZE:
        if (!complete || !s->app) return ui::DefWindowProc(w, msg, wParam, lParam);
        FollowWindowWithNavigationBar(*s);
        return OnSize(*s, static_cast<uint32_t>(wParam));
    case ui::WM_MOVE:
        if (complete && s->app) FollowWindowWithNavigationBar(*s);
        return ui::DefWindowProc(w, msg, wParam, lParam);
    case ui::WM_ENTERSIZEMOVE:
        if (complete && s->app) s->app->sizeMoveFlag = 1;
        return ui::DefWindowProc(w, msg, wParam, lParam);
    case ui::WM_EXITSIZEMOVE:
        if (!complete || !s->app) return ui::DefWindowProc(w, msg, wParam, lParam);
        return OnExitSizeMove(*s);
    case ui::WM_PAINT:
        if (!complete || !s->app) return ui::DefWindowProc(w, msg, wParam, lParam);
        return OnPaint(*s);
    case kPrepareNextPagesMessage:
        if (complete && s->app) PrepareNextPages(*s);
        return 0;
    case ui::WM_TIMER:
        if (complete && wParam == render::kAnimationTimerId) return OnAnimationTimer(*s);
        return ui::DefWindowProc(w, msg, wParam, lParam);
    case ui::WM_ERASEBKGND:
        if (!complete) return ui::DefWindowProc(w, msg, wParam, lParam);
        // Reports the background as erased, so it is not filled with the class colour before
        // OnPaint draws.
        return 1;
    case ui::WM_ACTIVATE:
        if (complete) {
            s->windowActive = ui::LoWord(wParam) != 0;
            s->activatedTick = platform::GetTickCount();
        }
        return ui::DefWindowProc(w, msg, wParam, lParam);
    case ui::WM_DROPFILES:
        if (!complete || !s->app) return ui::DefWindowProc(w, msg, wParam, lParam);
        return OnDropFiles(*s, wParam);
    case ui::WM_DRAWCLIPBOARD:
        if (!complete || !s->app) return 0;
        return OnDrawClipboard(*s, wParam, lParam);
    case ui::WM_CHANGECBCHAIN:
        if (!s->app) return 0;
        return OnChangeClipboardChain(*s, wParam, lParam);
    case ui::WM_VSCROLL:
        if (!complete || !s->app) return ui::DefWindowProc(w, msg, wParam, lParam);
        return OnVScroll(*s, ui::LoWord(wParam));
    case ui::WM_HSCROLL:
        if (!complete || !s->app) return ui::DefWindowProc(w, msg, wParam, lParam);
        return OnHScroll(*s, ui::LoWord(wParam));
    default:
        return ui::DefWindowProc(w, msg, wParam, lParam);
    }
}

// Does nothing once the dialog exists, so callers need not check. Requests made before then are
// stored in the holder and replayed here.
void EnsureProgressDialog(MainWindowState& s) {
    if (!s.progress || !s.window || s.progress->dialogWindow) return;
    text::ProgressHolder& p = *s.progress;
    {
        // Made after the window, it stands where it would have been had it been made with it.
        std::optional<ui::CentreDialogsOver> centre;
        // Only a dialog made after creation is centred over the saved rectangle, and the centring
        // ends with this block.
        if (ui::GetWindowLongPtr(s.window, ui::GWLP_USERDATA) == kCreationComplete)
            centre.emplace(s.window, s.createdRect);
        if (!frame::CreateProgressDialog(p, s.window)) return;
    }
    // What was sent while there was no dialog: the last caption and percentage, and the dialog shown
    // (after the delay, counted from now).
    if (!p.captions.empty())
        ui::SendMessage(p.dialogWindow, text::kProgressCaptionMessage, 0,
                        reinterpret_cast<intptr_t>(p.captions.back().c_str()));
    // Only the last caption and percentage are sent, as earlier ones would be overwritten at once.
    if (!p.percents.empty())
        ui::SendMessage(p.dialogWindow, text::kProgressPercentMessage, 0, p.percents.back());
    if (p.shown) text::ShowProgress(&p, true);
}

void CreateToolWindows(MainWindowState& s) {
    if (!s.toolWindowsPending || !s.app || !s.findEngine) return;
    // Cleared before any window is made, so that a nested call through a message handled meanwhile
    // returns instead of making them twice.
    s.toolWindowsPending = false;
    // Made after the window, the progress dialog and the navigation bar come first, as they did when they
    // were made with it (made while it is made, they follow these as before).
    if (ui::GetWindowLongPtr(s.window, ui::GWLP_USERDATA) == kCreationComplete) {
        EnsureProgressDialog(s);
        CreateNavigationBar(s);
    }
    settings::AppSettings& app = *s.app;
    const bool scrap = IsScrapbook(s);
    // Where they would have been had they been made with the window (the first places, saved since).
    const ui::CentreDialogsOver centre(s.window, s.createdRect);
    platform::WindowHandle findDialog = platform::kNoWindow;
    pageview::ShowFindDialog(*s.findEngine, app.windowSettings, s.window, &findDialog);
    // The handle goes to slot 0 for the creator of the window, and DestroyObjects empties the slot
    // again.
    if (s.modeless) (*s.modeless)[0] = findDialog;
    if (!scrap) CreateHeadingsDialog(s);
    pageview::LoadFindHistory(*s.findEngine, app);
    if (!scrap) CreateFavorites(s);
}

} // namespace viewer
