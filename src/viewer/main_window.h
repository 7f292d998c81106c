// The viewer's main window: it owns every long-lived object of the process, builds them on WM_CREATE,
// frees them on WM_DESTROY, answers its private messages and commands and closes in order.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "databases/font_fallback_store.h"
#include "pageview/page_format.h"
#include "pageview/page_view.h"
#include "platform/ui/ui_types.h"
#include "settings/app_settings.h"
#include "settings/scale_context.h"
#include "text/document_file.h"
#include "text/progress_holder.h"
#include "text/text_store.h"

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

struct MainWindowState {
    // The long-lived objects, in creation order.
    std::unique_ptr<settings::ScaleContext> scale;
    std::unique_ptr<text::TextStore> textStore;
    std::unique_ptr<text::DocumentFile> documentFile;
    std::unique_ptr<pageview::PageFormatList> pageFormats;
    std::unique_ptr<pageview::PageView> pageView;
    std::unique_ptr<settings::AppSettings> app;
    std::unique_ptr<text::ProgressHolder> progress;
    std::unique_ptr<databases::FontFallbackStore> fontFallback;

    platform::WindowHandle window = 0;
    ModelessSlots* modeless = nullptr;
    platform::ui::MenuHandle mainMenu = 0, contextMenu = 0, contextPopup = 0;
    platform::ui::MenuHandle windowMenu = 0, reopenMenu = 0, recentMenu = 0, externalMenu = 0;
    platform::ui::MenuHandle navigationMenu = 0, bookmarkMenu = 0, styleMenu = 0;
    std::vector<std::u16string> archiveFiles;
    int archiveIndex = 0;
    bool firstSizePending = false;
    bool showMaximized = false;
    // Messages from other processes that arrived before creation had completed, handled afterwards.
    struct Held {
        uint32_t msg;
        uintptr_t wParam;
        intptr_t lParam;
    };
    std::vector<Held> held;
    bool ownMessagePending = false; // set by SendSelf until the procedure takes its message
    bool exitAllInitiator = false;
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

// Commands (command_dispatch.cpp).
intptr_t DispatchCommand(MainWindowState& s, uint32_t id, uintptr_t wParam, intptr_t lParam);
// Window menu from the registry's window list; in creation also the blank window to replace (0 if none).
platform::WindowHandle RebuildWindowMenu(MainWindowState& s, bool creating);

} // namespace viewer
