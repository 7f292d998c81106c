// Expansion of the ZIP archives of a searched folder tree into the run's work folder: an archive
// F/A/B/name.zip (any case) goes to W/A/B/name/ (subfolders only with the subfolder option), every entry
// whatever its extension, keeping its folders; existing files are never overwritten and entries that would
// leave the target are skipped. No current folder is changed.
#pragma once

#include <cstdint>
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

// What a run's expansions may write together: the first archive's cap (1 GiB at most, half the free
// space), or a lower limit a caller sets; every archive after takes what the ones before left.
struct ExpansionBudget {
    uint64_t limit = 0; // 0: set from the work folder at the first archive
    uint64_t written = 0;
};

struct ExpansionControl {
    std::function<bool()> aborted;                      // ends the walk at the next entry
    std::function<void()> waitWhilePaused;              // called before each entry
    std::function<void(std::u16string_view)> expanding; // the archive being expanded ("解凍中")
    // Called after each archive's expansion.
    std::function<void(std::u16string_view archive, const ArchiveExpansion&)> expanded;
    // The run's budget; what is past it is refused entry by entry and counted as passed over.
    ExpansionBudget* budget = nullptr;
};

// 1 when the folder was walked to its end, 0 when it cannot be listed or the run was aborted.
int ExpandZipFilesInTree(std::u16string_view workFolder, std::u16string_view searchFolder, bool subfolders,
                         const ExpansionControl& control);
// Expands one archive into target/<its name up to the last dot>; 0. An entry that fails is passed over
// and the entries after it are still expanded. Without a budget the archive has a cap of its own.
int ExpandZipArchive(std::u16string_view archivePath, std::u16string_view targetFolder,
                     ArchiveExpansion* outcome = nullptr, ExpansionBudget* budget = nullptr);

// The file of a hit row, ready to be opened: a file that has gone since its run (one expanded from an
// archive, whose folder was emptied) is expanded again from its archive, given as pairs of expansion
// folder and archive path. Empty when the file is not there and cannot be made again.
std::u16string RestoreHitFile(std::u16string_view path,
                              const std::vector<std::pair<std::u16string, std::u16string>>& expansions);

} // namespace grep
