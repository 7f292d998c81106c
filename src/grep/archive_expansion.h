// Expansion of the ZIP archives of a searched folder tree into the run's work folder: an archive
// F/A/B/name.zip (any case) goes to W/A/B/name/ (subfolders only with the subfolder option), every entry
// whatever its extension, keeping its folders; existing files are never overwritten and entries that would
// leave the target are skipped. No current folder is changed.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace grep {

struct ExpansionControl {
    std::function<bool()> aborted;                      // ends the walk at the next entry
    std::function<void()> waitWhilePaused;              // called before each entry
    std::function<void(std::u16string_view)> expanding; // the archive being expanded ("解凍中")
};

// 1 when the folder was walked to its end, 0 when it cannot be listed or the run was aborted.
int ExpandZipFilesInTree(std::u16string_view workFolder, std::u16string_view searchFolder, bool subfolders,
                         const ExpansionControl& control);
// Expands one archive into target/<its name up to the last dot>; 0.
int ExpandZipArchive(std::u16string_view archivePath, std::u16string_view targetFolder);

} // namespace grep
