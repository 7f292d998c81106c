#include "text/read_file.h"

#include "platform/fs/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool Cancelled(const ReadFileHooks& hooks) {
    return (hooks.closeRequested && *hooks.closeRequested) ||
           (hooks.cancelRequested && *hooks.cancelRequested && (*hooks.cancelRequested)());
}

// Shows the file's bytes to the hook piece by piece, from the file position on: kReadOk when they may
// hold what is looked for, kReadNoText when they cannot, kReadFailed or kReadCancelled. The pieces go
// through a buffer of the thread's own that stays in the processor's cache, and each repeats the last
// byte of the one before.
int32_t LookThrough(int fd, EncodingCode encoding, const ReadFileHooks& hooks) {
    static thread_local std::unique_ptr<uint8_t[]> buffer;
    if (!buffer) buffer.reset(new uint8_t[kLookPieceBytes + 1]);
    uint8_t* const piece = buffer.get();
    uint64_t seen = 0;
    // Shown no byte first: a hook that judges no bytes of this encoding needs none read.
    if ((*hooks.mayHoldBytes)(encoding, piece, 0, seen)) return kReadOk;
    size_t carried = 0;
    for (;;) {
        if (Cancelled(hooks)) return kReadCancelled;
        const ssize_t got = ReadFully(fd, piece + carried, kLookPieceBytes);
        if (got < 0) return kReadFailed;
        const bool last = static_cast<size_t>(got) < kLookPieceBytes;
        const size_t size = carried + static_cast<size_t>(got);
        if ((*hooks.mayHoldBytes)(encoding, piece, size, seen)) return kReadOk;
        if (last) return kReadNoText;
        piece[0] = piece[size - 1];
        carried = 1;
    }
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

    std::vector<uint8_t> sample(sampleBytes);
    ssize_t sampled = ReadFully(file.get(), sample.data(), sample.size());
    if (sampled < 0) return Fail(lastError, kReadFailed);
    bool showProgress = fileSize > 500000;
    if (showProgress) {
        SendProgressCaption(hooks.progress, u"読み込み中");
        ShowProgress(hooks.progress, true);
    }
    if (sampled > 0) {
        EncodingCode detected = DetectTextEncoding(sample.data(), static_cast<size_t>(sampled), fileSize,
                                                   r.detection, r.charSelect, r.scores, variant);
        r.encoding = ApplyForcedChoice(r.charSelect, detected);
    }
    std::vector<uint8_t>().swap(sample);
    if (sampled > 0 && hooks.mayHoldBytes && *hooks.mayHoldBytes) {
        if (::lseek(file.get(), 0, SEEK_SET) != 0) {
            if (showProgress) ShowProgress(hooks.progress, false);
            return Fail(lastError, kReadFailed);
        }
        const int32_t looked = LookThrough(file.get(), r.encoding, hooks);
        if (looked != kReadOk) {
            if (showProgress) ShowProgress(hooks.progress, false);
            if (looked == kReadFailed) return Fail(lastError, kReadFailed);
            if (lastError) *lastError = 0;
            return looked;
        }
    }
    if (::lseek(file.get(), 0, SEEK_SET) != 0) {
        if (showProgress) ShowProgress(hooks.progress, false);
        return Fail(lastError, kReadFailed);
    }

    uint8_t chunk[kChunkBytes];
    int lastPercent = 0;
    for (;;) {
        if (Cancelled(hooks)) {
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
        ssize_t got = ReadFully(file.get(), chunk, sizeof chunk);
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
        if (r.encoding >= 1 && r.encoding <= 19) DecodeChunk(r, chunk, static_cast<int>(got));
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
