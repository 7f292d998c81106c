// The viewer's main window: it owns every long-lived object of the process, builds them on WM_CREATE,
// frees them on WM_DESTROY, answers its private messages and commands and closes in order.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "databases/access_history.h"
#include "databases/favorites_store.h"
#include "databases/folder_store.h"
#include "databases/font_fallback_store.h"
#include "fonts/font_set.h"
#include "pageview/find_engine.h"
#include "pageview/page_format.h"
#include "pageview/page_view.h"
#include "pageview/ruler.h"
#include "platform/dwrite/dwrite.h"
#include "platform/gfx/gdi.h"
#include "platform/image/wic.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_types.h"
#include "settings/app_settings.h"
#include "settings/scale_context.h"
#include "text/document_file.h"
#include "text/progress_holder.h"
#include "text/text_store.h"
#include "viewer/headings_dialog.h"
#include "viewer/mouse_input.h"
#include "viewer/navigation_history.h"

namespace viewer {

inline constexpr char16_t kMainWindowClass[] = u"REKTAVIEWER";
inline constexpr char16_t kMainWindowTitle[] = u"RektaViewer";
inline constexpr intptr_t kCreationComplete = 100;

// Close codes (lParam of WM_CLOSE).
inline constexpr intptr_t kCloseByUser = 0, kCloseHandedOver = 1, kCloseNoTextInArchive = 2, kCloseAll = 4,
                          kCloseStartupFailure = 5, kCloseForced = 9;

// The modeless dialogs the message loop offers each message to, in this order: find, headings and
// bookmarks, navigation bar, favourites, serial-file folders.
using ModelessSlots = std::array<platform::WindowHandle, 5>;

// Title-page states: a clipboard document, an imported web page or book, a window being resized without
// its text being read again (also after a font-fallback change), and a text file (0 or a parsed role).
inline constexpr int32_t kTitlePageClipboard = -2, kTitlePageImported = -1, kTitlePageResizing = -3;

// Where the reader is and how the view scrolls: positions in view pixels, the two scroll-bar records
// kept between messages, and what the top of the view shows.
struct ViewScrollState {
    platform::Point position{};                    // the view's scroll position
    int32_t requestedX = 0, requestedY = 0;        // the positions the apply messages move to
    int32_t lastScrollY = 0;                       // y at the last jump
    platform::ui::ScrollInfo vertical, horizontal; // pos: the position last applied
    int32_t lastDeltaX = 0, lastDeltaY = 0;
    int32_t accumulatedX = 0, accumulatedY = 0;      // offsets the wheel and page steps add up
    platform::Rect verticalBand{}, horizontalBand{}; // uncovered by the last scroll
    int64_t topPosition = 0;                         // text position at the top of the view
    // The position the last relayout was asked to keep, inside the page it showed (start to end) of
    // that layout: while that page is still at the top, it stays the reading position.
    struct KeptPosition {
        int64_t position = -1, pageStart = -1, pageEnd = -1;
        const void* layout = nullptr;
        int32_t pageCount = 0;
    } kept;
    int64_t endPosition = -1; // where the view ends, -1 with the end in view
    int32_t topPage = 0;
    int32_t pageCount = 0;
    int32_t titlePageRole = 0;
    bool nextPagesPending = false; // a kPrepareNextPagesMessage is queued
    // What the pages that come next were last drawn for: position, zoom, font height, page count and
    // extent (a missed change only costs speed).
    std::array<int64_t, 6> nextPagesDrawn{-1, -1, -1, -1, -1, -1};
};

// What the access history told about the document being opened.
struct HistoryFindings {
    int64_t storedPosition = 0;
    int32_t foundCount = 0;
    int16_t charSelect = -1; // the stored encoding choice
};

struct ReadAhead {
    int32_t result = 0;
    int32_t lastError = 0;
};

// The start's text being read on another thread, and what the document's reader gives up meanwhile: it
// pumps no messages and reports no progress off the window's thread.
struct ReadingAhead {
    std::thread thread;
    ReadAhead result;
    std::function<void()> pumpMessages;
    text::ProgressHolder* progress = nullptr;
};

struct MainWindowState {
    // The long-lived objects, in creation order.
    std::unique_ptr<settings::ScaleContext> scale;
    std::unique_ptr<text::TextStore> textStore;
    std::unique_ptr<text::DocumentFile> documentFile;
    std::unique_ptr<pageview::PageFormatList> pageFormats;
    std::unique_ptr<pageview::PageView> pageView;
    std::unique_ptr<settings::AppSettings> app;
    std::unique_ptr<pageview::FindEngine> findEngine;
    std::unique_ptr<text::ProgressHolder> progress;
    std::unique_ptr<databases::HistoryStore> historyStore;
    std::unique_ptr<databases::FontFallbackStore> fontFallback;
    std::unique_ptr<databases::FavoritesManager> favorites;
    std::unique_ptr<databases::FolderManager> folders; // freed last of all
    // The memory device context fonts are built and text is measured with, and the page view's two: the
    // one pages are composed in before they reach the window and the one holding the background picture.
    platform::gfx::UniqueDC measureDc, offscreenDc, backgroundDc;
    // How many times the fonts of the page furniture were built (page numbers, running heads, ruler).
    struct FontBuilds {
        int pageNumber = 0, runningHead = 0, ruler = 0;
    } fontBuilds;
    // The rulers' state, beside the ScaleContext.
    pageview::RulerState ruler;

    platform::WindowHandle window = 0;
    ModelessSlots* modeless = nullptr;
    std::unique_ptr<HeadingsDialogState> headings; // the headings and bookmarks dialog
    platform::ui::MenuHandle mainMenu = 0, contextMenu = 0, contextPopup = 0;
    platform::ui::MenuHandle windowMenu = 0, reopenMenu = 0, recentMenu = 0, externalMenu = 0;
    platform::ui::MenuHandle navigationMenu = 0, bookmarkMenu = 0, styleMenu = 0;
    // The texts of the opened archive (or of a drop) and, entry by entry, the path each came from; the
    // count of those that belong to the shown document and the index of the one shown.
    std::vector<std::u16string> archiveFiles;
    std::vector<std::u16string> archiveOrigins;
    int archiveIndex = 0;
    int archiveCount = 0;
    NavigationHistory navigation;
    platform::WindowHandle navigationBar = 0;
    bool navigationStepLock = false; // a back, forward or reload is running
    bool followingLink = false;
    platform::WindowHandle clipboardSuccessor = 0;
    databases::RecentFileTable recentFiles;
    int styleCount = 0; // style items in "スタイル(&S)"
    bool firstSizePending = false;
    bool toolWindowsPending = false; // the hidden find, headings, favourites and folders windows
    platform::Rect createdRect{};    // the window's rectangle while it was made: they centre on it
    bool showMaximized = false;
    // Messages from other processes that arrived before creation had completed, handled afterwards.
    struct Held {
        uint32_t msg;
        uintptr_t wParam;
        intptr_t lParam;
    };
    std::vector<Held> held;
    bool ownMessagePending = false; // set by SendSelf until the procedure takes its message
    bool handOverRunning = false;   // a handed-over document is being opened
    bool exitAllInitiator = false;

    ViewScrollState view;
    HistoryFindings history;
    double presetDpi[2] = {96.0, 96.0};
    platform::Rect layoutClient{}; // the client rectangle the layout was last fitted to
    // Paginations running (their message pump may deliver a size), a size that came meanwhile and waits
    // for them to end, and the paginations finished so far.
    int paginating = 0;
    bool sizePending = false;
    int paginations = 0;
    double rulerScale[2] = {1.0, 1.0};
    bool windowActive = false;
    uint64_t activatedTick = 0; // the tick count (platform::GetTickCount) of the last activation change
    MouseState mouse;
    bool cursorWait = false;
    int32_t firstPaintReported = 0;
    double firstPagesPaintMs = 0; // steady clock, of the first paint that showed pages (benchmarks)
    bool openingPaint = false;    // the pages the first open shows, drawn while the rest is laid out
    // The start's text read while the window was put on screen: the reader's result and system error code.
    std::optional<ReadAhead> readAhead;
    std::unique_ptr<ReadingAhead> readingAhead; // while that read runs
    // The DirectWrite and imaging factories the page view borrows (null when they could not be made).
    platform::ComPtr<platform::dwrite::IDWriteFactory> dwriteFactory;
    platform::ComPtr<platform::image::IWICImagingFactory> wicFactory;
};

intptr_t MainWindowProc(platform::WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam);
bool RegisterMainWindowClass();

// The process's main-window state (null when no window is being made or open).
MainWindowState* CurrentMainWindow();
// Frees what a creation that ended early left behind (the objects are freed in creation order).
void DiscardMainWindowState();
// Names of the objects the last teardown freed, in the order it freed them.
const std::vector<std::u16string>& LastTeardownOrder();

// Sends a message to the window itself: handled as a message of its own even during creation.
intptr_t SendSelf(MainWindowState& s, uint32_t msg, uintptr_t wParam, intptr_t lParam);

// Opening (document_open.cpp): the first open run by the first WM_SIZE, and the later form that replaces
// the shown document (path: the text file to read; userPath: what the user named).
void RunFirstOpen(MainWindowState& s);
// Makes the tool windows creation left for later (see OnCreate); nothing when they exist.
void CreateToolWindows(MainWindowState& s);
// Makes the progress dialog when there is none yet, showing what its holder was sent meanwhile.
void EnsureProgressDialog(MainWindowState& s);
// Reads the text the window starts with while the window is being put on screen, on another thread;
// RunFirstOpen then lays out what was read (nothing is done for other documents, or when the text is
// large).
void ReadFirstDocumentAhead(MainWindowState& s);
// Waits for that read when it runs: before anything that could read or replace the document.
void FinishReadingAhead(MainWindowState& s);
// What an opening takes besides the paths: whether 32816 was asked already, and a forced encoding
// choice (-1: the history's, else the command line's).
struct OpenOptions {
    bool prepared = false;
    int16_t charSelect = -1;
    bool historyCharSelect = true;
};
inline constexpr int32_t kOpenedElsewhere = -2; // 32816 answered that a new viewer takes the document
// Returns the reader's result, or kOpenedElsewhere.
int32_t OpenDocumentHere(MainWindowState& s, std::u16string_view path, std::u16string_view userPath,
                         const OpenOptions& options = {});
// Reads the document path with the reader of its kind; the title-page state is set for the kind.
int32_t ReadDocumentByKind(MainWindowState& s, int32_t& lastError);
// Shows the report of a read result (none for 0, 9999 and unlisted codes); true when one was shown.
bool ReportReadResult(MainWindowState& s, int32_t result, int32_t lastError);
// OpenUrlMessage 32827 (lParam: the address text): imports the web page into this window.
intptr_t OnOpenUrlMessage(MainWindowState& s, intptr_t lParam);

// Hand-overs (handover.cpp): OpenHandedOverMessage 32837 reads the mailbox and opens its document here;
// GoToLineMessage 32883 shows the source line lParam.
intptr_t OnOpenHandedOver(MainWindowState& s);
intptr_t OnGoToLine(MainWindowState& s, intptr_t line);

// Sizing, painting and the scroll bars (view_paint.cpp).
intptr_t OnSize(MainWindowState& s, uint32_t sizeType);
// The end of the user's move or resize: position and size saved, one layout for the new size.
intptr_t OnExitSizeMove(MainWindowState& s);
intptr_t OnPaint(MainWindowState& s);
// During the first open's layout, after each page: once every page the view opens on at position is laid
// out, they are drawn and put on the screen, the window staying busy; true when that was done (or can never
// be done for this layout), so later pages need not ask again.
bool PaintOpeningPages(MainWindowState& s, int64_t position);
// The pages a Page Down shows next, drawn once off screen (kPrepareNextPagesMessage).
void PrepareNextPages(MainWindowState& s);
intptr_t OnVScroll(MainWindowState& s, uint32_t code);
intptr_t OnHScroll(MainWindowState& s, uint32_t code);

// Layout messages (view_layout.cpp) and scrolling messages (view_scroll.cpp); each returns the message's
// result, or -1 when msg is not one of them.
intptr_t OnLayoutMessage(MainWindowState& s, uint32_t msg, uintptr_t wParam, intptr_t lParam);
intptr_t OnScrollMessage(MainWindowState& s, uint32_t msg, uintptr_t wParam, intptr_t lParam);
// The view's page area commands (view_commands.cpp); -1 when id is not one of them.
intptr_t OnViewCommand(MainWindowState& s, uint32_t id);

// The bookmark items of "しおり(&B)" from the used slots, and the text of slot k's item.
void RebuildBookmarkMenu(MainWindowState& s);
std::u16string BookmarkMenuText(const pageview::BookmarkSlot& slot, int k);

// The view rectangle: the client rectangle the page view keeps.
platform::Rect GetPageViewRect(const MainWindowState& s);
// Takes the top position and the page count of the view into the scroll state.
void TakeTopPosition(MainWindowState& s);

// Search messages and commands (search_messages.cpp); -1 when msg or id is not one of them.
intptr_t OnSearchMessage(MainWindowState& s, uint32_t msg, uintptr_t wParam, intptr_t lParam);
intptr_t OnSearchCommand(MainWindowState& s, uint32_t id);
// Handed-over searches (search_handover.cpp): 32900, 32901 and 32902; -1 for any other message.
intptr_t OnHandOverSearchMessage(MainWindowState& s, uint32_t msg, uintptr_t wParam, intptr_t lParam);
// The pending request's Aozora and IgnoredNote switches into the window settings and the current page
// format; true when either differed.
bool TakeRequestLayoutOptions(MainWindowState& s);
// Goes to the source line and runs the pending request there.
void RunRequestAtLine(MainWindowState& s, int32_t line);

// Commands (command_dispatch.cpp).
intptr_t DispatchCommand(MainWindowState& s, uint32_t id, uintptr_t wParam, intptr_t lParam);
// Window menu from the registry's window list; in creation also the blank window to replace (0 if none).
platform::WindowHandle RebuildWindowMenu(MainWindowState& s, bool creating);

} // namespace viewer
