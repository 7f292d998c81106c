// Extraction of ZIP archives (texts with their images, EPUB books) into a target folder, through
// minizip. Entry names flagged UTF-8 are read as UTF-8, others as CP932; a name holding ':' or one that
// would lead outside the target folder is skipped; existing files are never overwritten and links are
// never followed; every file gets the entry's date and time. Other names: ExtractZipEntries.
#pragma once

#include <string>
#include <string_view>

#include <unzip.h>

namespace settings {

// An archive opened for reading; closed (with any open entry) when it goes.
class ZipArchive {
public:
    // Nothing opened (get() null) when the file cannot be read as an archive.
    explicit ZipArchive(std::u16string_view path);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;
    unzFile get() const { return file_; }

private:
    unzFile file_ = nullptr;
};

// Extracts every entry from the current one (the first after opening) in archive order into the target
// folder (empty: the current directory). allFiles 0 takes only .txt, .png, .jpg, .gif, .bmp and .jpeg
// files (any case); 1 takes everything and reads an unflagged name that is valid UTF-8 as UTF-8 (books).
// The walk stops at the first entry that fails; returns 0.
int ExtractArchiveEntries(unzFile archive, int allFiles, std::u16string_view targetFolder = {});
// Extracts the current entry: 0 (also for a skipped entry), or minizip's code (-1 a write failed,
// -104 internal error).
int ExtractArchiveEntry(unzFile archive, int allFiles, std::u16string_view targetFolder = {});
// The path of name inside folder when it stays inside (".." parts resolved without the file system,
// '\' read as a separator); false for names that leave it, are absolute or hold ':'.
bool JoinArchivePath(std::u16string_view folder, std::u16string_view name, std::u16string* joined = nullptr);
// An entry's name as text: UTF-8 when flagged and valid, else CP932.
std::u16string DecodeEntryName(std::string_view raw, bool utf8Flag);

} // namespace settings
