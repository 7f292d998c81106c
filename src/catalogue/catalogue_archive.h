// The two kinds of archive the catalogue program unpacks into the work folder (a subfolder named after
// the archive's file name without its extension): the library's catalogue archive, of which only the CSV
// files are written (replacing those of the last update), and the archives of single works, unpacked as
// the viewer unpacks archives of texts. Also the CSV's reading into the window's TextStore.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settings/work_folder.h"
#include "text/document_file.h"

namespace catalogue {

struct CatalogueContext;
struct CatalogueProgress;

inline constexpr uint64_t kCatalogueFileLimit = uint64_t{1} << 31; // a 32-bit size
inline constexpr uint64_t kProgressFileSize = 500000;

// The folder name of an archive: the file name up to its last '.', the whole name when it has none.
std::u16string ArchiveFolderName(std::u16string_view archivePath);
// What an unpacking of the catalogue archive found beside its CSV files.
struct CatalogueUnpacking {
    bool opened = false; // the file opened as a ZIP archive
    int damaged = 0;     // entries whose data failed their check (not kept)
};
// Number of CSV files unpacked (paths in csvFiles, at most 50); ends in the archive's own folder.
// folderName names the work folder's subfolder (empty: the archive's own folder name).
int UnzipCatalogueToTemp(std::u16string_view archivePath, std::vector<std::u16string>& csvFiles,
                         std::u16string_view folderName = {}, CatalogueUnpacking* found = nullptr);
// True when the file opens as a ZIP archive holding a ".txt" entry whose data passes its check.
bool ArchiveHoldsText(std::u16string_view archivePath);
// The viewer's unpacking of an archive of texts; a folder a registered viewer reads from is kept.
int UnzipWorkToTemp(std::u16string_view archivePath, std::vector<std::u16string>& textFiles,
                    const settings::FolderInUse& inUse = {});
// 1 done (also when it existed), 0 failed.
int MakeDirectoryTree(std::u16string_view path);
void SetDocumentFilePath(text::DocumentFile& doc, std::u16string_view path);
// Copies the catalogue's [Encode] settings into the reader.
void CopyCatalogueDetectionSettings(text::DocumentFile& doc, const CatalogueContext& context);
// Well-formed UTF-8 into a new store, cut into lines as the reader's UTF-8 decoder cuts them (1024
// units, a surrogate pair never split) and the units counted; false at the first sequence that decoder
// would repair, or when a line cannot be stored (the store then holds what came before).
bool DecodeWellFormedUtf8(std::string_view bytes, text::TextStore& store, uint64_t& units);
// 0 text read, 1 empty, 2 no text, 3002 cannot open, 3003 2 GiB or more, 3004 read error, 9999 close
// request. Above 500000 bytes the progress shows "読み込み中" with Cancel disabled.
int32_t ReadCatalogueTextFile(text::DocumentFile& doc, std::u16string_view path, int32_t sampleKb,
                              CatalogueContext& context, CatalogueProgress* progress);

} // namespace catalogue
