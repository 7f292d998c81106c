// Shift_JIS decoding in whole chunks stores the same lines, cut at the same units, as decoding the same
// bytes one at a time, whatever runs of lead bytes, broken pairs and stray bytes the text holds.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "text/decoders.h"
#include "text/text_store.h"

namespace {

std::vector<std::u16string> Decode(const std::vector<uint8_t>& bytes, size_t step) {
    auto store = std::make_unique<text::TextStore>();
    text::InitTextStore(*store);
    auto reader = std::make_unique<text::TextReader>();
    reader->store = store.get();
    text::ResetDecodingState(*reader);
    reader->encoding = text::kEncodingShiftJis;
    for (size_t at = 0; at < bytes.size(); at += step) {
        const int n = static_cast<int>(std::min(step, bytes.size() - at));
        text::DecodeChunk(*reader, bytes.data() + at, n);
    }
    text::FlushOpenLine(*reader);
    std::vector<std::u16string> lines;
    for (const text::TextBlock* b = store->firstBlock; b; b = b->next)
        for (int i = 0; i < b->lineCount; ++i)
            lines.emplace_back(text::LineText(*b, i));
    text::FreeTextBlocks(*store);
    return lines;
}

TEST(ShiftJisDecode, ChunksStoreWhatOneByteAtATimeStores) {
    // Pieces the decoder treats differently: pairs, half-width kana, ASCII and line ends, runs of bytes
    // that can lead a pair (of odd and even length), a lead before a byte no pair ends with, stray bytes.
    const std::vector<std::vector<uint8_t>> pieces = {{0x82, 0xA0},
                                                      {0x88, 0x9F},
                                                      {0x81, 0x40},
                                                      {0xB1},
                                                      {'a'},
                                                      {0x0D, 0x0A},
                                                      {0x81, 0x81, 0x81},
                                                      {0x81, 0x81},
                                                      {0xE0, 0xE0, 0xE0, 0xE0, 0xE0},
                                                      {0x9F, 0x3F},
                                                      {0x81, 0x0D, 0x0A},
                                                      {0xE0, 0x20},
                                                      {0x80},
                                                      {0xA0},
                                                      {0xFD},
                                                      {0xFF},
                                                      {0xFC, 0xFC},
                                                      {0x88, 0x7F},
                                                      {0x00}};
    std::mt19937 random(48);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        std::vector<uint8_t> bytes;
        const size_t size = 2000 + random() % 20000;
        // Some rounds are almost all pairs, so that lines fill inside long stretches of them.
        const bool mostlyPairs = round % 2 == 0;
        while (bytes.size() < size) {
            const size_t k = mostlyPairs && random() % 8 != 0 ? random() % 2 : random() % pieces.size();
            bytes.insert(bytes.end(), pieces[k].begin(), pieces[k].end());
        }
        if (round % 3 == 0) bytes.push_back(0x81); // a lead byte at the end of the file
        const std::vector<std::u16string> chunks = Decode(bytes, text::kChunkBytes);
        EXPECT_EQ(chunks, Decode(bytes, 1));
        EXPECT_EQ(chunks, Decode(bytes, 100));
        EXPECT_GT(chunks.size(), 1u);
    }
}

} // namespace
