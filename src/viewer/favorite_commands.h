// The favourites and the access history as the main window sees them (favorite_commands.cpp).
#pragma once

#include <cstdint>

#include "viewer/main_window.h"

namespace viewer {

// The favourites manager and its window made with the main window (the window into the fourth modeless
// slot, shown by the Favorite switch), and the serial-file folders' manager; DestroyFavorites frees the
// first, the window's teardown the second last of all.
void CreateFavorites(MainWindowState& s);
void DestroyFavorites(MainWindowState& s);
// After every layout: the managers follow the shown document and the favourites window shows it.
void SyncFavorites(MainWindowState& s);
// After every change of the visible pages: the positions into the manager, the window's percentage.
void FollowVisiblePages(MainWindowState& s);
// Shows or hides the window by the shared Favorite switch, with the menu check.
void ShowFavoritesBySwitch(MainWindowState& s);
// The favourites' messages (32825, 32847, 32869, 32871, 32873 to 32877) and the folders' position store
// (32894); -1 for any other.
intptr_t OnFavoriteMessage(MainWindowState& s, uint32_t msg, uintptr_t wParam, intptr_t lParam);
// Command 40302 "アクセス履歴(&A)…".
void RunAccessHistoryCommand(MainWindowState& s);
// At close with AutoRemoveF on: keeps the newest AutoRemoveCount entries, sparing favourites.
void TrimHistoryAtClose(MainWindowState& s);

} // namespace viewer
