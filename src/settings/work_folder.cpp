/*
 * Turns a zip archive into a list of text files on disk. UnpackZipToTemp reduces the archive's
 * name to a folder name, has PrepareUnpackFolder create or empty that subfolder, extracts into it
 * and lists what the walk finds there. State between calls lives on disk: the markers that
 * PrepareUnpackFolder writes or deletes as it hands out a folder tell UsualWorkPath later whether
 * a trailing number may be dropped, so folders and markers have to change together.
 */
#include "settings/work_folder.h"

#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "platform/fs/runtime_folder.h"
#include "settings/app_settings.h"
#include "settings/archive_extract.h"
#include "settings/error_box.h"
#include "settings/paths.h"

namespace settings {
namespace {

constexpr int kMaxSuffix = 1000;
constexpr int kPlaceDamagedArchive = 2190, kPlaceArchiveTooLarge = 2191;
constexpr char16_t kSuffixMark = u'~';
// Beside the unpacked folders: one empty file per folder whose "~N" the unpack added, so that an
// archive whose own name ends in "~2" is not taken for one.
constexpr std::u16string_view kSuffixedFolderList = u".suffixed";

std::u16string SuffixMarker(std::u16string_view parent, std::u16string_view sub) {
    return std::u16string(parent) + u"/" + std::u16string(kSuffixedFolderList) + u"/" + std::u16string(sub);
}

// Keeps the marker in step with the folder just handed out. Deleting matters when a.zip once got
// a~2 and a~2.zip now takes that folder under its own name: with the old marker left,
// UsualWorkPath would shorten its paths to a.
void MarkSuffixed(std::u16string_view parent, std::u16string_view sub, bool suffixed) {
    const std::u16string marker = SuffixMarker(parent, sub);
    if (!suffixed) {
        platform::DeleteFile(marker);
        return;
    }
    const std::u16string list = std::u16string(parent) + u"/" + std::u16string(kSuffixedFolderList);
    if (!platform::IsDirectory(list)) platform::CreateDirectory(list);
    platform::WriteNewFile(marker, {}, false);
}

// Empties the folder for a new archive, or tells that it cannot be used.
bool PrepareSubfolder(const std::u16string& folder, const FolderInUse& inUse) {
    if (!platform::PathExists(folder)) return platform::CreateDirectory(folder);
    if (!platform::IsDirectory(folder)) return false;
    // An empty inUse means no check, as calling an empty std::function would throw. The question
    // comes before the deletion, so a folder in use keeps its files.
    if (inUse && inUse(folder)) return false;
    // An earlier archive of the same name left its texts here: start from an empty folder.
    DeleteFolderTree(folder);
    return platform::CreateDirectory(folder);
}

} // namespace

std::u16string PrepareUnpackFolder(std::u16string_view parent, std::u16string_view name,
                                   const FolderInUse& inUse,
                                   std::initializer_list<std::u16string_view> reserved) {
    // The marker list's own name counts as reserved: .suffixed.zip goes to .suffixed~2 and leaves
    // the markers alone.
    bool taken = platform::EqualsNoCase(name, kSuffixedFolderList);
    for (std::u16string_view r : reserved)
        taken = taken || platform::EqualsNoCase(name, r);
    const std::u16string base = std::u16string(parent) + u"/" + std::u16string(name);
    // For a reserved name the test stops at taken, so PrepareSubfolder does not get to empty that
    // folder.
    if (!taken && PrepareSubfolder(base, inUse)) {
        MarkSuffixed(parent, name, false);
        return base;
    }
    // Whatever made a candidate unusable, the next number is tried: 2 to 1000, so 999 candidates
    // before the empty result.
    for (int n = 2; n <= kMaxSuffix; ++n) {
        const std::u16string suffix = kSuffixMark + platform::ToU16(n);
        std::u16string sub = base + suffix;
        if (PrepareSubfolder(sub, inUse)) {
            MarkSuffixed(parent, std::u16string(name) + suffix, true);
            return sub;
        }
    }
    return {};
}

std::u16string WorkFolder() {
    std::u16string temp = platform::TempPath();
    if (temp.empty()) return {};
    return temp + u"RektaViewer";
}

int UnpackZipToTemp(std::u16string_view archivePath, std::vector<std::u16string>& textFiles,
                    const FolderInUse& inUse, ExtractionReport* report) {
    // Cleared before the first return, so a failure leaves no paths of an earlier archive.
    textFiles.clear();
    std::u16string work = WorkFolder();
    if (work.empty()) return 0;
    if (!platform::IsDirectory(work)) platform::CreateDirectory(work);

    std::u16string folder, name;
    SplitFolderAndName(archivePath, folder, name);
    // Only the last extension goes: a.b.zip gives a.b.
    size_t dot = name.rfind(u'.');
    if (dot != std::u16string::npos) name.resize(dot);
    if (name.empty()) name = u"archive"; // ".zip": never unpack into the work folder itself

    const std::u16string sub = PrepareUnpackFolder(work, name, inUse, {kBookFolderName, kWebCacheFolderName});
    int count = 0;
    if (!sub.empty()) {
        ZipArchive archive(archivePath);
        ExtractArchiveEntries(archive.get(), 0, sub, report);
        FindFirstTextFile(sub + u"/", count, textFiles);
    }
    // Reached even when no subfolder could be prepared.
    if (!folder.empty()) platform::SetCurrentDirectory(folder);
    return count;
}

// Damage takes precedence: with both counts above zero only the damage box appears. Refused
// entries alone show their box but return false, so the texts that did fit can still be opened.
bool ReportUnpackFailures(platform::WindowHandle owner, const ExtractionReport& report) {
    if (report.damaged > 0) {
        ShowErrorBox(owner, u"ZIPファイルが壊れています", kPlaceDamagedArchive, report.lastCode);
        return true;
    }
    if (report.refused > 0)
        ShowErrorBox(owner, u"ZIPファイルが大きすぎるため展開できません", kPlaceArchiveTooLarge,
                     static_cast<int64_t>(report.limit));
    return false;
}

// Cuts the suffix out of the first folder below the work folder: a~2/b/c.txt becomes a/b/c.txt.
// The last mark counts, so a~2~3 gives a~2.
std::u16string UsualWorkPath(std::u16string_view path) {
    std::u16string work = WorkFolder();
    // The slash in the prefix keeps a sibling folder such as RektaViewer2 from matching.
    if (work.empty() || !path.starts_with(work + u"/")) return std::u16string(path);
    size_t start = work.size() + 1;
    size_t end = path.find(u'/', start);
    std::u16string_view sub =
        path.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start);
    size_t mark = sub.rfind(kSuffixMark);
    if (mark == std::u16string_view::npos || mark == 0 || mark + 1 == sub.size()) return std::u16string(path);
    // The name alone cannot tell an added suffix from an archive's own ~2; the marker decides.
    if (!platform::PathExists(SuffixMarker(work, sub))) return std::u16string(path);
    for (char16_t c : sub.substr(mark + 1))
        if (c < u'0' || c > u'9') return std::u16string(path);
    std::u16string out(path.substr(0, start + mark));
    if (end != std::u16string_view::npos) out += path.substr(end);
    return out;
}

bool FindFirstTextFile(std::u16string_view folder, int& count, std::vector<std::u16string>& textFiles) {
    return FindFilesBySuffix(folder, u".txt", count, textFiles);
}

// count is the caller's running total and is not reset here, so the limit holds across all the
// recursive calls; false passes up through them and ends the walk.
bool FindFilesBySuffix(std::u16string_view folder, std::u16string_view suffix, int& count,
                       std::vector<std::u16string>& textFiles) {
    std::u16string base(folder);
    if (!base.empty() && base.back() == u'*') base.pop_back();
    auto entries = platform::ListDirectory(base.empty() ? u"." : std::u16string_view(base));
    // A folder that cannot be listed counts as finished, so the walk goes on with its siblings.
    if (!entries) return true;
    for (const platform::DirEntry& e : *entries) {
        std::u16string path = base + e.name;
        // Skipping links keeps the walk inside the folder and out of cycles.
        if (e.isLink) continue;
        if (e.isDirectory) {
            if (!FindFilesBySuffix(path + u"/", suffix, count, textFiles)) return false;
            continue;
        }
        // The strict comparison leaves out a file named just .txt.
        bool wanted = e.name.size() > suffix.size() && platform::EndsWithNoCase(e.name, suffix);
        if (!wanted || path.size() >= kPathCapacity) continue;
        textFiles.push_back(path);
        if (++count >= kMaxTextFiles) return false;
    }
    return true;
}

// Takes the marker list, the books' folder and the download cache along with the unpacked
// archives.
bool ClearTempFolder() {
    std::u16string work = WorkFolder();
    return !work.empty() && DeleteFolderTree(work);
}

// Works from the leaves up, since a directory must be empty to be removed. Results for the
// children are not collected: one that stays behind makes the final RemoveDirectory fail, and that
// reaches the caller as false.
bool DeleteFolderTree(std::u16string_view folder) {
    if (!platform::IsDirectory(folder)) {
        // A link (or a file) in place of the folder is removed itself, never what it points to.
        return platform::PathExists(folder) && platform::DeleteFile(folder);
    }
    if (auto entries = platform::ListDirectory(folder)) {
        for (const platform::DirEntry& e : *entries) {
            std::u16string path = std::u16string(folder) + u"/" + e.name;
            if (e.isDirectory)
                DeleteFolderTree(path);
            else
                platform::DeleteFile(path);
        }
    }
    return platform::RemoveDirectory(folder);
}

} // namespace settings
