// Text decoding as a file read does it: detection over the sample, then the chosen decoder in 4096-byte
// chunks and the final flush. The first byte forces charSelect 1-12 (0 and 13 and above: detection alone).
// Holds: no stored line exceeds 1024 units, a full line never ends inside a surrogate pair, and the
// units stored equal the units the reader counted; Shift_JIS stores the same lines decoded a byte at a time;
// the search program's detection decides as the document read's.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz_check.h"
#include "text/decoders.h"
#include "text/encoding_detect.h"
#include "text/text_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int16_t charSelect = data[0] <= 12 ? data[0] : 0;
    ++data;
    --size;

    auto store = std::make_unique<text::TextStore>();
    text::InitTextStore(*store);
    auto reader = std::make_unique<text::TextReader>();
    reader->store = store.get();
    reader->charSelect = charSelect;
    text::ResetDecodingState(*reader);
    const size_t sample = std::min<size_t>(size, 64 * 1024);
    if (sample > 0) {
        text::EncodingCode detected =
            text::DetectTextEncoding(data, sample, size, reader->detection, charSelect, reader->scores);
        reader->encoding = text::ApplyForcedChoice(charSelect, detected);
        // The search program's shortened scan decides alike, and passes or refuses the choice alike.
        text::DetectionScores grep;
        FUZZ_CHECK(text::DetectTextEncoding(data, sample, size, reader->detection, charSelect, grep,
                                            text::DetectionVariant::Grep) == detected);
        if (reader->encoding != text::kEncodingUtf16Le && reader->encoding != text::kEncodingUtf16Be)
            FUZZ_CHECK(text::PassesGrepValidityCheck(reader->encoding, grep) ==
                       text::PassesGrepValidityCheck(reader->encoding, reader->scores));
    }
    FUZZ_CHECK(reader->encoding >= 0 && reader->encoding <= 19);
    for (size_t at = 0; at < size; at += text::kChunkBytes) {
        const int n = static_cast<int>(std::min<size_t>(text::kChunkBytes, size - at));
        reader->bytesProcessed += n;
        if (reader->encoding >= 1) text::DecodeChunk(*reader, data + at, n);
    }
    text::FlushOpenLine(*reader);
    FUZZ_CHECK(!reader->allocationFailed);

    uint64_t stored = 0;
    const char16_t* previousFull = nullptr;
    for (const text::TextBlock* block = store->firstBlock; block; block = block->next) {
        FUZZ_CHECK(block->lineCount >= 0 && block->lineCount <= text::kBlockLines);
        for (int i = 0; i < block->lineCount; ++i) {
            const char16_t* line = block->lines[i].get();
            FUZZ_CHECK(line != nullptr);
            const int n = text::LineCount(line);
            FUZZ_CHECK(n >= 0 && n <= text::kLineUnits);
            if (previousFull) {
                // A pair cut at the end of a full line would be two lone halves to every later reader.
                const char16_t last = previousFull[text::kLineUnits];
                FUZZ_CHECK(
                    !(last >= 0xD800 && last <= 0xDBFF && n > 0 && line[1] >= 0xDC00 && line[1] <= 0xDFFF));
            }
            previousFull = n == text::kLineUnits ? line : nullptr;
            stored += static_cast<uint64_t>(n);
        }
    }
    FUZZ_CHECK(stored == reader->totalUnits);

    // Shift_JIS in whole chunks stores the lines that one byte at a time stores.
    if (reader->encoding == text::kEncodingShiftJis) {
        auto single = std::make_unique<text::TextStore>();
        text::InitTextStore(*single);
        auto bytewise = std::make_unique<text::TextReader>();
        bytewise->store = single.get();
        text::ResetDecodingState(*bytewise);
        bytewise->encoding = text::kEncodingShiftJis;
        for (size_t at = 0; at < size; ++at)
            text::DecodeChunk(*bytewise, data + at, 1);
        text::FlushOpenLine(*bytewise);
        const text::TextBlock* a = store->firstBlock;
        const text::TextBlock* b = single->firstBlock;
        for (; a && b; a = a->next, b = b->next) {
            FUZZ_CHECK(a->lineCount == b->lineCount);
            for (int i = 0; i < a->lineCount && i < b->lineCount; ++i)
                FUZZ_CHECK(text::LineText(*a, i) == text::LineText(*b, i));
        }
        FUZZ_CHECK(!a && !b);
        text::FreeTextBlocks(*single);
    }
    text::FreeTextBlocks(*store);
    return 0;
}
