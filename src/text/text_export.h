// Text export: records of a document written in one of twelve encodings, with an optional byte-order
// mark and a chosen line end. The page walk that collects the records comes with pagination; these
// are the file, the record cutting and the encoders it uses (also used by the scrapbook and speech files).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "text/document_file.h"

namespace text {

// Export encodings (the index of the export list).
enum : int16_t {
    kExportShiftJis = 0,
    kExportEucJp = 1,
    kExportJis = 2,
    kExportUtf8 = 3,
    kExportUtf16Le = 4,
    kExportUtf16Be = 5,
    kExportUtf7 = 6,
    kExportWindows1252 = 7,
    kExportUhc = 8,
    kExportCesu8 = 9,
    kExportUtf32Le = 10,
    kExportUtf32Be = 11,
};
// Line ends: 0 keeps the record's own break, 1 CR LF, 2 LF, 3 CR.
enum : int16_t { kLineEndKeep = 0, kLineEndCrLf = 1, kLineEndLf = 2, kLineEndCr = 3 };

inline constexpr int kExportPieceUnits = 2048;

// Appends the bytes of text in the export encoding; characters it cannot hold are substituted and
// counted. *mode carries the JIS shift state from call to call.
void EncodeExportText(int16_t encoding, std::u16string_view text, uint32_t* mode, std::string& out,
                      int64_t* substituted);
// EncodeExportText for text that holds file names (NameFromNative): a byte the name kept is written as
// that byte in the encodings that write ASCII as its bytes (Shift_JIS, EUC-JP, UTF-8, Windows-1252, UHC,
// CESU-8), so the exported path still names the file; the others get the name as it is shown
// (DisplayName).
void EncodeExportName(int16_t encoding, std::u16string_view text, uint32_t* mode, std::string& out,
                      int64_t* substituted);
// The byte-order mark of an encoding (empty for those without one, and for UTF-7 whose mark is U+FEFF
// converted in front of the first record).
std::string_view ExportByteOrderMark(int16_t encoding);

struct ExportRecord {
    size_t start, end, bodyEnd; // [start, end) with the line break from bodyEnd
};
// The records of text[from, to): each runs from the unit after the previous CR or LF to its own break
// (CR LF, CR or LF) inclusive; a last record without a break ends at to.
std::vector<ExportRecord> CutExportRecords(std::u16string_view text, size_t from, size_t to);

// Opens path buffer 3 for writing (created when missing) and writes the chosen mark. 0, or 3801-3806.
int32_t OpenExportFile(DocumentFile& doc, int32_t* lastError);
// Writes one record: its body in pieces of at most 2048 units (a surrogate pair never cut), then its
// line break as the line-end choice says. 0, or the encoding's error code 3807-3818.
int32_t WriteEncodedBlock(DocumentFile& doc, std::u16string_view text, size_t recordStart, size_t recordEnd,
                          size_t bodyEnd, bool* firstRecord, int32_t* lastError);
// Ends the file at the current position (an existing longer file loses its old tail) and closes it.
// When characters were substituted, an information box gives their count.
int32_t FinishExportFile(DocumentFile& doc, int32_t* lastError, uint64_t ownerWindow = 0);

// Closes the file after a failed write, as it is, and hides the progress.
void CloseExportFile(DocumentFile& doc);

// The start of an export: OpenExportFile, then the progress caption "出力中" and the dialog shown, before
// any percentage. 0, or OpenExportFile's code (the file closed, the dialog hidden).
int32_t BeginExport(DocumentFile& doc, int32_t* lastError);
// The rest of an export begun with BeginExport: every record of text holding a unit for which selected
// returns true is written, then the file is finished. Returns 0 or an error code; *records counts the
// records written.
int32_t WriteExportRecords(DocumentFile& doc, std::u16string_view text,
                           const std::function<bool(size_t)>& selected, int32_t* records, int32_t* lastError,
                           uint64_t ownerWindow = 0);
// The whole export of already collected text: BeginExport and WriteExportRecords.
int32_t ExportTextRecords(DocumentFile& doc, std::u16string_view text,
                          const std::function<bool(size_t)>& selected, int32_t* records, int32_t* lastError,
                          uint64_t ownerWindow = 0);

} // namespace text
