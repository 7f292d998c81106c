// Expansion of the ZIP archives of a searched folder tree into the run's work folder: an archive
// F/A/B/name.zip (any case) goes to W/A/B/name/ (subfolders only with the subfolder option), every entry
// whatever its extension, keeping its folders; existing files are never overwritten and entries that would
// leave the target are skipped. No current folder is changed.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace grep {

// Where one archive went and what its expansion passed over.
struct ArchiveExpansion {
    std::u16string folder;
    bool opened = false;
    int skippedEntries = 0; // damaged, refused by the size cap, or lost to a broken directory
};

struct ExpansionControl {
    std::function<bool()> aborted;                      // ends the walk at the next entry
    std::function<void()> waitWhilePaused;              // called before each entry
    std::function<void(std::u16string_view)> expanding; // the archive being expanded ("解凍中")
    // Called after each archive's expansion.
    std::function<void(std::u16string_view archive, const ArchiveExpansion&)> expanded;
};

// 1 when the folder was walked to its end, 0 when it cannot be listed or the run was aborted.
int ExpandZipFilesInTree(std::u16string_view workFolder, std::u16string_view searchFolder, bool subfolders,
                         const ExpansionControl& control);
// Expands one archive into target/<its name up to the last dot>; 0. An entry that fails is passed over
// and the entries after it are still expanded.
int ExpandZipArchive(std::u16string_view archivePath, std::u16string_view targetFolder,
                     ArchiveExpansion* outcome = nullptr);

// The file of a hit row, ready to be opened: a file that has gone since its run (one expanded from an
// archive, whose folder was emptied) is expanded again from its archive, given as pairs of expansion
// folder and archive path. Empty when the file is not there and cannot be made again.
std::u16string RestoreHitFile(std::u16string_view path,
                              const std::vector<std::pair<std::u16string, std::u16string>>& expansions);

} // namespace grep
