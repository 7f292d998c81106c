// The chunk decoders: a file is fed 4096 bytes at a time after its encoding is decided; each decoder
// keeps its state in the TextReader, so characters split between chunks are completed, and cuts the text
// into store lines of at most 1024 UTF-16 units (a surrogate pair never split), CR and LF kept inside.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "text/encoding.h"
#include "text/encoding_detect.h"
#include "text/text_store.h"

namespace text {

inline constexpr int kChunkBytes = 4096;
inline constexpr int kLineByteBufferSize = 24576;
inline constexpr int kLineUnitBufferSize = 1100;

// The reading state shared by the document reader and the title reader.
struct TextReader {
    EncodingCode encoding = kEncodingNone;
    DetectionSettings detection;
    DetectionScores scores;
    int16_t charSelect = 0; // the forced choice of the next read
    int16_t decoderState = 0;
    uint8_t currentByte = 0, previousByte = 0, byteBefore = 0;
    int collectedBytes = 0;              // bytes of the open line (byte decoders)
    int unitCount = 0;                   // units of the open line
    uint8_t needBytes = 0, gotBytes = 0; // multi-byte sequence in progress
    bool lastIncrementAtomic = false;    // the last count came from one four-byte UTF-8 character
    char16_t currentUnit = 0, previousUnit = 0;
    uint32_t currentValue = 0, previousValue = 0;
    uint32_t utf7Bits = 0; // UTF-7 accumulator
    int utf7BitCount = 0;
    bool skipMark = true;
    bool firstLineStartsBlock = true;
    uint32_t mlangMode = 0; // the JIS shift state of this read
    uint64_t bytesProcessed = 0;
    uint64_t totalUnits = 0;
    bool allocationFailed = false; // a line could not be stored
    TextStore* store = nullptr;
    std::array<uint8_t, kLineByteBufferSize> lineBytes{};
    std::array<char16_t, kLineUnitBufferSize> lineUnits{};
    std::u16string scratch; // conversion output
};

// Resets the decoding state for a new read (the encoding is kept; the JIS shift state is not carried
// from one file to the next).
void ResetDecodingState(TextReader& reader);
// Runs the decoder of reader.encoding over one chunk.
void DecodeChunk(TextReader& reader, const uint8_t* chunk, int length);
// Emits the line still open at the end of the file.
void FlushOpenLine(TextReader& reader);
// Adds units to the store as lines of at most 1024 units, never splitting a surrogate pair; counts them.
void EmitUnits(TextReader& reader, const char16_t* units, size_t n);

} // namespace text
