// The words of the library's notation that the recogniser knows, as data: each table lists one kind of
// note, each row one form and the effect it has. The words are the units of a note after "［＃" and
// before "］".
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace compose {

// What a note's words must look like.
enum class NoteShape : uint8_t {
    Exact,      // words == head
    Begins,     // words begin with head
    Ends,       // words end with head
    Number,     // head N tail, N written with the digit table (1..maxN)
    NumberAny,  // head N tail with anything between; only a readable N has an effect
    TwoNumbers, // head N mid M tail
    SizeDigit,  // head d tail, d one unit read as a size digit, or "１０"
};

enum class NoteEffect : uint8_t {
    CaptionStart,
    CaptionEnd,
    CaptionBlockEnd,
    LineIndent,
    LineRaise,
    BlockIndent,
    BlockIndentHanging,
    BlockIndentPair,
    BlockIndentEnd,
    BlockFlushBottom,
    BlockFlushBottomEnd,
    BlockRaise,
    BlockRaiseEnd,
    BlockLineLength,
    BlockLineLengthEnd,
    ForcedBreak,
    NewPage,
    NewColumn,
    NewLeaf,
    NewSpread,
    Heading,          // arg = level
    HeadingEnd,       // arg = level
    BlockHeading,     // arg = level
    BlockHeadingEnd,  // arg = level
    BlockHeadingsEnd, // every level
    BlockBox,
    Box,
    OtherBox,
    BlockBoxEnd,
    BoxEnd,
    EmphasisStart, // arg = kind
    EmphasisEnd,
    SideLineStart, // arg = kind
    Underline,
    SideLineEnd,
    TcyStart,
    TcyEnd,
    YokogumiStart,
    YokogumiEnd,
    SmallRightStart,
    SmallRightEnd,
    SmallLeftStart,
    SmallLeftEnd,
    BoldBlock,
    BoldBlockEnd,
    BoldLine,
    BoldEnd,
    ItalicStart,
    ItalicEnd,
    LargerStart,
    SmallerStart,
    LargerBlockEnd,
    LargerEnd,
    SmallerBlockEnd,
    SmallerEnd,
    WarichuStart,
    WarichuEnd,
    LinkStart,
    LinkEnd,
    AnchorStart,
    AnchorEnd,
    Label,
    NoEffect,
};

struct NoteForm {
    NoteShape shape;
    std::u16string_view head;
    NoteEffect effect;
    int16_t arg = 0;
    std::u16string_view tail = {};
    uint8_t maxN = 0; // Number and TwoNumbers: the largest N the form takes
    std::u16string_view mid = {};
};

// A word of emphasis marks or side lines with its kind; the forward, backward and left-side notes are
// all made from these words.
struct MarkWord {
    std::u16string_view word;
    int16_t kind;
};

// Codes of the backward notes ("「" X words) and of the one-place layout notes.
namespace BackwardCode {
inline constexpr int16_t Caption = 201;
inline constexpr int16_t Box = 3001;
inline constexpr int16_t Tcy = 4001;
inline constexpr int16_t SmallRight = 5001;
inline constexpr int16_t SmallLeft = 6001;
inline constexpr int16_t Yokogumi = 7001;
inline constexpr int16_t Bold = 8001;
inline constexpr int16_t Italic = 9001;
inline constexpr int16_t Larger = 10001;
inline constexpr int16_t Smaller = 11001;
inline constexpr int16_t SmallWriting = 11005;
inline constexpr int16_t RomanNumeral = 11501;
inline constexpr int16_t Heading1 = 12001;
inline constexpr int16_t Heading2 = 13001;
inline constexpr int16_t Heading3 = 14001;
// Codes 1-18 are emphasis kinds + 1, 101-111 side-line kinds + 101.
inline constexpr int16_t FirstSideLine = 101;
// Codes the writing direction decides: アンダーライン is a left line in vertical writing.
inline constexpr int16_t UnderlineVertical = 106;
inline constexpr int16_t UnderlineHorizontal = 101;
} // namespace BackwardCode

struct BackwardForm {
    std::u16string_view words; // the words after X, beginning with "」"
    int16_t code;
};

std::span<const MarkWord> EmphasisWords();       // 傍点 … ×傍点, kinds 0-8
std::span<const MarkWord> SideLineWords();       // 傍線 … 波線, kinds 0-4
std::span<const NoteForm> CaptionNotes();        // checked before everything else
std::span<const NoteForm> OnePlaceLayoutNotes(); // 字下げ, 地付き, 字上げ of one line
std::span<const BackwardForm> BackwardForms(); // every "「X」…" form but the size and roman-numeral ones
std::span<const NoteForm> ForwardNotes();      // block layout, breaks, headings, boxes, ranges
std::span<const NoteForm> ProgramNotes();      // the notes the EPUB and web importers write

// Size-step backward notes: "」は" d "段階大きな文字" and "」は" d "段階小さな文字".
inline constexpr std::u16string_view kBackwardSizeHead = u"」は";
inline constexpr std::u16string_view kLargerWords = u"段階大きな文字";
inline constexpr std::u16string_view kSmallerWords = u"段階小さな文字";
// "「" d "」はローマ数字", recognised by how the note begins.
inline constexpr std::u16string_view kRomanNumeralWords = u"」はローマ数字";

// Emphasis and side-line notes: the left-side prefix, the end suffix and the backward joints.
inline constexpr std::u16string_view kLeftSide = u"左に";
inline constexpr std::u16string_view kEndWord = u"終わり";
inline constexpr std::u16string_view kBackwardOn = u"」に";
inline constexpr std::u16string_view kBackwardLeftOf = u"」の左に";
inline constexpr int16_t kLeftEmphasisOffset = 9; // kind of the left-side marks
inline constexpr int16_t kLeftSideLineOffset = 5;
inline constexpr int16_t kStrikeKind = 10;           // 取消線
inline constexpr int16_t kUnderlineVerticalKind = 5; // アンダーライン in vertical writing

// Inline images: a note ending "入る" that names a file with one of these extensions.
inline constexpr std::u16string_view kImageNoteEnd = u"入る";
std::span<const std::u16string_view> ImageExtensions();

// Notes with these words stay hidden even when unrecognised notes are shown, because the renderers read
// them; so do notes holding two of "！？" or of "!?" in a row.
std::span<const std::u16string_view> KeptHiddenNoteWords();

// Label ids that bracket the navigation page of an EPUB 3 book.
inline constexpr std::u16string_view kNavigationPageStart = u"$$$navi page start";
inline constexpr std::u16string_view kNavigationPageEnd = u"$$$navi page end";

// The number of a note written with the digit table: "１"-"９" and "１０"-"６３" (ASCII digits are not
// accepted). 0 when the units are no such number.
int ReadTableNumber(std::u16string_view units);

} // namespace compose
