#include "pageview/find_history.h"

#include <algorithm>
#include <memory>
#include <new>

#include "platform/base/last_error.h"
#include "platform/fs/files.h"
#include "platform/ipc/named_mutex.h"
#include "platform/ui/message_box.h"

namespace pageview {

namespace {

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

int16_t Code(const HistoryFileCall& call, int offset) {
    return static_cast<int16_t>(call.codeBase + offset);
}

} // namespace

std::vector<std::u16string> HistoryNewestFirst(const HistoryRing& ring) {
    std::vector<std::u16string> out;
    int newest = ring.NewestEntry;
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
    ring.NewestEntry = static_cast<int16_t>((ring.NewestEntry + 1) % kHistorySlots);
    ring.HistoryWrapped = 1;
    ring.History[ring.NewestEntry] = std::u16string(text);
    return HistoryAddResult::kReplacedOldest;
}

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

std::vector<std::u16string> SplitHistoryLines(std::string_view bytes) {
    std::vector<std::u16string> lines;
    std::u16string line;
    const size_t units = bytes.size() / 2;
    for (size_t i = 0; i < units; ++i) {
        char16_t c = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                           (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
        if (c == u'\n') {
            if (!line.empty()) lines.push_back(std::move(line));
            line.clear();
        } else if (c == u'\r') {
            bool pair = i + 1 < units && bytes[2 * i + 2] == '\n' && bytes[2 * i + 3] == 0;
            if (pair) {
                ++i;
                if (!line.empty()) lines.push_back(std::move(line));
            } else {
                lines.push_back(std::move(line));
            }
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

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
    if (!platform::IsRegularFile(call.path) && !platform::WriteNewFile(call.path, {}, true) &&
        platform::GetLastError() != platform::kErrorAlreadyExists &&
        platform::GetLastError() != platform::kErrorFileExists) {
        OpenBox(call);
        return Code(call, 1);
    }
    std::optional<std::string> bytes;
    try {
        bytes = platform::ReadFileBytes(call.path, kMaxHistoryFileBytes);
    } catch (const std::bad_alloc&) {
        return Code(call, 3);
    }
    if (!bytes) {
        if (platform::GetLastError() == platform::kErrorNotEnoughMemory) return Code(call, 2);
        OpenBox(call);
        return Code(call, 1);
    }
    try {
        std::vector<std::u16string> lines = SplitHistoryLines(*bytes);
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
    if (platform::ReplaceFileContents(call.path, {}) != platform::ReplaceResult::kOk) {
        OpenBox(call);
        return Code(call, 1);
    }
    return 0;
}

} // namespace pageview
