// The work folder of unpacked archives (the temporary folder + "RektaViewer"): each archive of texts is
// unpacked into a subfolder named after the archive, and its text files are listed for the viewer.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/handles.h"

namespace settings {

struct ExtractionReport;

inline constexpr int kMaxTextFiles = 50;

// The work folder (no trailing '/'); empty when the temporary folder is unusable.
std::u16string WorkFolder();

// Asks whether a registered window shows a document inside the folder.
using FolderInUse = std::function<bool(std::u16string_view folder)>;

// The folder parent/name made ready for a new archive: created, or emptied unless inUse says a window
// shows a document from it; such a folder, or a name equal without case to one of `reserved`, moves the
// archive to name~2, name~3 … (inUse is asked for each). Empty when no folder can be used.
std::u16string PrepareUnpackFolder(std::u16string_view parent, std::u16string_view name, const FolderInUse& inUse,
                                   std::initializer_list<std::u16string_view> reserved = {});
// The books' folder and the download cache inside the work folder; an archive of texts never takes their
// names.
inline constexpr std::u16string_view kBookFolderName = u"ePub";
inline constexpr std::u16string_view kWebCacheFolderName = u"Web";

// Unpacks the archive's texts and images into the work folder's subfolder named after the archive's
// file name without its extension, and lists up to 50 text files in it (the first is the document to
// show); returns their number. An existing subfolder is emptied first unless inUse says a window shows
// a document from it; then the archive goes to the same name with a numeric suffix ("name~2", ...).
// Ends with the archive's own folder as the current directory. report (may be null) tells of damaged
// entries and of entries the size cap refused; a damaged entry leaves no file to be listed.
int UnpackZipToTemp(std::u16string_view archivePath, std::vector<std::u16string>& textFiles,
                    const FolderInUse& inUse = {}, ExtractionReport* report = nullptr);
// Tells the user of what an unpacking could not extract: damaged entries ("ZIPファイルが壊れています",
// place 2190, the minizip code) and entries over the size cap ("ZIPファイルが大きすぎるため展開できません",
// place 2191). True when the archive is damaged and none of it may be opened.
bool ReportUnpackFailures(platform::WindowHandle owner, const ExtractionReport& report);
// The path a document of the work folder is known by (history, favourites): the path with the
// subfolder's numeric suffix removed. Other paths are returned unchanged.
std::u16string UsualWorkPath(std::u16string_view path);

// Depth-first walk in name order (without case) of folder (ending in '/'): each file ending in .txt is
// appended as folder + name. Stops everywhere once 50 are listed (result false); true otherwise.
bool FindFirstTextFile(std::u16string_view folder, int& count, std::vector<std::u16string>& textFiles);

// The same walk for the files whose names end in suffix (any case) after at least one unit.
bool FindFilesBySuffix(std::u16string_view folder, std::u16string_view suffix, int& count,
                       std::vector<std::u16string>& files);

// Removes the whole work folder.
bool ClearTempFolder();
// Removes a folder and everything in it; links are removed themselves and never followed. False when
// something could not be removed.
bool DeleteFolderTree(std::u16string_view folder);

} // namespace settings
