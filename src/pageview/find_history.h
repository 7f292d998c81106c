// A search history: a ring of 30 texts and the file that every viewer window and the search program
// share ("newest first, one UTF-16LE line ended by CR LF per entry, no byte-order mark"), guarded by the
// mutex "REKTAVIEWER_FIND_MUTEX". Written once over a ring and a file, so that the viewer's search
// history and the search program's folder and file-type histories are the same code.
//
// The ring is read newest first from slot NewestEntry down to 0 and then, only when HistoryWrapped is 1,
// from 29 down to NewestEntry + 1. While HistoryWrapped is 0 the used slots are 0 to NewestEntry.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pageview {

inline constexpr int kHistorySlots = 30;
inline constexpr char16_t kFindMutexName[] = u"REKTAVIEWER_FIND_MUTEX";

struct HistoryRing {
    std::array<std::optional<std::u16string>, kHistorySlots> History;
    int16_t NewestEntry = 0;
    uint8_t HistoryWrapped = 0;
};

// The entries newest first; each run stops at its first empty slot.
std::vector<std::u16string> HistoryNewestFirst(const HistoryRing& ring);
void ClearHistoryRing(HistoryRing& ring);

enum class HistoryAddResult {
    kPresent,        // an equal text is already there: nothing changes
    kAdded,          // stored in a free slot
    kReplacedOldest, // 30 other texts: the oldest one was replaced
};
// Adds a text as the newest entry unless an equal one exists anywhere.
HistoryAddResult AddHistoryEntry(HistoryRing& ring, std::u16string_view text);
// Removes every entry equal to text, keeping the others' order (the newest at the highest used slot,
// HistoryWrapped 0). Returns how many were removed.
int RemoveHistoryText(HistoryRing& ring, std::u16string_view text);

// The file's lines: a line ends at LF, CR LF or a lone CR; an empty line ended by LF or CR LF is
// dropped, one ended by a lone CR counts; a last line without a line end counts when not empty; a
// trailing odd byte is ignored.
std::vector<std::u16string> SplitHistoryLines(std::string_view bytes);
// Fills the ring from the file's lines (first line newest); only the first 30 are kept and
// HistoryWrapped becomes 1 when there were more.
void FillHistoryRing(HistoryRing& ring, const std::vector<std::u16string>& lines);
// The file's bytes for the ring.
std::string HistoryFileBytes(const HistoryRing& ring);

// Result codes are relative to a caller's base: Load base+0 the mutex cannot be opened, +1 the file
// cannot be opened (or created), +2 the size is 2 GiB or more, +3 no memory, +4 a read failed. Save
// base+0 mutex, +1 the new file cannot be created, +2 it cannot be written or put in place. Clear
// base+0 mutex, +1 open. 0 on success. The mutex and open failures show "ミューテックスオープンエラー" and
// "ファイル オープンエラー" in a box without owner, titled programName, with the warning icon.
struct HistoryFileCall {
    std::u16string_view path;
    int16_t codeBase = 0;
    std::u16string_view programName;
};
// Replaces the ring by the file's content (a missing file is created empty). A failure leaves the ring
// unchanged.
int16_t LoadHistoryFile(HistoryRing& ring, const HistoryFileCall& call);
// Writes the whole ring to a temporary file beside the history file and renames it over the old one,
// so that another process never reads a mixed or cut file; a failure leaves the old file as it was.
int16_t SaveHistoryFile(const HistoryRing& ring, const HistoryFileCall& call);
// Empties the file; the ring does not change (callers reload).
int16_t ClearHistoryFile(const HistoryFileCall& call);

} // namespace pageview
