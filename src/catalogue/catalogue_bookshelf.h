// What the catalogue list does with works: the click on a row (open or close an author, check marks,
// narrow to one author, open a work), the downloads into the bookshelf folder, deleting and opening the
// checked works, the naming of downloaded files, and moving the download folder. Works whose copyright is
// in force ("あり") are never downloaded; they are read from their web page when they have one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/catalogue_context.h"
#include "catalogue/catalogue_list.h"

namespace catalogue {

// The download folder's author folder (created) and file name. Characters no file name may hold become
// "□" in both, and an author folder of dots only becomes "□", so no catalogue text leads outside the
// folder. Empty when the author folder cannot be made; madeFolder (may be null) tells that it was made now.
std::u16string BuildDownloadFilePath(std::u16string_view folder, std::u16string_view authorNameF,
                                     std::u16string_view authorNameS, std::u16string_view productName,
                                     std::u16string_view productNameSub, std::u16string_view zipUrl,
                                     std::u16string_view copyRight, bool* madeFolder = nullptr);
// A file the bookshelf names, inside the download folder once resolved.
struct FolderFile {
    std::u16string path;      // under the download folder's real path
    bool inSubfolder = false; // below an author folder, not in the download folder itself
};
// The file when stored names one inside folder: it begins with folder, has no empty, "." or ".." part,
// and every part that exists is a real folder (the last one a plain file), never a link. Nothing else.
std::optional<FolderFile> FileInsideDownloadFolder(std::u16string_view stored, std::u16string_view folder);
bool CopyrightInForce(const CatalogueRow& row);
// An htmlUrl counts only when it is an http or https address.
bool HasWebPage(const CatalogueRow& row);
// Downloads the row's zipUrl to path (a new path in the download folder when absent) and records it
// when it came whole as an archive holding a text; the catalogue must be open. A path outside the
// download folder is refused with a box. 0 on success, else the download's code after
// "ダウンロードエラー" (or after the box of a cancel or a refused path).
int DownloadWork(CatalogueListModel& model, platform::WindowHandle window, CatalogueRow& row,
                 std::optional<std::u16string>& path);
void DownloadCheckedWorks(CatalogueListModel& model, platform::WindowHandle window);
void OpenCheckedWorks(CatalogueListModel& model, platform::WindowHandle window);
// Returns the number of works deleted; scroll[1] keeps the view on the same row when it is left.
int DeleteCheckedWorks(CatalogueListModel& model, platform::WindowHandle window, CatalogueQueryState& state,
                       int32_t scroll[2]);
// 0 a divider grabbed, 1 a work opened or refused, 2 nothing or a check mark, 10 an author opened or
// closed, 11 the list shows one author. redrawRect (left, top, right, bottom) is what to draw again.
int16_t HandleCatalogueRowClick(CatalogueListModel& model, platform::WindowHandle window, int32_t x, int32_t y,
                                const int32_t scroll[2], int32_t redrawRect[4], CatalogueQueryState& state);
// 1 when the whole tree was copied.
int CopyFolderTree(std::u16string_view source, std::u16string_view target);
// Applies the settings dialog's result (edited, accepted) against the window's settings: 0 nothing (or
// refused), 1 a reading switch, 2 the font, 3 anything else; moved tells that the downloads were moved and
// the paths must be relinked.
int ApplyDownloadFolderChange(platform::WindowHandle window, CatalogueContext& context,
                              const CatalogueSettings& edited, bool accepted, bool& moved);

} // namespace catalogue
