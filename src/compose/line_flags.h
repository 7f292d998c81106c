// Bit words of the line composer: the two flag words of a CharCell, the result word of one composition and
// the state words the page view carries from line to line while it lays a document out.
#pragma once

#include <cstdint>

namespace compose {

// CharCell::flags. On a closing cell (the hidden "］" that ends a note) several bits mean something
// else, because a closing cell is never body text.
namespace CharCellFlags {
inline constexpr uint32_t DashCell = 0x1;
inline constexpr uint32_t JoinedEmoji = 0x2;
inline constexpr uint32_t GaijiUnicode = 0x4;
inline constexpr uint32_t BreakBeforeSpaces = 0x8;
inline constexpr uint32_t SpacesEnd = 0x10;
inline constexpr uint32_t BreakAfter = 0x20;
inline constexpr uint32_t Kunojiten = 0x40;
inline constexpr uint32_t Hidden = 0x80;
inline constexpr uint32_t GroupEnd = 0x100;
inline constexpr uint32_t Tab = 0x200;
inline constexpr uint32_t Emphasis = 0x400;
inline constexpr uint32_t Body = 0x800;
inline constexpr uint32_t ClusterStart = 0x1000;
inline constexpr uint32_t ClusterEnd = 0x2000;
inline constexpr uint32_t ScriptBreak = 0x4000;
inline constexpr uint32_t SideLine = 0x8000;
inline constexpr uint32_t GaijiNamed = 0x10000;
inline constexpr uint32_t LineIndent = 0x20000;
inline constexpr uint32_t GaijiPlane1 = 0x40000;
inline constexpr uint32_t GaijiPlane2 = 0x80000;
inline constexpr uint32_t Boxed = 0x200000;
inline constexpr uint32_t InlineImage = 0x400000;
inline constexpr uint32_t LineRaise = 0x800000;
inline constexpr uint32_t KaeriTen = 0x1000000;
inline constexpr uint32_t Okurigana = 0x2000000;
inline constexpr uint32_t TateChuYoko = 0x4000000;
inline constexpr uint32_t StyledTarget = 0x8000000;
inline constexpr uint32_t WarichuRow1 = 0x10000000;
inline constexpr uint32_t WarichuRow2 = 0x20000000;
inline constexpr uint32_t ClusterMember = 0x40000000;
inline constexpr uint32_t Sideways = 0x80000000;
// Both together mark an automatic tate-chu-yoko member.
inline constexpr uint32_t AutoTateChuYoko = TateChuYoko | StyledTarget;
} // namespace CharCellFlags

// CharCell::styleFlags.
namespace CharCellStyle {
inline constexpr uint32_t TextEnd = 0x1;
inline constexpr uint32_t Italic = 0x2;
inline constexpr uint32_t Larger = 0x4;
inline constexpr uint32_t Smaller = 0x8;
inline constexpr uint32_t ForcedBreak = 0x10;
inline constexpr uint32_t Warichu = 0x20;
inline constexpr uint32_t WarichuBreak = 0x40;
inline constexpr uint32_t Yokogumi = 0x80;
inline constexpr uint32_t SmallRight = 0x100;
inline constexpr uint32_t SmallLeft = 0x200;
inline constexpr uint32_t WarichuStart = 0x400;
inline constexpr uint32_t WarichuEnd = 0x800;
inline constexpr uint32_t HeadingStart1 = 0x1000;
inline constexpr uint32_t HeadingStart2 = 0x2000;
inline constexpr uint32_t LinkStart = 0x2000; // the same bit, on the link notes of a navigation page
inline constexpr uint32_t HeadingStart3 = 0x4000;
inline constexpr uint32_t Bold = 0x8000;
inline constexpr uint32_t IvsUnit = 0x10000;
inline constexpr uint32_t UnknownNote = 0x20000;
inline constexpr uint32_t CarriageReturn = 0x40000;
inline constexpr uint32_t LineFeed = 0x80000;
inline constexpr uint32_t BackwardApplied = 0x100000;
inline constexpr uint32_t RomanNumeral = 0x200000;
inline constexpr uint32_t RubyClose = 0x400000;
inline constexpr uint32_t BackwardBold = 0x800000;
inline constexpr uint32_t TcyEnd = 0x1000000;
inline constexpr uint32_t BackwardLarger = 0x2000000;
inline constexpr uint32_t BackwardSmaller = 0x4000000;
inline constexpr uint32_t BackwardItalic = 0x8000000;
} // namespace CharCellStyle

// Result word of one composition (0 at the start of every call).
namespace LineComposeResult {
inline constexpr uint16_t LineEndReached = 0x1;
inline constexpr uint16_t RowCut = 0x2;
inline constexpr uint16_t DoesNotFit = 0x4;
inline constexpr uint16_t TextEndReached = 0x10;
} // namespace LineComposeResult

// LayoutState: front matter, block layout, breaks and the open emphasis or side-line range.
namespace LayoutState {
inline constexpr uint32_t FrontMatterMask = 0x3;
inline constexpr uint32_t BlockRaise = 0x4;
inline constexpr uint32_t BlockIndent = 0x8;
inline constexpr uint32_t BlockLineLength = 0x10;
inline constexpr uint32_t NewSpread = 0x20;
inline constexpr uint32_t NewPage = 0x40;
inline constexpr uint32_t NewColumn = 0x80;
inline constexpr int FirstIndentShift = 8;      // bits 8-12
inline constexpr int WrapIndentShift = 13;      // bits 13-17
inline constexpr int LineLengthShift = 18;      // bits 18-23
inline constexpr uint32_t IndentBits = 0x3FF00; // bits 8-17
inline constexpr uint32_t LineLengthBits = 0xFC0000;
inline constexpr uint32_t NewLeaf = 0x1000000;
inline constexpr uint32_t EmphasisOpen = 0x2000000;
inline constexpr uint32_t SideLineOpen = 0x4000000;
inline constexpr int KindShift = 27; // bits 27-31
inline constexpr uint32_t KindBits = 0xF8000000;
inline constexpr uint32_t LowBits = 0x7FFFFFF; // bits 0-26
} // namespace LayoutState

// RangeState: ranges opened by forward notes, and a few bits that hold for one display line.
namespace RangeState {
inline constexpr uint32_t BlockBox = 0x1;
inline constexpr uint32_t BlockBoxFirstLine = 0x2;
// A picture's caption hides its text only where the renderer writes it under the picture: after an image
// note of an earlier source line of the same area (its record kind 2), not after one of this line (kind 1).
inline constexpr uint32_t PictureInLine = 0x4;
inline constexpr uint32_t HideText = 0x8;
inline constexpr uint32_t InlineBox = 0x10;
inline constexpr uint32_t TateChuYoko = 0x20;
inline constexpr uint32_t SmallRight = 0x40;
inline constexpr uint32_t SmallLeft = 0x80;
inline constexpr uint32_t Yokogumi = 0x100;
inline constexpr uint32_t Bold = 0x200;
inline constexpr uint32_t Italic = 0x400;
inline constexpr uint32_t Larger = 0x800;
inline constexpr uint32_t Smaller = 0x1000;
inline constexpr uint32_t BoxExtentsUpdated = 0x2000;
inline constexpr uint32_t BlockBoxStarts = 0x4000;
inline constexpr uint32_t BlockBoxEnds = 0x8000;
inline constexpr uint32_t NeedsShaping = 0x10000;
inline constexpr uint32_t BlockIndentStarts = 0x20000;
inline constexpr uint32_t Warichu = 0x40000;
inline constexpr uint32_t BoxOfIndent = 0x80000;
inline constexpr uint32_t BoldToLineEnd = 0x100000;
inline constexpr uint32_t NextHeading1 = 0x200000;
inline constexpr uint32_t NextHeading2 = 0x400000;
inline constexpr uint32_t NextHeading3 = 0x800000;
inline constexpr uint32_t AccentOpen = 0x1000000;
inline constexpr uint32_t HeadingSize = 0x2000000;
inline constexpr uint32_t PictureAbove = 0x4000000;
// A new text area starts without a picture: the renderer's record starts empty in each area.
inline constexpr uint32_t PictureBits = PictureInLine | PictureAbove;
inline constexpr int StepShift = 28; // bits 28-31
inline constexpr uint32_t StepBits = 0xF0000000;
// Bits that hold for one display line; classification clears them first.
inline constexpr uint32_t PerLineBits = BlockBoxStarts | BlockBoxEnds | NeedsShaping | BlockIndentStarts;
// Bits that change how a body cell looks.
inline constexpr uint32_t CellStyleBits = 0x41FF8;
} // namespace RangeState

// ParagraphFlags: the low byte and 0x8000 are the composer's; the rest belongs to the page view.
namespace ParagraphFlags {
inline constexpr int16_t RaiseMask = 0xFF;
inline constexpr int16_t ContinuesParagraph = 0x100;
inline constexpr int16_t ParagraphCut = 0x200;
inline constexpr int16_t LineWaiting = 0x400;
inline constexpr int16_t Heading1Recorded = 0x800;
inline constexpr int16_t Heading2Recorded = 0x1000;
inline constexpr int16_t Heading3Recorded = 0x2000;
inline constexpr int16_t NoExplanationBlock = static_cast<int16_t>(0x8000);
} // namespace ParagraphFlags

} // namespace compose
