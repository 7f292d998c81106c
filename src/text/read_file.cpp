#include "text/read_file.h"

#include "platform/fs/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "text/document_file.h"

namespace text {

namespace {

class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Reads up to n bytes, retrying short reads; -1 on error.
ssize_t ReadFully(int fd, uint8_t* buffer, size_t n) {
    size_t got = 0;
    while (got < n) {
        ssize_t r = ::read(fd, buffer + got, n - got);
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    return static_cast<ssize_t>(got);
}

int32_t Fail(int32_t* lastError, int32_t code) {
    if (lastError) *lastError = static_cast<int32_t>(platform::SetLastErrorFromErrno());
    return code;
}

} // namespace

int32_t ReadTextFile(TextReader& r, std::u16string_view path, int32_t* lastError, size_t sampleBytes,
                     uint64_t sizeLimit, ReadMode mode, DetectionVariant variant, const ReadFileHooks& hooks,
                     uint64_t* fileSizeOut) {
    std::string utf8 = platform::NativePath(path); // a name that is not UTF-8 keeps its bytes
    // A FIFO or a device has no end to read to: only a regular file is read.
    uint64_t fileSize = 0;
    FileHandle file(platform::OpenInputFileNative(utf8, O_RDONLY, UINT64_MAX, &fileSize));
    if (file.get() < 0) {
        if (errno == EISDIR || errno == ENODEV) return Fail(lastError, kReadFailed);
        return Fail(lastError, kReadOpenFailed);
    }
    if (fileSizeOut) *fileSizeOut = fileSize;
    if (fileSize >= sizeLimit) {
        if (lastError) *lastError = 0;
        return kReadSizeFailed;
    }
    ResetDecodingState(r);

    // A file shown whole is read once: detected from its head, then decoded from memory.
    const bool whole = hooks.mayHoldBytes && *hooks.mayHoldBytes && fileSize <= kBytesShownWhole;
    // Not zeroed: the read fills what is used.
    const size_t room = whole ? static_cast<size_t>(fileSize) + 1 : sampleBytes;
    std::unique_ptr<uint8_t[]> sample(new uint8_t[room]);
    ssize_t got = ReadFully(file.get(), sample.get(), room);
    if (got < 0) return Fail(lastError, kReadFailed);
    // One that grew since its size was taken is read to its end in chunks, as any other.
    const size_t held = whole ? std::min(static_cast<size_t>(got), static_cast<size_t>(fileSize)) : 0;
    const bool grew = whole && static_cast<uint64_t>(got) > fileSize;
    const ssize_t sampled = whole ? std::min<ssize_t>(got, static_cast<ssize_t>(sampleBytes)) : got;
    bool showProgress = fileSize > 500000;
    if (showProgress) {
        SendProgressCaption(hooks.progress, u"読み込み中");
        ShowProgress(hooks.progress, true);
    }
    if (sampled > 0) {
        EncodingCode detected = DetectTextEncoding(sample.get(), static_cast<size_t>(sampled), fileSize,
                                                   r.detection, r.charSelect, r.scores, variant);
        r.encoding = ApplyForcedChoice(r.charSelect, detected);
    }
    if (whole && !grew && held > 0 && !(*hooks.mayHoldBytes)(r.encoding, sample.get(), held)) {
        if (showProgress) ShowProgress(hooks.progress, false);
        r.bytesProcessed = held;
        return kReadNoText;
    }
    if (!whole) sample.reset();
    const off_t resume = static_cast<off_t>(held);
    if (::lseek(file.get(), resume, SEEK_SET) != resume) {
        if (showProgress) ShowProgress(hooks.progress, false);
        return Fail(lastError, kReadFailed);
    }
    size_t taken = 0; // of the bytes held

    uint8_t chunk[kChunkBytes];
    int lastPercent = 0;
    for (;;) {
        if ((hooks.closeRequested && *hooks.closeRequested) ||
            (hooks.cancelRequested && *hooks.cancelRequested && (*hooks.cancelRequested)())) {
            if (lastError) *lastError = 0;
            return kReadCancelled;
        }
        if (showProgress) {
            int percent =
                static_cast<int>(static_cast<double>(r.bytesProcessed) / static_cast<double>(fileSize) * 100);
            if (percent != lastPercent) {
                if (hooks.pumpMessages && *hooks.pumpMessages) (*hooks.pumpMessages)();
                SendProgressPercent(hooks.progress, percent);
                lastPercent = percent;
            }
        }
        const uint8_t* bytes = chunk;
        if (taken < held) {
            bytes = sample.get() + taken;
            got = static_cast<ssize_t>(std::min(held - taken, sizeof chunk));
            taken += static_cast<size_t>(got);
        } else {
            got = ReadFully(file.get(), chunk, sizeof chunk);
        }
        if (got < 0) {
            if (showProgress) ShowProgress(hooks.progress, false);
            return Fail(lastError, kReadFailed);
        }
        r.bytesProcessed += static_cast<uint64_t>(got);
        if (got == 0) {
            FlushOpenLine(r);
            break;
        }
        uint64_t unitsBefore = r.totalUnits;
        if (r.encoding >= 1 && r.encoding <= 19) DecodeChunk(r, bytes, static_cast<int>(got));
        // The search program gives up a text it cannot hold whole rather than search part of it.
        if (variant == DetectionVariant::Grep && r.allocationFailed) return kReadNoText;
        // A title needs only the first line.
        if (mode == ReadMode::Head && r.totalUnits > unitsBefore) break;
    }
    if (showProgress) ShowProgress(hooks.progress, false);
    if (r.totalUnits == 0) return r.bytesProcessed > 0 ? kReadNoText : kReadEmptyFile;
    if (variant == DetectionVariant::Grep && !PassesGrepValidityCheck(r.encoding, r.scores))
        return kReadNoText;
    return kReadOk;
}

} // namespace text
