/*
 * Turns UTF-16 text into the bytes of a chosen encoding and writes it to a file record by record.
 * An export runs from BeginExport, which opens the file, through CutExportRecords and
 * WriteEncodedBlock for the selected records, to FinishExportFile; a failed record goes to
 * CloseExportFile instead. The DocumentFile carries the state these steps share: handle, encoding,
 * conversion mode word and substitution count. The encoders append to the caller's string, so a
 * mark, a body and a line break can share one buffer. Failures come back as codes from 3801 to
 * 3818.
 */
#include "text/text_export.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/last_error.h"
#include "platform/base/strings.h"
#include "platform/codepage/codepage.h"
#include "platform/fs/files.h"
#include "platform/ui/message_box.h"
#include "settings/error_box.h"

namespace text {

namespace {

bool IsHigh(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLow(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// The table is indexed by encoding and must keep the order of the kExport values; the codes
// themselves are not in sequence: UTF-8 (3) gives 3808, CESU-8 (9) gives 3818. An encoding outside
// 0 to 11 shares 3807 with Shift_JIS.
int32_t ErrorCodeOf(int16_t encoding) {
    static constexpr int32_t kCodes[] = {3807, 3812, 3813, 3808, 3814, 3815,
                                         3809, 3810, 3811, 3818, 3816, 3817};
    return encoding >= 0 && encoding <= 11 ? kCodes[encoding] : 3807;
}

void PutCodePage(uint32_t cp, std::u16string_view text, std::string& out, int64_t* substituted) {
    // With a null buffer this call just measures, so the string can grow by that many bytes before
    // the second call fills them.
    int n = platform::WideCharToMultiByte(cp, text.data(), static_cast<int>(text.size()), nullptr, 0);
    size_t at = out.size();
    out.resize(at + static_cast<size_t>(n));
    int subs = 0;
    // Substitutions are taken from this call alone; counting them while measuring as well would
    // double the total.
    platform::WideCharToMultiByte(cp, text.data(), static_cast<int>(text.size()), out.data() + at, n, &subs);
    if (substituted) *substituted += subs;
}

// Converted twice, once for the size, once into the buffer, with the export's own mode word.
void PutInet(uint32_t cp, std::u16string_view text, uint32_t* mode, std::string& out, int64_t* substituted) {
    int srcLen = static_cast<int>(text.size()), dstLen = 0;
    // A nonzero result while measuring leaves both the output and the count as they were.
    if (platform::ConvertINetUnicodeToMultiByte(mode, cp, text.data(), &srcLen, nullptr, &dstLen) != 0)
        return;
    size_t at = out.size();
    out.resize(at + static_cast<size_t>(dstLen));
    int subs = 0;
    // srcLen went in by address, so it is set to the full length again; dstLen still holds the
    // measured size and now serves as the capacity.
    srcLen = static_cast<int>(text.size());
    platform::ConvertINetUnicodeToMultiByte(mode, cp, text.data(), &srcLen, out.data() + at, &dstLen, &subs);
    // Cut to the length the second call reported, so no unused bytes stay at the end.
    out.resize(at + static_cast<size_t>(dstLen));
    if (substituted) *substituted += subs;
}

// U+3042 becomes 42 30 in little-endian order and 30 42 in big-endian order.
void PutUnit16(char16_t u, bool littleEndian, std::string& out) {
    char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
    out += littleEndian ? lo : hi;
    out += littleEndian ? hi : lo;
}

// The shifts run 0, 8, 16, 24 or the reverse: 0x1F600 gives 00 F6 01 00 little-endian and 00 01 F6
// 00 big-endian.
void PutValue32(uint32_t v, bool littleEndian, std::string& out) {
    for (int k = 0; k < 4; ++k)
        out += static_cast<char>(v >> (littleEndian ? 8 * k : 8 * (3 - k)));
}

// Each unit on its own, surrogates separately: that is what makes it CESU-8.
void PutCesu8(std::u16string_view text, std::string& out) {
    // U+1F600 is the pair D83D DE00; both halves take the three-byte branch and give ED A0 BD ED
    // B8 80, six bytes where UTF-8 uses four.
    for (char16_t u : text) {
        if (u <= 0x7F) {
            out += static_cast<char>(u);
        } else if (u <= 0x7FF) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
}

void PutUtf32(std::u16string_view text, bool littleEndian, std::string& out) {
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t v = text[i];
        // For D83D DE00 the high half gives (0x3D << 10) + 0x10000 = 0x1F400, and the low half
        // adds 0x200, making 0x1F600. The ++i consumes the low half. A surrogate without its
        // partner is written as its own value.
        if (IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1]))
            v = (((v & 0x3FF) << 10) + 0x10000) | (text[++i] & 0x3FF);
        PutValue32(v, littleEndian, out);
    }
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // write may accept fewer bytes than offered, so the loop drops what was taken and offers
        // the rest. An empty input succeeds without a call.
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            // Interrupted by a signal before anything was written: the same bytes are offered
            // again.
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Call this right after the failing system call: it reads errno, which a later call such as close
// may overwrite. It hands code back so that callers can return it in one statement.
int32_t WriteFailed(int32_t code, int32_t* lastError) {
    uint32_t err = platform::SetLastErrorFromErrno();
    if (lastError) *lastError = static_cast<int32_t>(err);
    return code;
}

} // namespace

// The mode word matters to the EUC-JP and JIS branches alone. The UTF-16, CESU-8 and UTF-32
// branches can write any unit, so they leave the substitution count untouched. An unknown encoding
// appends nothing and reports no error.
void EncodeExportText(int16_t encoding, std::u16string_view text, uint32_t* mode, std::string& out,
                      int64_t* substituted) {
    switch (encoding) {
    case kExportShiftJis:
        PutCodePage(platform::kCodePageShiftJis, text, out, substituted);
        break;
    case kExportEucJp:
        PutInet(platform::kCodePageEucJp, text, mode, out, substituted);
        break;
    case kExportJis:
        PutInet(platform::kCodePageJis, text, mode, out, substituted);
        break;
    case kExportUtf8:
        PutCodePage(platform::kCodePageUtf8, text, out, substituted);
        break;
    case kExportUtf16Le:
    case kExportUtf16Be:
        for (char16_t u : text)
            PutUnit16(u, encoding == kExportUtf16Le, out);
        break;
    case kExportUtf7:
        PutCodePage(platform::kCodePageUtf7, text, out, substituted);
        break;
    case kExportWindows1252:
        PutCodePage(platform::kCodePageWindows1252, text, out, substituted);
        break;
    case kExportUhc:
        PutCodePage(platform::kCodePageUhc, text, out, substituted);
        break;
    case kExportCesu8:
        PutCesu8(text, out);
        break;
    case kExportUtf32Le:
    case kExportUtf32Be:
        PutUtf32(text, encoding == kExportUtf32Le, out);
        break;
    default:
        break;
    }
}

void EncodeExportName(int16_t encoding, std::u16string_view text, uint32_t* mode, std::string& out,
                      int64_t* substituted) {
    const bool bytes = encoding == kExportShiftJis || encoding == kExportEucJp || encoding == kExportUtf8 ||
                       encoding == kExportWindows1252 || encoding == kExportUhc || encoding == kExportCesu8;
    if (!bytes) {
        EncodeExportText(encoding, platform::DisplayName(text), mode, out, substituted);
        return;
    }
    // Ordinary runs between name bytes are encoded as text. With a name byte at index 1 of three
    // units, [0, 1) is encoded, the byte is appended, and the call after the loop encodes [2, 3).
    size_t from = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!platform::IsNameByte(text, i)) continue;
        EncodeExportText(encoding, text.substr(from, i - from), mode, out, substituted);
        // The kept byte is the unit's distance from 0xDC00: 0xDC83 is written as 0x83.
        out.push_back(static_cast<char>(text[i] - 0xDC00));
        from = i + 1;
    }
    EncodeExportText(encoding, text.substr(from), mode, out, substituted);
}

std::string_view ExportByteOrderMark(int16_t encoding) {
    switch (encoding) {
    case kExportUtf8:
    case kExportCesu8:
        return "\xEF\xBB\xBF";
    case kExportUtf16Le:
        return "\xFF\xFE";
    case kExportUtf16Be:
        return "\xFE\xFF";
    case kExportUtf32Le:
        // The length is given because the mark contains zero bytes; a view built from the bare
        // literal would stop after FF FE and equal the UTF-16 mark.
        return std::string_view("\xFF\xFE\0\0", 4);
    case kExportUtf32Be:
        return std::string_view("\0\0\xFE\xFF", 4);
    default:
        return {};
    }
}

std::vector<ExportRecord> CutExportRecords(std::u16string_view text, size_t from, size_t to) {
    std::vector<ExportRecord> records;
    to = std::min(to, text.size());
    size_t start = from;
    // A range that begins inside a record is widened back to that record's first unit, so start
    // can lie before from.
    while (start > 0 && text[start - 1] != u'\r' && text[start - 1] != u'\n')
        --start;
    size_t i = from;
    while (start < to) {
        while (i < to && text[i] != u'\r' && text[i] != u'\n')
            ++i;
        size_t bodyEnd = i;
        // The LF is looked up against the whole text, not against to, so a CR LF straddling the
        // limit stays whole and end may be to + 1. For "ab\r\ncd" the records (start, end,
        // bodyEnd) are 0, 4, 2 and 4, 6, 6.
        if (i < to) i += (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
        records.push_back({start, i, bodyEnd});
        start = i;
    }
    return records;
}

int32_t OpenExportFile(DocumentFile& doc, int32_t* lastError) {
    if (lastError) *lastError = 0;
    doc.exportMlangMode = 0; // a shift state never carries from one export to the next
    doc.substitutedCount = 0;
    std::string path = platform::NativePath(PathText(doc.paths[kPathExportFile]));
    // Opened without O_TRUNC: an existing file keeps its old bytes past the write position until
    // FinishExportFile cuts them off.
    doc.fileHandle = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (doc.fileHandle < 0) return WriteFailed(3801, lastError);
    if (!doc.exportByteOrderMark) return 0;
    std::string_view mark = ExportByteOrderMark(doc.exportEncoding);
    if (mark.empty() || WriteAll(doc.fileHandle, mark)) return 0;
    // The comparisons cover the whole view, so the four-byte FF FE 00 00 does not match the UTF-16
    // mark and falls through to the test of its first byte.
    int32_t code = mark.size() == 3     ? 3802
                   : mark == "\xFF\xFE" ? 3803
                   : mark == "\xFE\xFF" ? 3804
                   : mark[0] == '\xFF'  ? 3805
                                        : 3806;
    // Recorded before close, which could change errno.
    WriteFailed(code, lastError);
    ::close(doc.fileHandle);
    doc.fileHandle = -1;
    ShowProgress(doc.progress, false);
    return code;
}

int32_t WriteEncodedBlock(DocumentFile& doc, std::u16string_view text, size_t recordStart, size_t recordEnd,
                          size_t bodyEnd, bool* firstRecord, int32_t* lastError) {
    int16_t encoding = doc.exportEncoding;
    int32_t code = ErrorCodeOf(encoding);
    recordEnd = std::min(recordEnd, text.size());
    bodyEnd = std::min(bodyEnd, recordEnd);
    std::string bytes;
    // The UTF-7 mark stays in the buffer and goes out with the first piece, or with the line break
    // if the body is empty. Clearing the flag keeps it from appearing again in later records.
    if (encoding == kExportUtf7 && doc.exportByteOrderMark && firstRecord && *firstRecord) {
        EncodeExportText(encoding, u"\uFEFF", &doc.exportMlangMode, bytes, &doc.substitutedCount);
        *firstRecord = false;
    }
    // Bounds the conversion buffer for long records: a body of 5000 units goes out as 2048, 2048
    // and 904. A piece grows to 2049 units when the cut would fall inside a surrogate pair.
    for (size_t at = recordStart; at < bodyEnd;) {
        size_t len = std::min(static_cast<size_t>(kExportPieceUnits), bodyEnd - at);
        // The low half of a pair goes with its high half.
        if (at + len < bodyEnd && IsHigh(text[at + len - 1]) && IsLow(text[at + len])) ++len;
        std::u16string_view piece = text.substr(at, len);
        if (doc.exportNameBytes)
            EncodeExportName(encoding, piece, &doc.exportMlangMode, bytes, &doc.substitutedCount);
        else
            EncodeExportText(encoding, piece, &doc.exportMlangMode, bytes, &doc.substitutedCount);
        if (!WriteAll(doc.fileHandle, bytes)) return WriteFailed(code, lastError);
        // Without this the next piece would write these bytes a second time.
        bytes.clear();
        at += len;
    }
    // A last record without a break gets none, whatever the line-end choice.
    if (recordEnd > bodyEnd) {
        std::u16string_view lineBreak = text.substr(bodyEnd, recordEnd - bodyEnd);
        switch (doc.exportLineEnd) {
        case kLineEndCrLf:
            lineBreak = u"\r\n";
            break;
        case kLineEndLf:
            lineBreak = u"\n";
            break;
        case kLineEndCr:
            lineBreak = u"\r";
            break;
        default:
            break;
        }
        // The break is encoded like the text, so it has the right unit width: CR LF in UTF-16 LE
        // is 0D 00 0A 00.
        EncodeExportText(encoding, lineBreak, &doc.exportMlangMode, bytes, &doc.substitutedCount);
    }
    if (!bytes.empty() && !WriteAll(doc.fileHandle, bytes)) return WriteFailed(code, lastError);
    return 0;
}

int32_t FinishExportFile(DocumentFile& doc, int32_t* lastError, uint64_t ownerWindow) {
    int32_t result = 0;
    // A JIS file ends in ASCII.
    std::string tail = platform::FinishINetMultiByte(&doc.exportMlangMode, platform::kCodePageJis);
    // The tail continues from the mode word left by the last conversion, so it has to follow the
    // final record.
    if (doc.exportEncoding == kExportJis && !tail.empty() && !WriteAll(doc.fileHandle, tail))
        result = WriteFailed(ErrorCodeOf(kExportJis), lastError);
    // The current offset is the length of the new content. Cutting there is skipped when the tail
    // could not be written, which keeps the first error as the result.
    off_t end = ::lseek(doc.fileHandle, 0, SEEK_CUR);
    if (result == 0 && (end < 0 || ::ftruncate(doc.fileHandle, end) != 0))
        result = WriteFailed(3801, lastError);
    ::close(doc.fileHandle);
    doc.fileHandle = -1;
    ShowProgress(doc.progress, false);
    // Shown after the file is closed, and also when result holds an error.
    if (doc.substitutedCount > 0) {
        std::u16string text = u"出力先の文字コードで表せない文字が " + platform::ToU16(doc.substitutedCount) +
                              u" 文字あり、代替文字で出力しました";
        platform::MessageBox(ownerWindow, text, settings::ProgramName(),
                             platform::kMbOk | platform::kMbIconInformation);
    }
    return result;
}

// Unlike FinishExportFile this does not truncate, so old bytes beyond the last write remain. A
// handle already at -1 is accepted.
void CloseExportFile(DocumentFile& doc) {
    if (doc.fileHandle >= 0) ::close(doc.fileHandle);
    doc.fileHandle = -1;
    ShowProgress(doc.progress, false);
}

// The dialog is shown once the file is open; FinishExportFile or CloseExportFile hides it again.
int32_t BeginExport(DocumentFile& doc, int32_t* lastError) {
    int32_t result = OpenExportFile(doc, lastError);
    if (result != 0) return result;
    SendProgressCaption(doc.progress, u"出力中");
    ShowProgress(doc.progress, true);
    return 0;
}

int32_t ExportTextRecords(DocumentFile& doc, std::u16string_view text,
                          const std::function<bool(size_t)>& selected, int32_t* records, int32_t* lastError,
                          uint64_t ownerWindow) {
    // Cleared here too, so that a failed open reports 0 records.
    if (records) *records = 0;
    int32_t result = BeginExport(doc, lastError);
    if (result != 0) return result;
    return WriteExportRecords(doc, text, selected, records, lastError, ownerWindow);
}

// Needs the open handle left by BeginExport and closes it on both ways out. On failure *records
// keeps the number written before the failing record. If nothing is selected, the file is still
// finished, with no records in it.
int32_t WriteExportRecords(DocumentFile& doc, std::u16string_view text,
                           const std::function<bool(size_t)>& selected, int32_t* records, int32_t* lastError,
                           uint64_t ownerWindow) {
    if (records) *records = 0;
    int32_t result = 0;
    bool firstRecord = true;
    for (const ExportRecord& rec : CutExportRecords(text, 0, text.size())) {
        // One selected unit is enough to write the whole record, and the units of its line break
        // count as well.
        bool any = false;
        for (size_t i = rec.start; i < rec.end && !any; ++i)
            any = selected(i);
        if (!any) continue;
        result = WriteEncodedBlock(doc, text, rec.start, rec.end, rec.bodyEnd, &firstRecord, lastError);
        if (result != 0) {
            CloseExportFile(doc);
            return result;
        }
        if (records) ++*records;
    }
    return FinishExportFile(doc, lastError, ownerWindow);
}

} // namespace text
