// The read shared by the document reader and the title reader: open, size, sample and detection, then
// the file in 4096-byte chunks through the decoders, with progress above 500000 bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "text/decoders.h"
#include "text/progress_holder.h"

namespace text {

inline constexpr uint64_t kMaxFileSize = uint64_t(1) << 32;      // documents: below 4 GiB
inline constexpr uint64_t kMaxTitleFileSize = uint64_t(1) << 31; // title reads: below 2 GiB

enum class ReadMode {
    Whole, // to the end of the file, flushing the open line
    Head,  // only until a chunk has added a line (the open line is not flushed)
};

// Judges a file's bytes before they are decoded (see ReadFileHooks::mayHoldBytes).
using BytesJudge = std::function<bool(EncodingCode, const uint8_t* bytes, size_t size, uint64_t& seen)>;

struct ReadFileHooks {
    ProgressHolder* progress = nullptr;
    const std::function<void()>* pumpMessages = nullptr;
    const uint8_t* closeRequested = nullptr;
    const std::function<bool()>* cancelRequested = nullptr; // polled beside closeRequested (other threads)
    // Shown a file's bytes once its encoding is known, before any is decoded: first none, then piece after
    // piece (each starting with the last byte of the one before), with a word of its own to keep what it
    // saw. True: decode the file; false to the last piece: the file is read as one holding no text (a
    // search that cannot find anything in it).
    const BytesJudge* mayHoldBytes = nullptr;
};

inline constexpr size_t kLookPieceBytes = size_t(64) << 10;

// Returns 0, 1 (empty file), 2 (no text), 3002, 3003, 3004 or 9999 (see document_file.h).
int32_t ReadTextFile(TextReader& reader, std::u16string_view path, int32_t* lastError, size_t sampleBytes,
                     uint64_t sizeLimit, ReadMode mode, DetectionVariant variant, const ReadFileHooks& hooks,
                     uint64_t* fileSize);

} // namespace text
