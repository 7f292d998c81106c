// The favourites window 1091 "お気に入り": a modeless dialog created hidden with the window's
// FavoritesManager as its parameter, shown and hidden by the main window, destroyed with the manager.
// It registers the shown document (or the browsed favourite), lists the favourites with their reading
// progress and the link entries of the current one, deletes, opens and sorts, and runs the group dialogs.
// Its statements open Favorite.db without the mutex.
#pragma once

#include <cstdint>

#include "databases/favorites_store.h"
#include "platform/base/handles.h"

namespace databases {

inline constexpr uintptr_t kFavoriteClickTimer = 1;
inline constexpr uint32_t kFavoriteClickDelayMs = 500;

intptr_t FavoritesWindowProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam);

// Inserts group 1, resets the manager from its AppSettings, creates the window hidden (its handle also
// into *slot) and fills its list. True when the window exists.
bool ShowFavoritesWindow(FavoritesManager& m, platform::WindowHandle mainWindow, double scaleX, double scaleY,
                         platform::WindowHandle* slot);

// The commands behind the buttons, on the manager and the database (the window shows the outcome).
// Registers the target (the browsed favourite while browsing, else the shown document) with the texts
// typed; true when it was written.
bool RegisterFavorite(FavoritesManager& m, platform::WindowHandle owner, std::u16string_view title,
                      std::u16string_view author);

} // namespace databases
