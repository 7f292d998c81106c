/*
 * Keeps the search history as a ring of slots and stores it in a file guarded by a named mutex.
 * New texts fill the slots from 0 upwards and, once all are used, replace the oldest.
 * HistoryNewestFirst turns the ring back into a list, and its order is also the order of the lines
 * in the file, which holds UTF-16 units, low byte first, with CR LF after each entry. Load, save
 * and clear open the mutex by name and hold the lock until they return; they give 0 on success and
 * otherwise the caller's code base plus a step number.
 */
#include "pageview/find_history.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>
#include <unistd.h>

#include "platform/base/last_error.h"
#include "platform/fs/files.h"
#include "platform/ipc/named_mutex.h"
#include "platform/ui/message_box.h"

namespace pageview {

namespace {

// 2147483647 bytes, the largest value of a signed 32-bit integer; a larger file is turned down by
// LoadHistoryFile with offset 2.
constexpr size_t kMaxHistoryFileBytes = (size_t{1} << 31) - 1;

void WarnBox(std::u16string_view text, std::u16string_view title) {
    platform::MessageBox(platform::kNoWindow, text, title, platform::kMbOk | platform::kMbIconWarning);
}

void MutexBox(const HistoryFileCall& call) {
    WarnBox(u"ミューテックスオープンエラー", call.programName);
}
void OpenBox(const HistoryFileCall& call) {
    WarnBox(u"ファイル オープンエラー", call.programName);
}

std::unique_ptr<platform::NamedMutex> OpenFindMutex() {
    return platform::NamedMutex::Open(kFindMutexName);
}

// With base 1001, offset 0 (mutex) gives 1001 and offset 4 (read error) gives 1005. The sum must
// fit into 16 bits.
int16_t Code(const HistoryFileCall& call, int offset) {
    return static_cast<int16_t>(call.codeBase + offset);
}

} // namespace

// Walks down from the newest slot to 0 and, in a wrapped ring, on from the last slot to just above
// the newest. With 30 slots and newest 4 the order is 4 to 0, then 29 to 5. In an empty ring slot
// 0 is empty, so the first loop ends at once.
std::vector<std::u16string> HistoryNewestFirst(const HistoryRing& ring) {
    std::vector<std::u16string> out;
    int newest = ring.NewestEntry;
    // An index outside the slots gives an empty list instead of an access beyond the array.
    if (newest < 0 || newest >= kHistorySlots) return out;
    for (int i = newest; i >= 0 && ring.History[i]; --i)
        out.push_back(*ring.History[i]);
    if (ring.HistoryWrapped)
        for (int i = kHistorySlots - 1; i > newest && ring.History[i]; --i)
            out.push_back(*ring.History[i]);
    return out;
}

void ClearHistoryRing(HistoryRing& ring) {
    for (auto& slot : ring.History)
        slot.reset();
    ring.NewestEntry = 0;
    ring.HistoryWrapped = 0;
}

// Relies on the slots being filled from 0 without gaps: the first empty slot ends the search for
// an equal text and takes the new one. A text already present does not become the newest.
HistoryAddResult AddHistoryEntry(HistoryRing& ring, std::u16string_view text) {
    for (int i = 0; i < kHistorySlots; ++i) {
        auto& slot = ring.History[i];
        if (slot && *slot == text) return HistoryAddResult::kPresent;
        if (!slot) {
            slot = std::u16string(text);
            ring.NewestEntry = static_cast<int16_t>(i);
            return HistoryAddResult::kAdded;
        }
    }
    // Reached only when all slots are full. The slot after the newest holds the oldest entry;
    // after slot 29 of 30 comes slot 0.
    ring.NewestEntry = static_cast<int16_t>((ring.NewestEntry + 1) % kHistorySlots);
    ring.HistoryWrapped = 1;
    ring.History[ring.NewestEntry] = std::u16string(text);
    return HistoryAddResult::kReplacedOldest;
}

// Rebuilds the ring from slot 0 instead of emptying single slots, as a gap would end the walks in
// HistoryNewestFirst and AddHistoryEntry too early. Kept texts C, B (newest first) go to slots 1
// and 0, and the newest index becomes 1.
int RemoveHistoryText(HistoryRing& ring, std::u16string_view text) {
    std::vector<std::u16string> kept;
    int removed = 0;
    for (auto& entry : HistoryNewestFirst(ring)) {
        if (entry == text)
            ++removed;
        else
            kept.push_back(std::move(entry));
    }
    ClearHistoryRing(ring);
    int count = static_cast<int>(kept.size());
    for (int k = 0; k < count; ++k)
        ring.History[count - 1 - k] = std::move(kept[k]);
    ring.NewestEntry = static_cast<int16_t>(count > 0 ? count - 1 : 0);
    return removed;
}

namespace {

// Splits the file's text into lines as it arrives, chunk by chunk, with the rules of SplitHistoryLines.
class HistoryLineSplitter {
public:
    // A read may end in the middle of a unit, so the low byte is carried over to the next call. An
    // odd byte at the very end of the file is dropped.
    void Feed(std::string_view bytes) {
        for (char b : bytes) {
            if (!haveLow_) {
                low_ = static_cast<uint8_t>(b);
                haveLow_ = true;
                continue;
            }
            haveLow_ = false;
            Unit(static_cast<char16_t>(low_ | (static_cast<uint8_t>(b) << 8)));
        }
    }
    std::vector<std::u16string> Finish() {
        // A CR at the end of the text closes its line even if that is empty, while text without a
        // line end counts only if there is some.
        if (pendingCr_)
            lines_.push_back(std::move(line_));
        else if (!line_.empty())
            lines_.push_back(std::move(line_));
        line_.clear();
        pendingCr_ = false;
        return std::move(lines_);
    }
    size_t count() const { return lines_.size(); }

private:
    void Unit(char16_t c) {
        // Whether a CR stands alone shows only at the following unit, so the decision is put off
        // until then. "a", CR LF, CR LF, "b" gives a and b; "a", CR, CR, "b" gives a, an empty
        // line and b.
        if (pendingCr_) {
            pendingCr_ = false;
            if (c == u'\n') { // CR LF
                if (!line_.empty()) lines_.push_back(std::move(line_));
                line_.clear();
                return;
            }
            lines_.push_back(std::move(line_)); // a lone CR ends a line, even an empty one
            line_.clear();
        }
        if (c == u'\n') {
            if (!line_.empty()) lines_.push_back(std::move(line_));
            line_.clear();
        } else if (c == u'\r') {
            pendingCr_ = true;
        } else {
            line_.push_back(c);
        }
    }

    std::vector<std::u16string> lines_;
    std::u16string line_;
    bool pendingCr_ = false;
    bool haveLow_ = false;
    uint8_t low_ = 0;
};

} // namespace

std::vector<std::u16string> SplitHistoryLines(std::string_view bytes) {
    HistoryLineSplitter splitter;
    splitter.Feed(bytes);
    return splitter.Finish();
}

// Lines come newest first and the surplus at the end is left out. Three lines go to slots 2, 1 and
// 0 with newest 2, so that the next addition finds slot 3 free.
void FillHistoryRing(HistoryRing& ring, const std::vector<std::u16string>& lines) {
    ClearHistoryRing(ring);
    const int count = static_cast<int>(std::min<size_t>(lines.size(), kHistorySlots));
    // Numbered from the last kept line: line k from the end goes to slot k mod 30.
    for (int i = 0; i < count; ++i)
        ring.History[(count - 1 - i) % kHistorySlots] = lines[i];
    ring.NewestEntry = static_cast<int16_t>(count > 0 ? count - 1 : 0);
    ring.HistoryWrapped = lines.size() > kHistorySlots ? 1 : 0;
}

std::string HistoryFileBytes(const HistoryRing& ring) {
    std::string out;
    for (const auto& entry : HistoryNewestFirst(ring)) {
        for (char16_t c : entry) {
            out.push_back(static_cast<char>(c & 0xFF));
            out.push_back(static_cast<char>(c >> 8));
        }
        // The explicit length is needed because the literal contains zero bytes, at which a plain
        // append would stop.
        out.append("\r\0\n\0", 4);
    }
    return out;
}

int16_t LoadHistoryFile(HistoryRing& ring, const HistoryFileCall& call) {
    auto mutex = OpenFindMutex();
    if (!mutex) {
        MutexBox(call);
        return Code(call, 0);
    }
    platform::MutexLock lock(*mutex);
    if (!lock.Acquired()) {
        MutexBox(call);
        return Code(call, 0);
    }
    // A missing file is created empty, so a first start loads an empty history. If the file has
    // come into being between the test and the creation, that counts as success.
    if (!platform::IsRegularFile(call.path) && !platform::WriteNewFile(call.path, {}, true) &&
        platform::GetLastError() != platform::kErrorAlreadyExists &&
        platform::GetLastError() != platform::kErrorFileExists) {
        OpenBox(call);
        return Code(call, 1);
    }
    uint64_t size = 0;
    const int fd = platform::OpenInputFile(call.path, 0, UINT64_MAX, &size);
    if (fd < 0) {
        OpenBox(call);
        return Code(call, 1);
    }
    // Declared after the lock and therefore destroyed before it: the file is closed while the lock
    // is still held, on the early returns too.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (size > kMaxHistoryFileBytes) return Code(call, 2);
    // Only the first 31 lines matter (30 kept, one more tells that there were more), so the read stops
    // there: a huge file costs what the history can hold, not its size.
    std::vector<std::u16string> lines;
    try {
        HistoryLineSplitter splitter;
        char chunk[65536];
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            // A read interrupted by a signal has failed without an error in the file and is simply
            // repeated.
            if (n < 0 && errno == EINTR) continue;
            // The ring has not been touched yet, so a failed read leaves the previous history in
            // place.
            if (n < 0) return Code(call, 4);
            if (n == 0) break;
            splitter.Feed(std::string_view(chunk, static_cast<size_t>(n)));
            if (splitter.count() > kHistorySlots + 1) break; // the last one may still grow
        }
        lines = splitter.Finish();
        if (lines.size() > kHistorySlots + 1) lines.resize(kHistorySlots + 1);
        FillHistoryRing(ring, lines);
    } catch (const std::bad_alloc&) {
        return Code(call, 3);
    }
    return 0;
}

int16_t SaveHistoryFile(const HistoryRing& ring, const HistoryFileCall& call) {
    auto mutex = OpenFindMutex();
    if (!mutex) {
        MutexBox(call);
        return Code(call, 0);
    }
    platform::MutexLock lock(*mutex);
    if (!lock.Acquired()) {
        MutexBox(call);
        return Code(call, 0);
    }
    // A failed write is reported through the code alone, while a failed open also shows a message
    // box.
    switch (platform::ReplaceFileContents(call.path, HistoryFileBytes(ring))) {
    case platform::ReplaceResult::kOk:
        return 0;
    case platform::ReplaceResult::kOpenFailed:
        OpenBox(call);
        return Code(call, 1);
    case platform::ReplaceResult::kWriteFailed:
        return Code(call, 2);
    }
    return Code(call, 2);
}

int16_t ClearHistoryFile(const HistoryFileCall& call) {
    auto mutex = OpenFindMutex();
    if (!mutex) {
        MutexBox(call);
        return Code(call, 0);
    }
    platform::MutexLock lock(*mutex);
    if (!lock.Acquired()) {
        MutexBox(call);
        return Code(call, 0);
    }
    // Failures of opening and of writing are not told apart here: both show the open error and
    // give offset 1.
    if (platform::ReplaceFileContents(call.path, {}) != platform::ReplaceResult::kOk) {
        OpenBox(call);
        return Code(call, 1);
    }
    return 0;
}

} // namespace pageview
