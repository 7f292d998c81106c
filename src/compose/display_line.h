// The records of one laid-out line: the DisplayLine with its TextRuns, MarkRanges (links, anchors and
// labels with their drawn rectangles) and SelectionRanges, and the CharCell work record the composer
// fills for every source unit of the line being composed.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "compose/line_flags.h"
#include "fonts/font_set.h"
#include "platform/base/geometry.h"
#include "platform/base/node_pool.h"

namespace text {
struct TextBlock;
}

namespace compose {

struct ParagraphFormat;

// A cell's index is the index of its unit in the line's work buffer: 4,096 units, or 4,097 when the last
// one is a surrogate pair.
inline constexpr int kCellCapacity = 4097;
inline constexpr int kCellLimit = 4096;

struct CharCell {
    uint32_t flags = 0;        // CharCellFlags
    uint32_t styleFlags = 0;   // CharCellStyle
    uint16_t code = 0;         // gaiji index or first unit; kind of a backward style target
    uint16_t value = 0;        // emphasis or side-line kind; second gaiji unit; number of a closing cell
    uint16_t step = 0;         // size step 0-9 (low byte)
    uint16_t targetLength = 0; // closing cell of a backward note: target characters found
    int16_t row = 0;
    int16_t slack = 0;
    fonts::FontSetKey fontKey = nullptr;
    float advance = 0;
};

// Kinds of a style target (CharCell::code of a body cell with StyledTarget).
inline constexpr uint16_t kTargetBold = 31000;
inline constexpr uint16_t kTargetLarger = 31010;
inline constexpr uint16_t kTargetSmaller = 31020;
inline constexpr uint16_t kTargetItalic = 31030;
inline constexpr uint16_t kTargetRomanNumeral = 32000;

using WorkBuffer = std::array<char16_t, kCellCapacity>;
using CellArray = std::array<CharCell, kCellCapacity>;

// Frees a singly linked chain one node at a time, so that long chains never recurse deeply.
template <class T> void DropChain(std::unique_ptr<T>& head) {
    while (head) {
        std::unique_ptr<T> rest = std::move(head->next);
        head = std::move(rest);
    }
}

struct TextRun : platform::PooledNew<TextRun> {
    std::unique_ptr<TextRun> next;
    int16_t count = 0;
    int16_t space = 0;
    uint16_t flags = 0;
    uint8_t targetStyle = 0;
    int8_t level = 0;
    fonts::FontSet* fontSet = nullptr;
    ~TextRun() { DropChain(next); }
};

struct MarkRect {
    platform::Rect rect{};
    std::unique_ptr<MarkRect> next;
    ~MarkRect() { DropChain(next); }
};

// Kinds of a MarkRange.
inline constexpr int16_t kMarkLink = 0;
inline constexpr int16_t kMarkLinkContinued = 1;
inline constexpr int16_t kMarkPatternLink = 2;
inline constexpr int16_t kMarkAnchor = 10;
inline constexpr int16_t kMarkAnchorContinued = 11;
inline constexpr int16_t kMarkLabel = 12;

struct MarkRange {
    std::unique_ptr<MarkRange> next;
    int16_t start = 0;
    int16_t length = 0; // -1 while open to the end of the line
    int16_t kind = 0;
    int16_t textLength = 0;
    std::u16string text; // textLength units; c_str() gives the terminated copy
    platform::Rect firstRect{};
    std::unique_ptr<MarkRect> rects;
    ~MarkRange() { DropChain(next); }
};

struct SelectionRange {
    std::unique_ptr<SelectionRange> next;
    int16_t start = 0;
    int16_t length = 0;
    SelectionRange* head = nullptr; // the range standing for the whole selection or hit; null in a head
    ~SelectionRange() { DropChain(next); }
};

// DisplayLine::lineFlags.
inline constexpr int16_t kLineNotParagraphEnd = 0x1;
inline constexpr int16_t kLineContinuesParagraph = 0x2;
// A search layout's line left uncomposed whose text is its source units less its rubies (no runs).
inline constexpr int16_t kLineTextFromSource = 0x4;

struct DisplayLine : platform::PooledNew<DisplayLine> {
    std::unique_ptr<DisplayLine> next;
    std::unique_ptr<MarkRange> markRanges;
    const text::TextBlock* textBlock = nullptr;
    int16_t lineIndex = 0;
    int16_t charIndex = 0;
    std::unique_ptr<TextRun> firstRun;
    ParagraphFormat* paragraphFormat = nullptr;
    double position = 0;
    int16_t lineFlags = 0;
    std::unique_ptr<SelectionRange> selectionRanges;
    ~DisplayLine() { DropChain(next); }
};

// Appends a range at the end of the line's list; its text is a copy of textLength units of the buffer
// from textIndex (clipped to the buffer).
MarkRange* AddMarkRange(DisplayLine& line, const WorkBuffer& buffer, int16_t kind, int16_t start,
                        int16_t length, int16_t textIndex, int16_t textLength);
// The same with the copy taken from any text (clipped to it).
MarkRange* AddMarkRange(DisplayLine& line, std::u16string_view text, int16_t kind, int16_t start,
                        int16_t length, int32_t textIndex, int32_t textLength);

// Closes the last range of a non-empty list at end.
void CloseLastMarkRange(DisplayLine& line, int16_t end);

// Drops the first range whose start equals start, and every range after it.
void RemoveMarkRange(DisplayLine& line, int16_t start);

} // namespace compose
