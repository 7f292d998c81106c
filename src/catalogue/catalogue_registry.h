// The catalogue windows in the viewer's registry InstanceMap: one cell per window kind (so one index and
// one bookshelf window run at a time; a cell whose window's process is gone is free again), the viewer
// windows for the Window menu, the notifications when windows come and go, the hand-over of a work to a
// running viewer and the starts of the viewer, the search program and the catalogue itself. Every
// registry access holds "REKTAVIEWER_INIT_MUTEX" only while it copies in or out.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "catalogue/catalogue_context.h"
#include "settings/work_folder.h"

namespace catalogue {

inline constexpr uint32_t kRefreshCatalogueListMessage = 32853;
inline constexpr uint32_t kRepaintCatalogueMessage = 32854;
inline constexpr uint32_t kDownloadFolderMovedMessage = 32855;

// 0 when the window may run; otherwise the running window of the same kind (this one closes).
platform::WindowHandle RegisterCatalogueWindow(CatalogueContext& context, platform::WindowHandle window);
void UnregisterCatalogueWindow(CatalogueContext& context, platform::WindowHandle window);
void ClearCatalogueWindowCells(CatalogueContext& context);
void ReadWindowRegistry(CatalogueContext& context);
void BringListedWindowForward(CatalogueContext& context, int index);
void NotifyRegisteredWindows(CatalogueContext& context, uint32_t message);
void NotifyOtherCatalogueWindow(CatalogueContext& context, uint32_t message);
void NotifyCatalogueWindowsClosed(CatalogueContext& context);
void HandWorkToRunningViewer(CatalogueContext& context, std::u16string_view path, std::u16string_view style);
void ClearHandOverFlag(CatalogueContext& context);

// Program starts (argument arrays; the child is waited for until its loop runs, at most 10 s, and is
// reaped when it ends). False when it could not be started.
bool LaunchViewerWithWork(std::u16string_view viewerPath, std::u16string_view path, std::u16string_view extra,
                          int16_t charSelect, std::u16string_view style);
bool LaunchViewerScrapbook(std::u16string_view viewerPath);
bool LaunchGrepProgram(std::u16string_view grepPath);
bool StartCatalogueProgram(std::u16string_view programPath, int16_t mode);
// Collects the children that have ended; returns how many are still running.
int ReapStartedPrograms();

// A work handed to the viewer: to the first listed viewer window in single-window mode, else to a new
// viewer process.
void OpenWorkInViewer(CatalogueContext& context, std::u16string_view path);
// Whether a registered viewer window shows a document from the folder (read from the registry at each
// question), so that unpacking a work never empties a folder a viewer reads from.
settings::FolderInUse CatalogueFolderInUse(CatalogueContext& context);
// Told of every work handed to the viewer (headless runs and tests watch with it); null: nobody.
void SetOpenedWorkObserver(std::function<void(std::u16string_view path)> observer);

} // namespace catalogue
