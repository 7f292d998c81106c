/*
 * Unpacks the ZIP archives found under a folder into a work folder that mirrors it, and can unpack
 * one again when a file from it has gone. ExpandZipFilesInTree walks the tree and calls
 * ExpandZipArchive for each archive; RestoreHitFile calls the same function, working back from an
 * expansion folder. One ExpansionBudget, passed by pointer, carries the bytes written from archive
 * to archive.
 */
#include "grep/archive_expansion.h"

#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "settings/archive_extract.h"

namespace grep {

namespace {

// A file named just ".zip" is refused, as it would leave no name for its folder.
bool IsZipName(std::u16string_view name) {
    return name.size() > 4 && platform::EndsWithNoCase(name, u".zip");
}

std::u16string Join(std::u16string_view folder, std::u16string_view name) {
    std::u16string p(folder);
    if (p.empty() || p.back() != u'/') p += u'/';
    p += name;
    return p;
}

} // namespace

// Returns 0 on every path, so the result is read from outcome. Its folder is set even when the
// archive cannot be opened, and the target folder may then stand empty.
int ExpandZipArchive(std::u16string_view archivePath, std::u16string_view targetFolder,
                     ArchiveExpansion* outcome, ExpansionBudget* budget) {
    ArchiveExpansion own;
    if (!outcome) outcome = &own;
    *outcome = ArchiveExpansion{};
    size_t slash = archivePath.rfind(u'/');
    std::u16string_view name =
        slash == std::u16string_view::npos ? archivePath : archivePath.substr(slash + 1);
    size_t dot = name.rfind(u'.');
    if (dot != std::u16string_view::npos) name = name.substr(0, dot);
    const std::u16string target = Join(targetFolder, name);
    outcome->folder = target;
    if (!platform::IsDirectory(target) && !platform::CreateDirectories(target)) return 0;
    settings::ZipArchive archive(archivePath);
    unz_global_info64 global{};
    if (!archive.get() || unzGetGlobalInfo64(archive.get(), &global) != UNZ_OK) return 0;
    outcome->opened = true;
    ExpansionBudget archiveOnly;
    if (!budget) budget = &archiveOnly;
    if (budget->limit == 0) budget->limit = settings::ExtractionLimit(target);
    settings::ExtractionReport report;
    report.limit = budget->limit;
    // Starting from what earlier archives wrote makes the limit a shared one; the new total goes
    // back into budget after the loop.
    report.written = budget->written;
    // Unlike a book's extraction, one bad entry does not end the archive: every entry after it is
    // still a text to search.
    for (ZPOS64_T i = 0; i < global.number_entry; ++i) {
        if (settings::ExtractArchiveEntry(archive.get(), 1, target, &report) != UNZ_OK)
            ++outcome->skippedEntries;
        if (i + 1 < global.number_entry && unzGoToNextFile(archive.get()) != UNZ_OK) {
            // The directory itself is broken: the entries after this one cannot be found.
            outcome->skippedEntries += static_cast<int>(global.number_entry - i - 1);
            break;
        }
    }
    budget->written = report.written;
    return 0;
}

int ExpandZipFilesInTree(std::u16string_view workFolder, std::u16string_view searchFolder, bool subfolders,
                         const ExpansionControl& control) {
    auto entries = platform::ListDirectory(searchFolder);
    if (!entries) return 0;
    for (const platform::DirEntry& e : *entries) {
        // The pause comes first, so an abort asked for during it is seen before any more work.
        if (control.waitWhilePaused) control.waitWhilePaused();
        if (control.aborted && control.aborted()) return 0;
        if (e.isDirectory) {
            if (!subfolders) continue;
            const std::u16string work = Join(workFolder, e.name);
            if (!platform::IsDirectory(work)) platform::CreateDirectory(work);
            // The result is not read: a subfolder that cannot be listed is passed over and the
            // walk goes on.
            ExpandZipFilesInTree(work, Join(searchFolder, e.name), true, control);
        } else if (IsZipName(e.name)) {
            const std::u16string path = Join(searchFolder, e.name);
            if (control.expanding) control.expanding(path);
            ArchiveExpansion outcome;
            ExpandZipArchive(path, workFolder, &outcome, control.budget);
            if (control.expanded) control.expanded(path, outcome);
        }
    }
    return 1;
}

std::u16string RestoreHitFile(std::u16string_view path,
                              const std::vector<std::pair<std::u16string, std::u16string>>& expansions) {
    if (platform::IsRegularFile(path)) return std::u16string(path);
    for (const auto& [folder, archive] : expansions) {
        // The separator test keeps folder /w/a from matching /w/ab/x, and the size test before it
        // keeps the index in range.
        if (path.size() <= folder.size() + 1 || path.substr(0, folder.size()) != folder ||
            path[folder.size()] != u'/')
            continue;
        const size_t slash = folder.rfind(u'/');
        if (slash == std::u16string::npos) continue;
        platform::CreateDirectories(folder.substr(0, slash));
        // ExpandZipArchive adds the archive's name itself, so it gets the parent: for folder
        // /w/A/name and archive name.zip it is given /w/A and fills /w/A/name again.
        ExpandZipArchive(archive, std::u16string_view(folder).substr(0, slash));
        if (platform::IsRegularFile(path)) return std::u16string(path);
    }
    return {};
}

} // namespace grep
