#include "grep/archive_expansion.h"

#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "settings/archive_extract.h"

namespace grep {

namespace {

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

int ExpandZipArchive(std::u16string_view archivePath, std::u16string_view targetFolder) {
    size_t slash = archivePath.rfind(u'/');
    std::u16string_view name =
        slash == std::u16string_view::npos ? archivePath : archivePath.substr(slash + 1);
    size_t dot = name.rfind(u'.');
    if (dot != std::u16string_view::npos) name = name.substr(0, dot);
    const std::u16string target = Join(targetFolder, name);
    if (!platform::IsDirectory(target) && !platform::CreateDirectories(target)) return 0;
    settings::ZipArchive archive(archivePath);
    if (archive.get()) settings::ExtractArchiveEntries(archive.get(), 1, target);
    return 0;
}

int ExpandZipFilesInTree(std::u16string_view workFolder, std::u16string_view searchFolder, bool subfolders,
                         const ExpansionControl& control) {
    auto entries = platform::ListDirectory(searchFolder);
    if (!entries) return 0;
    for (const platform::DirEntry& e : *entries) {
        if (control.waitWhilePaused) control.waitWhilePaused();
        if (control.aborted && control.aborted()) return 0;
        if (e.isDirectory) {
            if (!subfolders) continue;
            const std::u16string work = Join(workFolder, e.name);
            if (!platform::IsDirectory(work)) platform::CreateDirectory(work);
            ExpandZipFilesInTree(work, Join(searchFolder, e.name), true, control);
        } else if (IsZipName(e.name)) {
            const std::u16string path = Join(searchFolder, e.name);
            if (control.expanding) control.expanding(path);
            ExpandZipArchive(path, workFolder);
        }
    }
    return 1;
}

} // namespace grep
