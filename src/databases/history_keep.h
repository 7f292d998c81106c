// What the history trimming spares when AutoRemoveFavoriteF is on: the favourites with their link
// entries, and the texts of the registered serial-file folders. The check is opened after the history's
// mutex is taken and takes the favourites' mutex, then the folders'; it releases them in reverse order
// before the history's is released.
#pragma once

#include <memory>

#include "databases/access_history.h"
#include "databases/favorites_store.h"
#include "databases/folder_store.h"

namespace databases {

// `folders` may be null: then no text of a folder is known.
std::unique_ptr<HistoryKeepScope> MakeRegisteredKeepScope(FavoritesManager& favorites, FolderManager* folders,
                                                          platform::WindowHandle owner);

} // namespace databases
