// Extraction of ZIP archives (texts with their images, EPUB books) into a target folder, through
// minizip. Entry names flagged UTF-8 are read as UTF-8, others as CP932; a name holding ':' or one that
// would lead outside the target folder is skipped; existing files are never overwritten and links are
// never followed; every file gets the entry's date and time. An entry whose data fails its check (CRC,
// a read error, more data than it declares) or cannot be written whole leaves no file behind, and the
// extraction stops at a total size cap. Other names: ExtractZipEntries.
#pragma once

#include <cstdint>
#include <functional>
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

// The whole extraction's cap: 1 GiB, and never more than half of the free space of the target folder.
inline constexpr uint64_t kMaxExtractedBytes = uint64_t{1} << 30;
// The result of an entry refused by the cap (it wrote nothing; the walk stops).
inline constexpr int kEntryOverLimit = -1000;

// What an extraction did beside the files it wrote.
struct ExtractionReport {
    int damaged = 0;  // entries whose data was bad or could not be written: deleted, the walk stopped
    int refused = 0;  // entries the cap refused: not written, the walk stopped
    int lastCode = 0; // the minizip code of the last damaged entry
    uint64_t written = 0;
    uint64_t limit = 0; // the cap in force; a caller may set a lower one before the walk
    // When set, an entry larger than this is passed over unwritten (nothing would read it), and the
    // walk goes on.
    uint64_t entryLimit = 0;
    int oversized = 0; // entries passed over so
    // When set, only the entries whose decoded name it accepts are taken (the others are skipped as
    // unwanted, without a word); a caller sets it before the walk.
    std::function<bool(std::u16string_view name)> wanted;
};

uint64_t ExtractionLimit(std::u16string_view targetFolder);

// The allFiles value of a catalogue archive: only .csv files, and an existing plain file of the same name
// is replaced.
inline constexpr int kExtractCsvReplacing = 2;

// Extracts every entry from the current one (the first after opening) in archive order into the target
// folder (empty: the current directory). allFiles 0 takes only .txt, .png, .jpg, .gif, .bmp and .jpeg
// files (any case); 1 takes everything and reads an unflagged name that is valid UTF-8 as UTF-8 (books);
// kExtractCsvReplacing takes .csv files only and replaces existing ones.
// The walk stops at the first entry that fails; returns 0. report (may be null) receives what was damaged
// or refused.
int ExtractArchiveEntries(unzFile archive, int allFiles, std::u16string_view targetFolder = {},
                          ExtractionReport* report = nullptr);
// Extracts the current entry: 0 (also for a skipped entry), minizip's code (-1 a write failed, -104
// internal error, -105 the data fails its CRC) or kEntryOverLimit. Without a report the cap is computed
// for this entry alone.
int ExtractArchiveEntry(unzFile archive, int allFiles, std::u16string_view targetFolder = {},
                        ExtractionReport* report = nullptr);
// The path of name inside folder when it stays inside (".." parts resolved without the file system,
// '\' read as a separator); false for names that leave it, are absolute or hold ':'.
bool JoinArchivePath(std::u16string_view folder, std::u16string_view name, std::u16string* joined = nullptr);
// An entry's name as text: UTF-8 when flagged and valid, else CP932.
std::u16string DecodeEntryName(std::string_view raw, bool utf8Flag);

} // namespace settings
