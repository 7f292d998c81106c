/*
 * Keeps a catalogue window's context in step with the shared InstanceMap and uses that copy to
 * reach the other windows. Each registry function opens a RegistryAccess, changes or reads the map
 * and copies cells or slots into the context. The notifying and activating functions then work
 * from that copy without opening the registry, so they see the state of the last registration or
 * read. Opening a work ends either in the shared mailbox plus a message to a listed viewer, or in
 * a new process started through settings.
 */
#include "catalogue/catalogue_registry.h"

#include <vector>

#include "platform/base/strings.h"
#include "platform/ipc/process.h"
#include "platform/ipc/window_messages.h"
#include "platform/ui/window.h"
#include "settings/instance_map.h"
#include "settings/program_launch.h"

namespace catalogue {

namespace {

using settings::InstanceMap;
using settings::RegistryAccess;

settings::RegistryHandles Handles(CatalogueContext& c) {
    return {c.initMutex, c.mapping};
}

// The copy lets the Notify functions run after the access has ended; a cell changed by another
// process shows up only at the next copy.
void CopyCells(CatalogueContext& c, const InstanceMap& map) {
    c.scrapbookWindow = map.scrapbookWindow;
    c.indexWindow = map.catalogueIndexWindow;
    c.bookshelfWindow = map.catalogueBookshelfWindow;
    c.grepWindow = map.searchProgramWindow;
}

// windowCount is the bound for every loop over windowList here, so both are set together.
void CopySlots(CatalogueContext& c, const InstanceMap& map, bool untilCount) {
    c.windowCount = settings::CopyRegisteredWindows(map, c.windowList.data(), untilCount);
}

// The reference points into the shared map, so assigning to it publishes the window; use it only
// while the RegistryAccess that supplied the map is alive.
uint64_t& OwnCell(const CatalogueContext& c, InstanceMap& map) {
    return IsIndexWindow(c) ? map.catalogueIndexWindow : map.catalogueBookshelfWindow;
}

void Notify(platform::WindowHandle w, uint32_t message) {
    if (w != platform::kNoWindow) platform::SendNotifyMessageToWindow(w, message, 0, 0);
}

} // namespace

// A failed access also returns kNoWindow, so the window then runs without being registered. The
// title is set in every case, even when another window is found.
platform::WindowHandle RegisterCatalogueWindow(CatalogueContext& c, platform::WindowHandle window) {
    platform::WindowHandle result = platform::kNoWindow;
    {
        RegistryAccess access(Handles(c), RegistryAccess::OpenMapping{}, 2106, 2107, window);
        if (access.Ok()) {
            InstanceMap& map = access.Map();
            uint64_t& cell = OwnCell(c, map);
            if (!access.Created()) {
                // A window whose process is gone no longer refuses this one.
                access.SweepDeadWindows();
                // Read only from a block that already existed; with a new one the context keeps
                // its own value.
                c.singleWindow = map.sharedSettings.SingleWindow;
                // Stays 0 when this window is refused, because the slots are copied only after the
                // cell is taken.
                c.windowCount = 0;
                // A cell already holding this same window is no conflict, so registering twice
                // succeeds.
                if (cell != 0 && cell != window) {
                    result = cell;
                } else {
                    cell = window;
                    CopySlots(c, map, false);
                }
            } else {
                // A new block: the catalogue publishes no settings in it.
                cell = window;
                c.windowCount = 0;
            }
            CopyCells(c, map);
        }
    }
    c.windowTitle = IsIndexWindow(c) ? u"インデックス - 青空ヴェンダロア" : u"本棚 - 青空ヴェンダロア";
    platform::ui::SetWindowText(window, c.windowTitle);
    return result;
}

// The cell is cleared only if it holds this window: one that was refused at registration must not
// wipe the entry of the window still running.
void UnregisterCatalogueWindow(CatalogueContext& c, platform::WindowHandle window) {
    RegistryAccess access(Handles(c), true, 2108, 2109, window);
    if (!access.Ok()) return;
    InstanceMap& map = access.Map();
    uint64_t& cell = OwnCell(c, map);
    if (cell == window) cell = 0;
    CopySlots(c, map, true);
    CopyCells(c, map);
}

// Clears both kinds whoever holds them, unlike UnregisterCatalogueWindow.
void ClearCatalogueWindowCells(CatalogueContext& c) {
    RegistryAccess access(Handles(c), true, 2110, 2111);
    if (!access.Ok()) return;
    access.Map().catalogueIndexWindow = 0;
    access.Map().catalogueBookshelfWindow = 0;
    CopyCells(c, access.Map());
}

// Dead windows are swept before the slots are copied, so the context does not list them. If the
// access fails, the previous copy stays in place.
void ReadWindowRegistry(CatalogueContext& c) {
    RegistryAccess access(Handles(c), true, 2118, 2119);
    if (!access.Ok()) return;
    InstanceMap& map = access.Map();
    access.SweepDeadWindows();
    CopySlots(c, map, true);
    CopyCells(c, map);
    c.singleWindow = map.sharedSettings.SingleWindow;
}

// The index is a position in the last copied windowList; a later registry read can shift it.
void BringListedWindowForward(CatalogueContext& c, int index) {
    if (index >= 0 && index < c.windowCount) settings::ActivateWindow(c.windowList[index].window);
}

// Reaches the viewers, the scrapbook, the search program and the catalogue window of the other
// kind; the sender's own cell is left out.
void NotifyRegisteredWindows(CatalogueContext& c, uint32_t message) {
    for (int i = 0; i < c.windowCount; ++i)
        Notify(c.windowList[i].window, message);
    Notify(c.scrapbookWindow, message);
    Notify(IsIndexWindow(c) ? c.bookshelfWindow : c.indexWindow, message);
    Notify(c.grepWindow, message);
}

void NotifyOtherCatalogueWindow(CatalogueContext& c, uint32_t message) {
    Notify(IsIndexWindow(c) ? c.bookshelfWindow : c.indexWindow, message);
}

void NotifyCatalogueWindowsClosed(CatalogueContext& c) {
    for (int i = 0; i < c.windowCount; ++i)
        Notify(c.windowList[i].window, settings::kWindowListChangedMessage2);
    Notify(c.scrapbookWindow, settings::kWindowListChangedMessage2);
    Notify(c.grepWindow, settings::kWindowListChangedMessage2);
}

// The message carries no data, so the path and style travel in the mailbox and must be written
// before it is sent. The inner block ends the access first, so the mutex is not held while the
// viewer is activated and notified.
void HandWorkToRunningViewer(CatalogueContext& c, std::u16string_view path, std::u16string_view style) {
    if (!c.mapping) return;
    {
        RegistryAccess access(Handles(c), true, 2139, 2140);
        if (!access.Ok()) return;
        InstanceMap& map = access.Map();
        // Longer text is cut to fit: a path of 600 units is stored as its first 511, a style name
        // as its first 64.
        platform::CopyToFixed(map.mailboxPath, path.substr(0, std::min<size_t>(path.size(), 511)));
        platform::CopyToFixed(map.mailboxStyleName, style.substr(0, std::min<size_t>(style.size(), 64)));
        map.mailboxFlag = 0;
    }
    // With no viewer listed the mailbox has been filled but nobody is told.
    if (c.windowCount <= 0) return;
    platform::WindowHandle target = c.windowList[0].window;
    settings::ActivateWindow(target);
    platform::SendNotifyMessageToWindow(target, settings::kOpenHandedOverMessage, 0, 0);
}

void ClearHandOverFlag(CatalogueContext& c) {
    // An unregistered window has no mailbox to clear (its registration already said why).
    if (!c.mapping) return;
    RegistryAccess access(Handles(c), true, 2141, 2142);
    if (access.Ok()) access.Map().mailboxFlag = 0;
}

bool LaunchViewerWithWork(std::u16string_view viewerPath, std::u16string_view path, std::u16string_view extra,
                          int16_t charSelect, std::u16string_view style) {
    return settings::StartViewerWithDocument(viewerPath, path, extra, charSelect, style);
}

bool LaunchViewerScrapbook(std::u16string_view viewerPath) {
    return settings::StartScrapbookViewer(viewerPath);
}

bool LaunchGrepProgram(std::u16string_view grepPath) {
    return settings::StartGrepProgram(grepPath);
}

bool StartCatalogueProgram(std::u16string_view programPath, int16_t mode) {
    return settings::StartCatalogueProgram(programPath, mode);
}

int ReapStartedPrograms() {
    return settings::ReapStartedPrograms();
}

namespace {
std::function<void(std::u16string_view)>& Observer() {
    static std::function<void(std::u16string_view)> observer;
    return observer;
}
} // namespace

void SetOpenedWorkObserver(std::function<void(std::u16string_view path)> observer) {
    Observer() = std::move(observer);
}

// The returned function holds the context by reference, so the context must outlive it. Each call
// also refreshes the context's window list and cells as a side effect.
settings::FolderInUse CatalogueFolderInUse(CatalogueContext& c) {
    return [&c](std::u16string_view folder) {
        if (!c.mapping) return false;
        ReadWindowRegistry(c);
        // The slash keeps sibling folders apart: "/w/12" matches "/w/12/a.txt" but not
        // "/w/123/a.txt". The folder must come without a trailing slash, or the doubled one
        // matches nothing.
        std::u16string prefix = std::u16string(folder) + u"/";
        for (int i = 0; i < c.windowCount; ++i)
            if (platform::FixedView(c.windowList[i].path).starts_with(prefix)) return true;
        return false;
    };
}

// The observer is told first, whichever way the work then goes and whether or not a viewer starts.
void OpenWorkInViewer(CatalogueContext& c, std::u16string_view path) {
    if (Observer()) Observer()(path);
    // Both values come from the last registry copy. Single-window mode with no viewer listed falls
    // through to a new process.
    if (c.windowCount > 0 && c.singleWindow) {
        HandWorkToRunningViewer(c, path, c.settings.styleName);
        return;
    }
    ClearHandOverFlag(c);
    LaunchViewerWithWork(c.viewerPath, path, u"", 0, c.settings.styleName);
}

} // namespace catalogue
